#!/usr/bin/env bash
# The binary is built for the processor (and in the form) its preset names,
# as file(1) describes it: a cross build that fell back to this machine's
# compiler would pass every other test.
#   check_processor.sh BINARY "WORDS;OF;FILE"   (each must be in its description;
#   file 5.44 says "Intel 80386", 5.46 "Intel i386")
set -euo pipefail
binary=$1
description=$(file -b "$binary")
echo "$description"
IFS=';' read -r -a expected <<<"$2"
for words in "${expected[@]}"; do
  grep -q -F -- "$words" <<<"$description" || { echo "not $words"; exit 1; }
done

#!/usr/bin/env bash
# The functions a binary takes from shared libraries, one C name a line: the
# dynamic symbols of an ELF binary, the undefined ones of a Mach-O binary
# (without its leading underscore or a variant's suffix, as $DARWIN_EXTSN).
# llvm-nm reads them for every processor.
set -euo pipefail
binary=$1
case $(file -b "$binary") in
  Mach-O*) llvm-nm --undefined-only "$binary" | awk '{print $NF}' | sed -e 's/^_//' -e 's/\$.*//' ;;
  *)       llvm-nm -D --undefined-only "$binary" | awk '{print $NF}' | sed 's/@.*//' ;;
esac

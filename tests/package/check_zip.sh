#!/usr/bin/env bash
# cpack makes the Windows zip: the stripped .exe with its version resource,
# README.txt and LICENSE.txt with CRLF line ends, nothing else.
#   check_zip.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "$*"; exit 1; }
(cd "$build" && cpack -G ZIP -B "$out" >/dev/null)
zip=$out/starship-clock-$version-win64.zip
[ -f "$zip" ] || { ls "$out"; fail "no starship-clock-$version-win64.zip"; }
echo "$zip"
contents=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if not n.endswith("/"))))' "$zip")
echo "$contents"
top=$(basename "$zip" .zip)
expected=$(printf '%s\n' "$top/LICENSE.txt" "$top/README.txt" "$top/starship-clock.exe" | sort)
[ "$contents" = "$expected" ] || { echo "expected:"; echo "$expected"; fail "not the zip's files"; }

python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$out"
exe=$out/$top/starship-clock.exe
# Stripped, and with a resource section.
sections=$(x86_64-w64-mingw32-objdump -h "$exe" | awk '$1 ~ /^[0-9]+$/ {print $2}')
echo "sections:" $sections
! grep -q '^\.debug' <<<"$sections" || fail "not stripped: $(grep -c '^\.debug' <<<"$sections") .debug sections"
grep -q -x '\.rsrc' <<<"$sections" || fail "no .rsrc section: no version resource"
# The version resource names the product, its version, licence and makers.
python3 - "$exe" "$version" <<'PY' || fail "version resource incomplete"
import sys
data = open(sys.argv[1], "rb").read()
wanted = {"ProductName": "starship-clock", "ProductVersion": sys.argv[2], "FileVersion": sys.argv[2],
          "CompanyName": "the starship-clock developers", "LegalCopyright": "MIT licence"}
missing = []
for key, value in wanted.items():
    at = data.find(key.encode("utf-16-le"))
    text = data[at:at + 400].decode("utf-16-le", "replace") if at >= 0 else ""
    if at < 0 or value not in text:
        missing.append(f"{key} {value}")
print("version resource:", "; ".join(missing) or "product, version, licence, company")
sys.exit(1 if missing else 0)
PY
# Text files as Windows reads them: every line ends in CRLF.
for text in README.txt LICENSE.txt; do
  file=$out/$top/$text
  lines=$(wc -l <"$file")
  crlf=$(grep -c $'\r$' "$file" || true)
  [ "$lines" -gt 0 ] && [ "$lines" -eq "$crlf" ] || fail "$text: $crlf of $lines lines end in CRLF"
  [ -z "$(tail -c1 "$file" | tr -d '\n')" ] || fail "$text: the last line has no line end"
done
grep -q 'PowerShell' "$out/$top/README.txt" && grep -q -w 'cmd' "$out/$top/README.txt" || fail "README.txt: how to run it is missing"
grep -q "starship-clock $version" "$out/$top/README.txt" || fail "README.txt: not for version $version"
echo "zip clean"

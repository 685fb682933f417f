#!/usr/bin/env bash
# Writing workbooks: tessary-cli writes a generated list of N numbers (default ten million) as an
# Excel workbook (-o list.xlsx) and, beside it in the same run, as a text number file, each in
# its own process. Prints wall time, peak memory and the file's size for both, and the sheets
# the workbook holds. Then two checks on what was written:
#   - openpyxl (python3-openpyxl) reads a workbook of CHECK_N numbers (default 1,000,500: two
#     sheets) whole and counts every cell that is not a text cell or not the number in its place;
#   - when tessary-cli reads workbooks, the big workbook imported again is the same list.
#
#   bench/run_xlsx.sh               # ten million numbers, under a minute on two cores
#   N=1000000 bench/run_xlsx.sh     # a quick check
#
# BUILD_DIR chooses the build folder (default: <repo>/build-bench). The inputs and outputs go to
# a temporary folder under TMPDIR (default /tmp), removed at the end; the workbook's rows wait in
# temporary files beside it while it is written (about 90 bytes a number, freed at the end).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build-bench}
n=${N:-10000000}
check_n=${CHECK_N:-1000500}

for value in "$n" "$check_n"; do
    if ! [[ "$value" =~ ^[0-9]+$ ]] || [ "$value" -lt 1 ]; then
        echo "N and CHECK_N must be whole numbers of at least 1" >&2
        exit 2
    fi
done

echo "building tessary-cli bench_import (Release) in $build ..."
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tessary-cli bench_import -j"$(nproc)" >/dev/null
cli="$build/bin/tessary-cli"
bench="$build/bin/bench_import"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The python3 first on the path may be one without Debian's modules (pyenv).
python=""
for candidate in "$(command -v python3 || true)" /usr/bin/python3; do
    if [ -n "$candidate" ] && "$candidate" -c 'import openpyxl' 2>/dev/null; then
        python=$candidate
        break
    fi
done

echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.1f GB", $2 / 1048576 }' \
    /proc/meminfo), $(df -T "$work" | awk 'NR == 2 { print $2 }') under $work"
echo "generating $n numbers (fixed seed) ..."
"$bench" generate-lines "$n" "$work/list.txt" >/dev/null

printf '\n%-28s %10s %10s %10s\n' "job" "wall s" "peak MB" "file MB"
timed "$work/out" "$cli" import "$work/list.txt" -o "$work/list.txt.out"
printf '%-28s %10s %10s %10s\n' "text file, $n" "$wall" "$peak" "$(megabytes "$work/list.txt.out")"
rm -f "$work/list.txt.out"
timed "$work/out" "$cli" import "$work/list.txt" -o "$work/list.xlsx"
printf '%-28s %10s %10s %10s\n' "workbook, $n" "$wall" "$peak" "$(megabytes "$work/list.xlsx")"

# Sheets and their rows, from the workbook's own parts.
sheets=$(unzip -Z1 "$work/list.xlsx" | grep -c '^xl/worksheets/sheet[0-9]*\.xml$')
echo
echo "sheets: $sheets (a sheet per 1,000,000 numbers: $(((n + 999999) / 1000000)) expected)"

if "$cli" import "$work/list.xlsx" -o "$work/back.txt" 2>"$work/back.err"; then
    "$cli" import "$work/list.txt" -o "$work/ref.txt"
    if cmp -s "$work/back.txt" "$work/ref.txt"; then
        echo "round trip: the workbook imports as the same $n numbers"
    else
        echo "round trip: DIFFERS"
        exit 1
    fi
else
    echo "round trip: tessary-cli does not read the workbook ($(head -n 1 "$work/back.err"))"
fi
rm -f "$work/list.xlsx" "$work/back.txt" "$work/ref.txt"

if [ -z "$python" ]; then
    echo "openpyxl: python3-openpyxl is not installed; check skipped"
    exit 0
fi
"$bench" generate-lines "$check_n" "$work/check.txt" >/dev/null
"$cli" import "$work/check.txt" -o "$work/check.xlsx"
# Every cell of every sheet in order against the list; text cells only.
"$python" - "$work/check.xlsx" "$work/check.txt" <<'EOF'
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
with open(sys.argv[2], 'rb') as f:
    numbers = f.read().decode('ascii').split('\r\n')[:-1]
cells = wrong = not_text = 0
for sheet in book.worksheets:
    for row in sheet.iter_rows():
        for cell in row:
            if cell.data_type != 's':
                not_text += 1
            if cells >= len(numbers) or cell.value != numbers[cells]:
                wrong += 1
            cells += 1
print("openpyxl: %d sheets, %d cells for %d numbers, %d not text cells, %d not the number "
      "in their place" % (len(book.worksheets), cells, len(numbers), not_text, wrong))
sys.exit(0 if cells == len(numbers) and not_text == 0 and wrong == 0 else 1)
EOF

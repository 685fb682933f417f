#!/usr/bin/env bash
# Builds bench_import in Release and times whole-line import and extraction on generated inputs
# of one and ten million numbers, side by side with grep and awk on the same files.
# BUILD_DIR chooses the build folder (default: <repo>/build); SIZES the counts to run.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build}
sizes=${SIZES:-1000000 10000000}

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_import -j"$(nproc)" >/dev/null
bench="$build/bin/bench_import"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The valid-number pattern and its search form, as the engine uses them.
numbers='13[0-9]{9}|14[57][0-9]{8}|15[012356789][0-9]{8}|18[02356789][0-9]{8}'
# grep -E has no \r escape ('\r' would match the letter r), so the CR is put in by bash.
line_pattern="^($numbers)"$'\r$'
# mawk, Debian's default awk, has no {n} intervals; this spells the same pattern out.
awk_program='/^1(3[0-9]|4[57]|5[012356789]|8[02356789])[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]\r$/ { n++ } END { print n + 0 }'

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Every tool must find exactly the numbers the generator put in; a "!" marks one that did not.
checked() {
    if [ "$1" = "$n" ]; then echo "$1"; else echo "$1 !"; fi
}

rows=()
row() {
    rows+=("$(printf '%-26s %-22s %10s %8s %9s %9s %9s %9s' "$@")")
}

bench_row() { # input-label mode file
    timed "$work/out" "$bench" "$2" "$3"
    row "$1" "bench_import $2" "$(checked "$(field count "$work/out")")" "$wall" \
        "$(field read_ms "$work/out")" "$(field decode_ms "$work/out")" \
        "$(field op_ms "$work/out")" "$(field peak_mb "$work/out")"
}

tool_row() { # input-label tool-label cmd...
    local label=$1 tool=$2
    shift 2
    timed "$work/out" "$@"
    row "$label" "$tool" "$(checked "$(tr -d ' \n' <"$work/out")")" "$wall" - - - "$peak"
}

for n in $sizes; do
    lines="$work/lines_$n.txt"
    text="$work/text_$n.txt"
    echo "generating $n numbers ..."
    "$bench" generate-lines "$n" "$lines" >/dev/null
    "$bench" generate-text "$n" "$text" >/dev/null
    lines_mb=$(megabytes "$lines")
    text_mb=$(megabytes "$text")

    label="lines $n (${lines_mb} MB)"
    bench_row "$label" import "$lines"
    tool_row "" "grep -c" env LC_ALL=C grep -c -E "$line_pattern" "$lines"
    tool_row "" "awk ($(basename "$(readlink -f "$(command -v awk)")"))" \
        env LC_ALL=C awk "$awk_program" "$lines"

    label="text $n (${text_mb} MB)"
    bench_row "$label" extract "$text"
    tool_row "" "grep -o | wc -l" \
        sh -c 'LC_ALL=C grep -o -E "$1" "$2" | wc -l' sh "$numbers" "$text"

    rm -f "$lines" "$text"
done

echo
header=$(printf '%-26s %-22s %10s %8s %9s %9s %9s %9s' input tool numbers "wall s" "read ms" \
    "decode ms" "op ms" "peak MB")
echo "$header"
echo "${header//?/-}"
printf '%s\n' "${rows[@]}"
echo
echo "wall s: whole process, start to exit; read/decode/op ms: bench_import's own timers;"
echo "peak MB: maximum resident set size; a \"!\" after a count: not the number generated."

#!/usr/bin/env bash
# Builds bench_listops and bench_window in Release and times the list operations on generated
# lists of one and ten million numbers, side by side with sort, shuf, awk and grep on the same
# files; then the window: import, sort and move-all with a heartbeat on the GUI thread.
# BUILD_DIR chooses the build folder (default: <repo>/build); SIZES the counts to run;
# WINDOW=0 skips the window part.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build}
sizes=${SIZES:-1000000 10000000}
window=${WINDOW:-1}

targets=(bench_listops)
if [ "$window" != 0 ]; then
    targets+=(bench_window)
fi
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target "${targets[@]}" -j"$(nproc)" >/dev/null
bench="$build/bin/bench_listops"
window_bench="$build/bin/bench_window"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The window benchmark runs offscreen; Qt wants a private runtime folder.
mkdir -m 700 "$work/runtime"

# grep -E has no \r escape ('\r' would match the letter r), so the CR is put in by bash.
# Every line ends in CR LF, and the tools keep the CR on every line alike.
cr=$'\r'
# "13", eight free digits, "8": the digit mask 3,,,,,,,,,8.
mask_pattern="^13.{8}8$cr\$"
# Four equal digits in a row (a GNU back-reference).
runs_pattern='([0-9])\1\1\1'
# China Mobile's blocks as the move-by-carrier case gives them.
carrier_pattern='^(13[4-9]|15[012789]|18[278]|147)'
# 13800000000 to 13899999999: every eleven-digit line that starts with 138.
range_pattern='^138'
# Removes one occurrence per filter line, first occurrences first, and prints what is left.
awk_filter='NR==FNR { c[$0]++; next } ($0 in c) && c[$0] > 0 { c[$0]--; next } 1'
awk_name=$(basename "$(readlink -f "$(command -v awk)")")

# shuf needs a fixed stream of random bytes to shuffle the same way every run.
if command -v openssl >/dev/null; then
    random_source() {
        openssl enc -aes-256-ctr -pass pass:20261212 -nosalt -pbkdf2 </dev/zero 2>/dev/null
    }
else
    echo "note: openssl is missing; shuf reads its random bytes from the input file itself"
    random_source() { cat "$lines"; }
fi

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# checked COUNT EXPECTED: the count, with a "!" when it is not the expected one.
checked() {
    if [ "$1" = "$2" ]; then echo "$1"; else echo "$1 !"; fi
}

rows=()
row() {
    rows+=("$(printf '%-26s %-26s %10s %10s %8s %9s %9s %9s' "$@")")
}

# bench_row LABEL MODE FILE... : one bench_listops case; sets result to its count.
bench_row() {
    local label=$1 mode=$2
    shift 2
    timed "$work/out" "$bench" "$mode" "$@"
    result=$(field count "$work/out")
    local rest
    rest=$(field rest "$work/out")
    if [ "$rest" = -1 ]; then
        rest=-
    elif [ $((result + rest)) != "$n" ]; then
        rest="$rest !" # a move lost or made up entries
    fi
    row "$label" "bench_listops $mode" "$result" "$rest" "$wall" "$(field load_ms "$work/out")" \
        "$(field op_ms "$work/out")" "$(field peak_mb "$work/out")"
}

# tool_row TOOL-LABEL EXPECTED CMD...: a command-line tool whose output is a count.
tool_row() {
    local tool=$1 expected=$2
    shift 2
    timed "$work/out" "$@"
    row "" "$tool" "$(checked "$(tr -d ' \n' <"$work/out")" "$expected")" - "$wall" - - "$peak"
}

window_rows=()
window_row() {
    window_rows+=("$(printf '%-10s %-9s %11s %9s %9s %10s %9s %9s %9s %9s %9s' "$@")")
}

run_window() {
    timed "$work/window" env XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
        "$window_bench" import "$n" "$lines"
    local phase out
    for phase in import sort move-all undo redo; do
        out="$work/window.$phase"
        grep "^RESULT phase=$phase " "$work/window" >"$out" || true
        if [ ! -s "$out" ]; then
            echo "bench_window printed no $phase result" >&2
            cat "$work/window" "$work/stderr" >&2
            exit 1
        fi
        # Redo takes the cleared list back out: it shows no numbers.
        local wanted=$n
        [ "$phase" = redo ] && wanted=0
        window_row "$n" "$phase" "$(checked "$(field count "$out")" "$wanted")" \
            "$(field click_ms "$out")" "$(field worker_ms "$out")" "$(field refresh_ms "$out")" \
            "$(field view_ms "$out")" "$(field paint_ms "$out")" "$(field gap_ms "$out")" \
            "$(field gap_outside_ms "$out")" "$(field peak_mb "$out")"
    done
    # Long GUI-thread dispatches outside the click and the refresh, for the notes.
    grep -E '^[a-z-]+$|SLOW' "$work/window" | awk -v n="$n" '
        /^[a-z-]+$/ { phase = $0; next }
        { sub(/^ +SLOW /, ""); slow = slow sprintf("  %s %s: %s\n", n, phase, $0) }
        END { printf "%s", slow }' >>"$work/slow"
}

: >"$work/slow"
for n in $sizes; do
    lines="$work/lines_$n.txt"
    filter="$work/filter_$n.txt"
    echo "generating $n numbers and $((n / 10)) filter lines ..."
    "$bench" generate "$n" "$lines" >/dev/null
    "$bench" generate-filter "$((n / 10))" "$lines" "$filter" >/dev/null
    label="lines $n ($(megabytes "$lines") MB)"

    bench_row "$label" sort "$lines"
    tool_row "LC_ALL=C sort | wc -l" "$result" \
        sh -c 'LC_ALL=C sort "$1" | wc -l' sh "$lines"

    bench_row "" shuffle "$lines"
    tool_row "shuf, fixed source | wc -l" "$result" \
        sh -c 'LC_ALL=C shuf --random-source="$1" "$2" | wc -l' sh <(random_source) "$lines"

    bench_row "" dedup "$lines"
    tool_row "LC_ALL=C sort -u | wc -l" "$result" \
        sh -c 'LC_ALL=C sort -u "$1" | wc -l' sh "$lines"

    bench_row "filter $((n / 10)) lines" filter "$lines" "$filter"
    tool_row "$awk_name hash | wc -l" "$result" \
        sh -c 'LC_ALL=C awk "$1" "$2" "$3" | wc -l' sh "$awk_filter" "$filter" "$lines"

    bench_row "" move-num "$lines"
    tool_row "grep -c digit mask" "$result" env LC_ALL=C grep -c -E "$mask_pattern" "$lines"

    bench_row "" move-type "$lines"
    tool_row "grep -c four in a row" "$result" env LC_ALL=C grep -c -E "$runs_pattern" "$lines"

    bench_row "" move-sp "$lines"
    tool_row "grep -c carrier" "$result" env LC_ALL=C grep -c -E "$carrier_pattern" "$lines"

    bench_row "" move-range "$lines"
    tool_row "grep -c ^138" "$result" env LC_ALL=C grep -c "$range_pattern" "$lines"

    if [ "$window" != 0 ]; then
        echo "window with $n numbers ..."
        run_window
    fi
    rm -f "$lines" "$filter"
done

echo
header=$(printf '%-26s %-26s %10s %10s %8s %9s %9s %9s' input case result kept "wall s" \
    "load ms" "op ms" "peak MB")
echo "$header"
echo "${header//?/-}"
printf '%s\n' "${rows[@]}"
echo
echo "result: numbers left (sort, shuffle, de-dup, filter) or selected (moves); kept: what a"
echo "move leaves behind; a \"!\" after a count: not what the bench_listops row above it found"
echo "(for kept: selected + kept is not the list's size). wall s: whole process, start to exit,"
echo "load included; load ms: read + GBK decode + whole-line import (and the filter file);"
echo "op ms: the operation alone; peak MB: maximum resident set size."

if [ "$window" != 0 ]; then
    echo
    header=$(printf '%-10s %-9s %11s %9s %9s %10s %9s %9s %9s %9s %9s' numbers phase shown \
        "click ms" "worker ms" "refresh ms" "view ms" "paint ms" "gap ms" "gap2 ms" "peak MB")
    echo "$header"
    echo "${header//?/-}"
    printf '%s\n' "${window_rows[@]}"
    echo
    echo "click: the slot the button runs (the import reads its file beside it); worker: from"
    echo "then until the view refresh starts; refresh: the GUI-thread dispatch that rebuilds the"
    echo "view (move-all rebuilds it inside the click); view: click to refreshed view; paint: a"
    echo "full repaint of the window afterwards; gap: longest pause of a 5 ms heartbeat on the"
    echo "GUI thread from the click until the worker is gone; gap2: the same with the click and"
    echo "the refresh left out; peak MB: maximum resident set size so far."
    if [ -s "$work/slow" ]; then
        echo
        echo "GUI-thread dispatches of 20 ms or more outside the click and the refresh:"
        cat "$work/slow"
    fi
fi

#!/usr/bin/env bash
# The scoreboard: tessary-cli against the standard tools a user would otherwise run, on the same
# generated inputs in the same run, whole process against whole process. Prints the machine and
# one table of wall time, peak memory and the ratio ours/peer for each job, with its target, and
# whether both sides produced the same numbers. A missed target is printed with its figure and
# marked MISSED; the exit status is non-zero only when a command fails.
#
#   bench/compare.sh               # ten million numbers, about four minutes on two cores
#   N=100000 bench/compare.sh      # a quick check of the whole path
#
# BUILD_DIR chooses the build folder (default: <repo>/build-bench). N is the list's size; the
# filter file has N/10 lines and the running text about 200 MB per ten million. RUNS (default
# 3) is how often each command runs; the table shows the median wall time and the largest peak. Installs
# ripgrep, time and openssl through apt-get when they are missing.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build-bench}
n=${N:-10000000}
# Each command runs this many times; the table shows the median wall time.
runs=${RUNS:-3}

if ! [[ "$n" =~ ^[0-9]+$ ]] || [ "$n" -lt 100 ]; then
    echo "N must be a whole number of at least 100" >&2
    exit 2
fi

# --- Setup -----------------------------------------------------------------------------------

# Only what the comparison runs: rg is the extraction peer, /usr/bin/time measures peak
# memory, openssl makes the fixed random stream shuf needs to be reproducible.
install_missing() {
    local missing=()
    command -v rg >/dev/null || missing+=(ripgrep)
    [ -x /usr/bin/time ] || missing+=(time)
    command -v openssl >/dev/null || missing+=(openssl)
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing missing packages: ${missing[*]}"
        local sudo=""
        if [ "$(id -u)" -ne 0 ]; then
            sudo="sudo"
        fi
        $sudo apt-get update >/dev/null
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
            "${missing[@]}" >/dev/null
    fi
}

build_tools() {
    echo "building tessary-cli and bench_import (Release) in $build ..."
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target tessary-cli bench_import -j"$(nproc)" >/dev/null
    cli="$build/bin/tessary-cli"
    bench="$build/bin/bench_import"
}

install_missing
build_tools

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
if ! $have_time; then
    echo "/usr/bin/time is still missing; the scoreboard needs peak memory" >&2
    exit 1
fi

# A fixed stream of random bytes per purpose, so every run shuffles and draws the same way.
random_source() {
    openssl enc -aes-256-ctr -pass pass:"20261212-$1" -nosalt -pbkdf2 </dev/zero 2>/dev/null
}

# --- Inputs ----------------------------------------------------------------------------------

# count_label COUNT: 10000000 -> 10M, 100000 -> 100k.
count_label() {
    if [ $(($1 % 1000000)) = 0 ]; then
        echo "$(($1 / 1000000))M"
    elif [ $(($1 % 1000)) = 0 ]; then
        echo "$(($1 / 1000))k"
    else
        echo "$1"
    fi
}

# The list: N lines, CR LF, about one in ten a repeat of another line, in shuffled order.
# The filter: N/10 lines, half drawn from the list (they remove something), half fresh.
# bench_import draws the same stream for every count, so the lines after the list's first
# 9N/10 in one longer file are numbers the list does not hold (up to chance collisions).
# The text: GBK running text with numbers in it, about 27 bytes per number, so 7768 numbers
# per ten thousand list lines make 200 MB at ten million.
generate_inputs() {
    local distinct=$((n * 9 / 10))
    local repeats=$((n - distinct))
    local filter_count=$((n / 10))
    local drawn=$((filter_count / 2))
    local fresh=$((filter_count - drawn))
    text_numbers=$((n * 7768 / 10000))

    lines="$work/list.txt"
    filter="$work/filter.txt"
    text="$work/text.txt"
    echo "generating $n numbers, $filter_count filter lines and text with $text_numbers numbers ..."

    "$bench" generate-lines "$((distinct + fresh))" "$work/all.txt" >/dev/null
    head -n "$distinct" "$work/all.txt" >"$work/distinct.txt"
    tail -n "$fresh" "$work/all.txt" >"$work/fresh.txt"
    shuf -n "$repeats" --random-source=<(random_source repeats) "$work/distinct.txt" \
        >"$work/repeats.txt"
    cat "$work/distinct.txt" "$work/repeats.txt" |
        shuf --random-source=<(random_source list) >"$lines"

    shuf -n "$drawn" --random-source=<(random_source drawn) "$lines" >"$work/drawn.txt"
    cat "$work/drawn.txt" "$work/fresh.txt" |
        shuf --random-source=<(random_source filter) >"$filter"
    rm -f "$work/all.txt" "$work/distinct.txt" "$work/fresh.txt" "$work/repeats.txt" \
        "$work/drawn.txt"

    "$bench" generate-text "$text_numbers" "$text" >/dev/null

    # The peer shuf reads its random bytes from a file rather than from a process running
    # beside it; eight bytes a line is several times what it takes.
    head -c $((n * 8)) <(random_source shuffle) >"$work/shuf.random"
}

# --- Running ---------------------------------------------------------------------------------

# median WALLS...: the middle one of the given wall times.
median() {
    printf '%s\n' "$@" | sort -n | awk '{ w[NR] = $1 } END { print w[int((NR + 1) / 2)] }'
}

# repeat_timed OUT CMD...: CMD timed $runs times; sets wall to the median wall time and peak
# to the largest peak. A shared machine moves single timings by a third from run to run.
repeat_timed() {
    local out=$1 walls=() peaks=() i
    shift
    for ((i = 0; i < runs; i++)); do
        timed "$out" "$@"
        walls+=("$wall")
        peaks+=("$peak")
    done
    wall=$(median "${walls[@]}")
    peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n 1)
}

# run_ours OUT ARGS...: tessary-cli ARGS -o OUT, timed. timed() lets exit status 1 pass (grep's
# "no match"), but for tessary-cli 1 is an I/O error, so the wrapper turns any failure into 3.
run_ours() {
    local out=$1
    shift
    repeat_timed "$work/ours.stdout" sh -c \
        '"$@" || { s=$?; echo "tessary-cli exited with status $s" >&2; exit 3; }' \
        sh "$cli" "$@" -o "$out"
    ours_wall=$wall
    ours_peak=$peak
}

# run_peer OUT CMD...: the peer command with its stdout to OUT, timed.
run_peer() {
    local out=$1
    shift
    repeat_timed "$out" "$@"
    peer_wall=$wall
    peer_peak=$peak
}

# same_bytes A B: yes when the two files are byte for byte equal, with the result's line count.
same_bytes() {
    if cmp -s "$1" "$2"; then
        echo "yes ($(wc -l <"$1") lines)"
    else
        echo "NO (ours $(wc -l <"$1"), peer $(wc -l <"$2") lines)"
    fi
}

# same_lines A B: yes when the two files hold the same lines in any order.
same_lines() {
    if cmp -s <(LC_ALL=C sort "$1") <(LC_ALL=C sort "$2"); then
        echo "yes ($(wc -l <"$1") lines)"
    else
        echo "NO (ours $(wc -l <"$1"), peer $(wc -l <"$2") lines)"
    fi
}

rows=()
missed=()
unmeasured=()
differ=()
met=0
targets=0

# ratio A B: A/B to three decimals, n/a when B is too small to measure.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else printf "n/a" }'
}

# score JOB PEER OURS_WALL PEER_WALL OURS_PEAK PEER_PEAK SAME TARGET [RATIO]: one table row;
# RATIO defaults to the ratio of the wall times.
score() {
    local job=$1 peer=$2 ours_w=$3 peer_w=$4 ours_p=$5 peer_p=$6 same=$7 target=$8
    local r=${9:-$(ratio "$ours_w" "$peer_w")}
    local shown=$r
    targets=$((targets + 1))
    if [ "$r" = n/a ]; then
        unmeasured+=("$job")
    elif awk -v r="$r" -v t="$target" 'BEGIN { exit !(r <= t) }'; then
        met=$((met + 1))
    else
        missed+=("$job (ratio $r, target <= $target)")
        shown="$r MISSED"
    fi
    if [[ "$same" == NO* ]]; then
        differ+=("$job")
    fi
    rows+=("$(printf '%-24s %-10s %9s %9s %-12s %-8s %9s %9s  %s' "$job" "$peer" "$ours_w" \
        "$peer_w" "$shown" "<= $target" "$ours_p" "$peer_p" "$same")")
}

# Each job runs ours first, then the peer, each in its own process on the same input file.
run_jobs() {
    local count filter_label ours_out="$work/ours.out" peer_out="$work/peer.out"
    count=$(count_label "$n")
    filter_label=$(count_label "$((n / 10))")
    local sort_peak_ours sort_peak_peer

    echo "sort ..."
    run_ours "$ours_out" sort "$lines"
    run_peer "$peer_out" env LC_ALL=C sort "$lines"
    score "sort $count" "sort" "$ours_wall" "$peer_wall" "$ours_peak" "$peer_peak" \
        "$(same_bytes "$ours_out" "$peer_out")" 0.1
    sort_peak_ours=$ours_peak sort_peak_peer=$peer_peak

    echo "de-duplicate ..."
    run_ours "$ours_out" dedupe "$lines"
    run_peer "$peer_out" env LC_ALL=C sort -u "$lines"
    score "de-duplicate $count" "sort -u" "$ours_wall" "$peer_wall" "$ours_peak" "$peer_peak" \
        "$(same_bytes "$ours_out" "$peer_out")" 0.1

    echo "shuffle ..."
    run_ours "$ours_out" shuffle "$lines"
    run_peer "$peer_out" env LC_ALL=C shuf --random-source="$work/shuf.random" "$lines"
    local shuffled
    shuffled=$(same_lines "$ours_out" "$peer_out")
    # The same lines in the same order as the input would be no shuffle at all.
    if cmp -s "$ours_out" "$lines"; then
        shuffled="NO (input order kept)"
    fi
    score "shuffle $count" "shuf" "$ours_wall" "$peer_wall" "$ours_peak" "$peer_peak" \
        "$shuffled" 0.5

    echo "filter ..."
    # Removes one occurrence per filter line, first occurrences first, and keeps the order.
    local awk_filter='NR==FNR { c[$0]++; next } ($0 in c) && c[$0] > 0 { c[$0]--; next } 1'
    run_ours "$ours_out" filter --remove "$filter" "$lines"
    run_peer "$peer_out" env LC_ALL=C awk "$awk_filter" "$filter" "$lines"
    score "filter $count by $filter_label" "$awk_name" "$ours_wall" "$peer_wall" "$ours_peak" \
        "$peer_peak" "$(same_bytes "$ours_out" "$peer_out")" 0.05

    echo "extract ..."
    local numbers='13\d{9}|14[57]\d{8}|15[012356789]\d{8}|18[02356789]\d{8}'
    run_ours "$ours_out" extract "$text" --lf
    run_peer "$peer_out" rg -o -a --no-filename --no-line-number "$numbers" "$text"
    score "extract from $text_mb MB" "rg -o" "$ours_wall" "$peer_wall" "$ours_peak" \
        "$peer_peak" "$(same_bytes "$ours_out" "$peer_out")" 0.5

    echo "digit-mask move ..."
    # "13", eight free digits, "8". grep -E has no \r escape, so bash puts the CR in.
    local mask_pattern="^13.{8}8"$'\r$'
    run_ours "$ours_out" move --mask '3,,,,,,,,,8' "$lines"
    run_peer "$peer_out" env LC_ALL=C grep -c -E "$mask_pattern" "$lines"
    local moved counted same
    moved=$(wc -l <"$ours_out")
    counted=$(tr -d ' \n' <"$peer_out")
    if [ "$moved" = "$counted" ]; then
        same="yes ($moved lines)"
    else
        same="NO (ours $moved, peer $counted lines)"
    fi
    score "digit-mask move $count" "grep -c" "$ours_wall" "$peer_wall" "$ours_peak" \
        "$peer_peak" "$same" 1

    score "peak memory, sort $count" "sort" - - "$sort_peak_ours" "$sort_peak_peer" - 0.4 \
        "$(ratio "$sort_peak_ours" "$sort_peak_peer")"
    rm -f "$ours_out" "$peer_out"
}

# --- Report ----------------------------------------------------------------------------------

print_machine() {
    local model mem_gb
    model=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
    mem_gb=$(awk '/^MemTotal:/ { printf "%.1f", $2 / 1048576 }' /proc/meminfo)
    echo "machine: $(nproc) cores, ${model:-unknown CPU}, $mem_gb GB memory"
    echo "peers:   $(sort --version | sed -n 1p)," \
        "$awk_name, $(rg --version | sed -n 1p), $(grep --version | sed -n 1p)"
    echo "inputs:  list $n lines ($(megabytes "$lines") MB, CR LF), filter $((n / 10)) lines" \
        "($(megabytes "$filter") MB), text $text_mb MB with $text_numbers numbers (GBK)"
}

print_table() {
    local header
    header=$(printf '%-24s %-10s %9s %9s %-12s %-8s %9s %9s  %s' job peer "ours s" "peer s" \
        "ratio" target "ours MB" "peer MB" "same result?")
    echo "$header"
    echo "${header//?/-}"
    printf '%s\n' "${rows[@]}"
    echo
    echo "ours s / peer s: median wall-clock time of $runs runs of the whole process, start to exit;"
    echo "ratio: ours/peer"
    echo "(of the peak memory on the last row); target: the ratio to reach; MB: peak memory"
    echo "(maximum resident set size). Same result: identical bytes (sort, de-duplicate, filter,"
    echo "extract), the same lines in another order (shuffle), or the number of lines moved"
    echo "against grep's count (digit-mask move)."
    echo
    echo "summary: $met of $targets targets met, ${#missed[@]} missed," \
        "${#unmeasured[@]} too fast to measure"
    if [ ${#missed[@]} -gt 0 ]; then
        echo "MISSED:"
        printf '  %s\n' "${missed[@]}"
    fi
    # At small N a job can end within the 10 ms /usr/bin/time resolves.
    if [ ${#unmeasured[@]} -gt 0 ]; then
        echo "too fast to measure at this size (n/a):"
        printf '  %s\n' "${unmeasured[@]}"
    fi
    if [ ${#differ[@]} -gt 0 ]; then
        echo "results differ from the peer's:"
        printf '  %s\n' "${differ[@]}"
    fi
}

awk_name=$(basename "$(readlink -f "$(command -v awk)")")
generate_inputs
text_mb=$(megabytes "$text")
run_jobs
echo
print_machine
echo
print_table

#!/usr/bin/env bash
# The scoreboard: tessary-cli against the standard tools a user would otherwise run, on the same
# generated inputs in the same run, whole process against whole process. Prints the machine and
# one table of wall time, peak memory and the ratio ours/peer for each job, with its target, and
# whether both sides produced the same numbers. A missed target is printed with its figure and
# marked MISSED; the exit status is non-zero only when a command fails.
#
#   bench/compare.sh                      # ten million numbers, about six minutes on two cores
#   N=100000 bench/compare.sh             # a quick check of the whole path
#   N=100000 ONLY=exports bench/compare.sh  # only the four exports
#   ONLY=files bench/compare.sh           # only the file compare and merge
#   ONLY=plans bench/compare.sh           # only the current numbering plan against the classic
#   ONLY=office bench/compare.sh          # only the workbook read (import, extraction)
#   ONLY=stats bench/compare.sh           # only the statistics (tessary-cli stats --by all)
#
# BUILD_DIR chooses the build folder (default: <repo>/build-bench). N is the list's size; the
# filter file has N/10 lines and the running text about 200 MB per ten million. RUNS (default
# 3) is how often each command runs; the table shows the median wall time and the largest peak.
# EXPORTS=0 leaves out the exports (by city, carrier, repeat count and prefix), which write up to
# 290,000 files a run; ONLY=exports runs nothing else, ONLY=files only the compare of two files
# and the merge of ten, ONLY=plans only import, extraction and export by carrier under the current
# numbering plan against the same under the classic one. ONLY=office runs only the reading of a
# workbook of ROWS rows (default 1,000,000; bench/make_workbook.py, fixed seed) against xlsx2csv;
# the other jobs read it too unless OFFICE=0. Installs ripgrep, time, openssl, and for
# the exports sqlite3 and python3-phonenumbers (the segment database's source), through apt-get
# when they are missing.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build-bench}
n=${N:-10000000}
# Each command runs this many times; the table shows the median wall time.
runs=${RUNS:-3}
only=${ONLY:-}
exports=${EXPORTS:-1}

if ! [[ "$n" =~ ^[0-9]+$ ]] || [ "$n" -lt 100 ]; then
    echo "N must be a whole number of at least 100" >&2
    exit 2
fi
if [ -n "$only" ] && [ "$only" != exports ] && [ "$only" != files ] && [ "$only" != plans ] &&
    [ "$only" != office ] && [ "$only" != stats ]; then
    echo "ONLY must be empty, exports, files, plans, office or stats" >&2
    exit 2
fi
if [ "$exports" != 0 ] && [ "$exports" != 1 ]; then
    echo "EXPORTS must be 0 or 1" >&2
    exit 2
fi
if [ "$only" = exports ] && [ "$exports" = 0 ]; then
    echo "ONLY=exports with EXPORTS=0 leaves nothing to run" >&2
    exit 2
fi
run_exports=false
if [ "$exports" = 1 ]; then
    run_exports=true
fi
run_others=true
run_files=true
run_plans=true
if [ "$only" = exports ]; then
    run_others=false
    run_files=false
    run_plans=false
elif [ "$only" = files ]; then
    run_others=false
    run_exports=false
    run_plans=false
elif [ "$only" = plans ]; then
    run_others=false
    run_files=false
    run_exports=false
fi
# The workbook read: with the others unless OFFICE=0, alone with ONLY=office.
office_rows=${ROWS:-1000000}
run_office=false
if [ -z "$only" ] && [ "${OFFICE:-1}" != 0 ]; then
    run_office=true
elif [ "$only" = office ]; then
    run_office=true
    run_others=false
    run_files=false
    run_exports=false
    run_plans=false
fi

# The statistics: with the others, alone with ONLY=stats.
run_stats=false
if [ -z "$only" ]; then
    run_stats=true
elif [ "$only" = stats ]; then
    run_stats=true
    run_others=false
    run_files=false
    run_exports=false
    run_plans=false
    run_office=false
fi

# --- Setup -----------------------------------------------------------------------------------

# Only what the comparison runs: rg is the extraction peer, /usr/bin/time measures peak
# memory, openssl makes the fixed random stream shuf needs to be reproducible, sqlite3 dumps the
# segment table for the city export's peer, and the build makes that table from
# python3-phonenumbers.
install_missing() {
    local missing=()
    if $run_others; then
        command -v rg >/dev/null || missing+=(ripgrep)
    fi
    if $run_office; then
        command -v rg >/dev/null || missing+=(ripgrep)
        command -v xlsx2csv >/dev/null || missing+=(xlsx2csv)
    fi
    [ -x /usr/bin/time ] || missing+=(time)
    command -v openssl >/dev/null || missing+=(openssl)
    if $run_exports || $run_stats; then
        command -v sqlite3 >/dev/null || missing+=(sqlite3)
        # The build reads Debian's package, whichever python3 comes first on the PATH.
        dpkg-query -W -f '${Status}' python3-phonenumbers 2>/dev/null | grep -q ' installed$' ||
            missing+=(python3-phonenumbers)
    fi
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
    local wanted=(tessary-cli bench_import)
    if $run_exports || $run_stats; then
        wanted+=(segment_data)
    fi
    echo "building ${wanted[*]} (Release) in $build ..."
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target "${wanted[@]}" -j"$(nproc)" >/dev/null
    cli="$build/bin/tessary-cli"
    bench="$build/bin/bench_import"
    database="$build/bin/sms.db"
    if { $run_exports || $run_stats; } && ! [ -s "$database" ]; then
        echo "the build made no segment database $database" >&2
        exit 1
    fi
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
    if $run_others; then
        echo "generating $n numbers, $filter_count filter lines and text with $text_numbers" \
            "numbers ..."
    else
        echo "generating $n numbers ..."
    fi

    "$bench" generate-lines "$((distinct + fresh))" "$work/all.txt" >/dev/null
    head -n "$distinct" "$work/all.txt" >"$work/distinct.txt"
    tail -n "$fresh" "$work/all.txt" >"$work/fresh.txt"
    shuf -n "$repeats" --random-source=<(random_source repeats) "$work/distinct.txt" \
        >"$work/repeats.txt"
    cat "$work/distinct.txt" "$work/repeats.txt" |
        shuf --random-source=<(random_source list) >"$lines"
    rm -f "$work/all.txt" "$work/distinct.txt" "$work/repeats.txt"
    # The exports need only the list.
    if ! $run_others && ! $run_plans; then
        rm -f "$work/fresh.txt"
        return
    fi

    shuf -n "$drawn" --random-source=<(random_source drawn) "$lines" >"$work/drawn.txt"
    cat "$work/drawn.txt" "$work/fresh.txt" |
        shuf --random-source=<(random_source filter) >"$filter"
    rm -f "$work/fresh.txt" "$work/drawn.txt"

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
# Set by the exports: the folder emptied (untimed) before every run, see empty_folder.
fresh_folder=
repeat_timed() {
    local out=$1 walls=() peaks=() i
    shift
    for ((i = 0; i < runs; i++)); do
        if [ -n "$fresh_folder" ]; then
            empty_folder "$fresh_folder"
        fi
        # Whatever the last command or the input generation left to write back to disk would
        # otherwise slow down whoever runs next.
        sync
        timed "$out" "$@"
        walls+=("$wall")
        peaks+=("$peak")
    done
    wall=$(median "${walls[@]}")
    peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n 1)
}

# empty_folder DIR: DIR made empty, and everything written so far flushed to the disk, so
# neither side's run pays for the write-back of the files the run before it wrote.
empty_folder() {
    rm -rf "$1"
    mkdir -p "$1"
    sync
}

# run_cli ARGS...: tessary-cli ARGS with its stdout to a scratch file, timed. timed() lets exit
# status 1 pass (grep's "no match"), but for tessary-cli 1 is an I/O error, so the wrapper turns
# any failure into 3.
run_cli() {
    repeat_timed "$work/ours.stdout" sh -c \
        '"$@" || { s=$?; echo "tessary-cli exited with status $s" >&2; exit 3; }' \
        sh "$cli" "$@"
    ours_wall=$wall
    ours_peak=$peak
}

# run_ours OUT ARGS...: tessary-cli ARGS -o OUT, timed.
run_ours() {
    local out=$1
    shift
    run_cli "$@" -o "$out"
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
    rm -f "$ours_out" "$peer_out"
}

# --- Compare and merge files -----------------------------------------------------------------

# Compare: the list against a file of the same size sharing half of it (half drawn from the
# list, half numbers it does not hold), as "导出两个文件", against two sorts and two comm runs.
# Merge: the list cut into ten files, as "整合文件", against sort | uniq -c and an awk split by
# count (the repeated numbers then stably sorted by count, as the merge orders them).
run_files_jobs() {
    local count half=$((n / 2)) distinct=$((n * 9 / 10)) tenth=$((n / 10))
    local ours_dir="$work/files/ours" peer_dir="$work/files/peer" aux="$work/aux.txt" i
    count=$(count_label "$n")
    echo "generating the auxiliary file and ten pieces of the list ..."
    "$bench" generate-lines "$((distinct + half))" "$work/all2.txt" >/dev/null
    tail -n "$half" "$work/all2.txt" >"$work/fresh2.txt"
    shuf -n "$half" --random-source=<(random_source aux) "$lines" >"$work/drawn2.txt"
    cat "$work/drawn2.txt" "$work/fresh2.txt" | shuf --random-source=<(random_source aux2) >"$aux"
    rm -f "$work/all2.txt" "$work/fresh2.txt" "$work/drawn2.txt"
    mkdir -p "$work/pieces"
    split -d -a 1 -n l/10 "$lines" "$work/pieces/part"
    local pieces=("$work"/pieces/part*)

    echo "compare two files ..."
    fresh_folder=$ours_dir
    run_cli compare "$lines" "$aux" --to "$ours_dir"
    fresh_folder=$peer_dir
    run_peer "$work/peer.stdout" env LC_ALL=C sh -c \
        'sort "$1" >"$3/a" && sort "$2" >"$3/b" && comm -12 "$3/a" "$3/b" >"$3/same" &&
         comm -23 "$3/a" "$3/b" >"$3/different" && rm "$3/a" "$3/b"' sh "$lines" "$aux" "$peer_dir"
    fresh_folder=
    local same
    same=$(same_bytes "$ours_dir/list-相同号码文件.txt" "$peer_dir/same")
    if [[ "$same" == yes* ]]; then
        same=$(same_bytes "$ours_dir/list-不同号码文件.txt" "$peer_dir/different")
        if [[ "$same" == yes* ]]; then
            same="yes ($(wc -l <"$ours_dir/list-相同号码文件.txt") same,"
            same+=" $(wc -l <"$ours_dir/list-不同号码文件.txt") different)"
        fi
    fi
    score "compare 2 x $count" "sort+comm" "$ours_wall" "$peer_wall" "$ours_peak" "$peer_peak" \
        "$same" 0.2
    rm -rf "$ours_dir" "$peer_dir"

    echo "merge ten files ..."
    fresh_folder=$ours_dir
    run_cli merge "${pieces[@]}" --to "$ours_dir"
    fresh_folder=$peer_dir
    run_peer "$work/peer.stdout" env LC_ALL=C sh -c 'dir=$1; shift
        sort "$@" | uniq -c | awk -v dir="$dir" "{ print \$2 > (dir \"/union\")
            if (\$1 == 1) print \$2 > (dir \"/once\"); else print \$1, \$2 > (dir \"/counted\") }" &&
        touch "$dir/counted" "$dir/once" "$dir/union" &&
        sort -s -n -k1,1 "$dir/counted" | cut -d " " -f 2 >"$dir/repeated" && rm "$dir/counted"' \
        sh "$peer_dir" "${pieces[@]}"
    fresh_folder=
    same=yes
    for i in "文件并集.txt union" "只出现过一次数据.txt once" "至少重复一次号码文件.txt repeated"; do
        if ! cmp -s "$ours_dir/${i% *}" "$peer_dir/${i#* }"; then
            same="NO (${i#* } differs)"
        fi
    done
    if [ "$same" = yes ]; then
        same="yes ($(wc -l <"$ours_dir/文件并集.txt") union lines)"
    fi
    score "merge 10 x $(count_label "$tenth")" "uniq -c+awk" "$ours_wall" "$peer_wall" \
        "$ours_peak" "$peer_peak" "$same" 0.2
    rm -rf "$work/files" "$work/pieces" "$aux"
}

# --- The numbering plans ----------------------------------------------------------------------

# Import, extraction and export by carrier under the current plan, against the same command
# under the classic plan in the same run: the current plan's block table must cost no more
# than the classic matchers (target: within 10%). The two find different numbers (1349 and the
# newer blocks), so the result column shows both counts.
run_plan_jobs() {
    local count out="$work/plan.out" dir="$work/plan-exports" current_wall current_peak kind
    local -a args
    count=$(count_label "$n")
    for kind in import extract export; do
        echo "plans: $kind ..."
        case $kind in
        import) args=(import "$lines" -o "$out") ;;
        extract) args=(extract "$text" --lf -o "$out") ;;
        export) args=(export carrier --to "$dir/c" "$lines") ;;
        esac
        [ "$kind" = export ] && fresh_folder=$dir
        run_cli "${args[@]}" --plan current
        current_wall=$ours_wall current_peak=$ours_peak
        local current_count classic_count
        if [ "$kind" = export ]; then
            current_count="$(find "$dir" -type f | wc -l) files"
        else
            current_count="$(wc -l <"$out") lines"
        fi
        run_cli "${args[@]}" --plan classic
        if [ "$kind" = export ]; then
            classic_count="$(find "$dir" -type f | wc -l) files"
        else
            classic_count="$(wc -l <"$out") lines"
        fi
        fresh_folder=
        local job="$kind $count, current plan"
        [ "$kind" = extract ] && job="extract $text_mb MB, current plan"
        [ "$kind" = export ] && job="export carrier $count, current"
        score "$job" "classic" "$current_wall" "$ours_wall" "$current_peak" "$ours_peak" \
            "current $current_count, classic $classic_count" 1.1
    done
    rm -rf "$dir" "$out"
}

# The sort row's peak memory as a row of its own, last, below the exports.
score_sort_peak() {
    score "peak memory, sort $(count_label "$n")" "sort" - - "$sort_peak_ours" \
        "$sort_peak_peer" - 0.4 "$(ratio "$sort_peak_ours" "$sort_peak_peer")"
}

# --- Exports ---------------------------------------------------------------------------------

# export_manifest DIR [SED]: a line "key<TAB>size<TAB>name" for every non-empty file in DIR, in
# byte order of the key. The key is the name without "_COUNT条.txt" (a peer's names have none),
# then rewritten by the sed script SED. An empty result is no file for tessary-cli but an
# empty one for grep.
export_manifest() {
    find "$1" -maxdepth 1 -type f ! -empty -printf '%f\t%s\n' |
        LC_ALL=C awk -F '\t' -v OFS='\t' '
            { key = $1; sub(/_[0-9]+条\.txt$/, "", key); print key, $2, $1 }' |
        sed "${2:-}" | LC_ALL=C sort -t $'\t' -k1,1
}

# concatenated DIR MANIFEST: the files MANIFEST names, one after the other in its order; a few
# processes for any number of files.
concatenated() {
    cut -f 3 "$2" | (cd "$1" && xargs -r -d '\n' cat)
}

# same_files OURS PEER [SED]: yes when for every file of ours the peer wrote one under the same
# key (its name rewritten by SED) with the same bytes, and no other, and the count in each of
# our names is its number of lines. The keys and sizes pin each file's place in the one stream
# both sides are compared as.
same_files() {
    local ours=$1 peer=$2 rename=${3:-} files peer_files wrong
    local mine="$work/ours.manifest" theirs="$work/peer.manifest"
    export_manifest "$ours" >"$mine"
    export_manifest "$peer" "$rename" >"$theirs"
    files=$(wc -l <"$mine")
    peer_files=$(wc -l <"$theirs")
    if ! cmp -s <(cut -f 1 "$mine") <(cut -f 1 "$theirs"); then
        echo "NO (ours $files, peer $peer_files files, other names)"
        return
    fi
    if ! cmp -s <(cut -f 1,2 "$mine") <(cut -f 1,2 "$theirs"); then
        echo "NO (other sizes, $files files)"
        return
    fi
    if ! cmp -s <(concatenated "$ours" "$mine") <(concatenated "$peer" "$theirs"); then
        echo "NO (other bytes, $files files)"
        return
    fi
    # One awk per batch of names rather than wc -l, which is ten times slower on 290,000 files.
    wrong=$(cut -f 3 "$mine" | (cd "$ours" && LC_ALL=C xargs -r -d '\n' awk '
        function check() { c = name; sub(/条\.txt$/, "", c); sub(/.*_/, "", c); if (c != lines) w++ }
        FNR == 1 && NR > 1 { check() }
        { name = FILENAME; lines = FNR }
        END { if (NR) check(); print w + 0 }') | awk '{ w += $1 } END { print w + 0 }')
    if [ "$wrong" != 0 ]; then
        echo "NO ($wrong of $files names with another count)"
        return
    fi
    echo "yes ($files files)"
}

# check_room: the list and both sides' files of the prefix export (a block of 4 KB and an inode
# each, up to 290,000 files a side), with a margin, must fit into the scratch folder's disk.
check_room() {
    local files=$((n < 290000 ? n : 290000))
    local list_kb=$(($(stat -c %s "$lines") / 1024))
    local need_kb=$((3 * list_kb + 2 * files * 4 + 512 * 1024))
    local need_inodes=$((2 * files + 1000))
    local free_kb free_inodes
    read -r free_kb free_inodes < <(df --output=avail,iavail "$work" | tail -n 1)
    if [ "$free_kb" -lt "$need_kb" ] || { [ "$free_inodes" != - ] &&
        [ "$free_inodes" -lt "$need_inodes" ]; }; then
        echo "the exports need $((need_kb / 1024)) MB and $need_inodes inodes free in $work;" \
            "there are $((free_kb / 1024)) MB and $free_inodes" >&2
        exit 1
    fi
}

# run_export JOB PEER TARGET KIND NAME OPTIONS... -- PEER_CMD...: tessary-cli export KIND
# --to OURS/NAME OPTIONS LIST against PEER_CMD writing into $peer_dir, each into a folder
# emptied before every run, then compared file by file (see same_files, with $rename).
run_export() {
    local job=$1 peer=$2 target=$3 kind=$4 name=$5 options=()
    shift 5
    while [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    shift
    echo "export by $kind ..."
    fresh_folder=$ours_dir
    run_cli export "$kind" --to "$ours_dir/$name" "${options[@]}" "$lines"
    fresh_folder=$peer_dir
    run_peer "$work/peer.stdout" "$@"
    fresh_folder=
    score "$job" "$peer" "$ours_wall" "$peer_wall" "$ours_peak" "$peer_peak" \
        "$(same_files "$ours_dir" "$peer_dir" "$rename")" "$target"
    rm -rf "$ours_dir" "$peer_dir"
}

# The four exports on the list. Every peer runs with LC_ALL=C like the filter's awk, keeps the
# list's CRs (awk and grep pass them through) and is timed as one process tree with sh -c.
run_exports_jobs() {
    local count
    count=$(count_label "$n")
    ours_dir="$work/exports/ours"
    peer_dir="$work/exports/peer"
    rename=
    check_room

    # The segment table dumped and loaded by the peer in the same timed command, as tessary-cli
    # reads it from the database; a segment the table lacks goes to 其他 on both sides.
    local city_awk='NR == FNR { city[$1] = $2; next }
        { k = substr($0, 1, 7); print > (dir "/x-" ((k in city) ? city[k] : "其他")) }'
    run_export "export city $count" "sqlite+awk" 0.2 city x --database "$database" -- \
        env LC_ALL=C sh -c 'sqlite3 -separator "$1" "$2" "select num, city from smssegment" \
            >"$3" && awk -F "$1" -v dir="$4" "$5" "$3" "$6"' \
        sh $'\t' "$database" "$work/segments.tsv" "$peer_dir" "$city_awk" "$lines"
    rm -f "$work/segments.tsv"

    # One grep pass a carrier, each into its file; grep's 1 ("nothing matched") is a result.
    run_export "export carrier $count" "grep -E x3" 0.5 carrier c -- \
        env LC_ALL=C sh -c 'list=$1; shift
            while [ $# -gt 0 ]; do
                grep -E "$1" "$list" >"$2" || [ $? = 1 ] || exit 2
                shift 2
            done' \
        sh "$lines" \
        '^(13[4-9]|15[012789]|18[2378]|147)' "$peer_dir/c_移动号码" \
        '^(13[012]|15[56]|18[56]|145)' "$peer_dir/c_联通号码" \
        '^(133|153|18[09])' "$peer_dir/c_电信号码"

    # uniq -c counts; the peer's r-K is our r-重复K次.
    rename='s/^r-\([0-9]*\)\t/r-重复\1次\t/'
    run_export "export repeat $count" "uniq -c" 0.2 repeat r -- \
        env LC_ALL=C sh -c 'sort "$1" | uniq -c | awk -v dir="$2" "$3"' \
        sh "$lines" "$peer_dir" '{ print $2 > (dir "/r-" $1) }'
    rename=

    # Up to 290,000 files: no awk keeps that many open (mawk stops at the open-file limit, gawk
    # searches its list of open files for every line), so a stable sort on the prefix comes
    # first and awk writes each file in one go, in list order like tessary-cli.
    run_export "export prefix7 $count" "sort+awk" 0.5 prefix p --digits 7 -- \
        env LC_ALL=C sh -c 'sort -s -k 1.1,1.7 "$1" | awk -v dir="$2" "$3"' \
        sh "$lines" "$peer_dir" \
        '{ p = substr($0, 1, 7); if (p != last) { close(f); f = dir "/p-" p; last = p } print > f }'
    rm -rf "$work/exports"
}

# --- Statistics ----------------------------------------------------------------------------

# 号码统计 from the command line, every group (totals, repeats, carrier, province, city, block),
# against the quickest standard pipeline found that gives the same carrier and province counts:
# the list's segments counted by cut | sort | uniq -c, then joined in awk with the segment table
# dumped by sqlite3, all in the same timed command, as tessary-cli reads the database. (One awk
# over the whole list, a hash of the table's 321,047 segments, took 60 s in mawk against 9 s
# for the sort.) The carriers are export by carrier's three patterns as a table of three-digit
# blocks; a segment without a row, or with an empty province, is 未知 on both sides.
run_stats_jobs() {
    local count ours_out="$work/ours.out" peer_out="$work/peer.out"
    count=$(count_label "$n")
    local stats_awk='BEGIN {
            split("134 135 136 137 138 139 150 151 152 157 158 159 182 183 187 188 147", m, " ")
            split("130 131 132 155 156 185 186 145", u, " ")
            split("133 153 180 189", t, " ")
            for (i in m) carrier[m[i]] = "中国移动"
            for (i in u) carrier[u[i]] = "中国联通"
            for (i in t) carrier[t[i]] = "中国电信"
        }
        NR == FNR { province[$1] = $2; next }
        {
            split($0, f, " "); n = f[1]; k = f[2]
            b = substr(k, 1, 3); c = (b in carrier) ? carrier[b] : "其他"; byCarrier[c] += n
            p = (k in province && province[k] != "") ? province[k] : "未知"
            byProvince[p] += n
        }
        END {
            split("中国移动 中国联通 中国电信 其他", order, " ")
            for (i = 1; i <= 4; i++) print "carrier," order[i] "," (byCarrier[order[i]] + 0)
            for (p in byProvince) print "province," p "," byProvince[p]
        }'
    echo "statistics ..."
    run_ours "$ours_out" stats --by all --format csv --database "$database" --lf "$lines"
    run_peer "$peer_out" env LC_ALL=C sh -c 'sqlite3 -separator "$1" "$2" \
            "select num, province from smssegment" >"$3" &&
            cut -c 1-7 "$5" | sort | uniq -c | awk -F "$1" "$4" "$3" -' \
        sh $'\t' "$database" "$work/segments.tsv" "$stats_awk" "$lines"
    rm -f "$work/segments.tsv"
    local same
    if cmp -s <(grep -E '^(carrier|province),' "$ours_out" | LC_ALL=C sort) \
        <(LC_ALL=C sort "$peer_out"); then
        same="yes ($(grep -c -E '^(carrier|province),' "$ours_out") counts)"
    else
        same="NO (carrier and province counts differ)"
    fi
    score "stats --by all $count" "sqlite+sort" "$ours_wall" "$peer_wall" "$ours_peak" \
        "$peer_peak" "$same" 0.5
    rm -f "$ours_out" "$peer_out"
}

# --- Workbooks ------------------------------------------------------------------------------

# A workbook of $office_rows rows as a spreadsheet program saves it (one sheet, shared strings, the
# numbers as numeric cells, one in ten as text, a remark with a second number in every fourth
# row): import takes the numbers, extraction also the remarks'. The peer is xlsx2csv with tabs,
# its cells one a line for grep's whole-line test (the valid-number pattern) or straight into
# rg -o (a cell holds no tab, so neither side finds a number across two cells).
run_office_jobs() {
    local book="$work/book.xlsx" ours_out="$work/ours.out" peer_out="$work/peer.out" label
    label=$(count_label "$office_rows")
    echo "generating a workbook of $office_rows rows ..."
    python3 "$repo/bench/make_workbook.py" "$office_rows" "$book"
    echo "workbook: $office_rows rows, $(megabytes "$book") MB; xlsx2csv $(xlsx2csv --version 2>&1 |
        head -n 1)"
    local valid='^(13[0-9]{9}|14[57][0-9]{8}|15[012356789][0-9]{8}|18[02356789][0-9]{8})$'
    local numbers='13\d{9}|14[57]\d{8}|15[012356789]\d{8}|18[02356789]\d{8}'

    echo "import from a workbook ..."
    run_ours "$ours_out" import "$book" --lf
    run_peer "$peer_out" env LC_ALL=C sh -c \
        'xlsx2csv -d tab "$1" | tr "\t" "\n" | grep -E "$2"' sh "$book" "$valid"
    score "import xlsx $label rows" "xlsx2csv+grep" "$ours_wall" "$peer_wall" "$ours_peak" \
        "$peer_peak" "$(same_bytes "$ours_out" "$peer_out")" 0.5

    echo "extract from a workbook ..."
    run_ours "$ours_out" extract "$book" --lf
    run_peer "$peer_out" env LC_ALL=C sh -c \
        'xlsx2csv -d tab "$1" | rg -o -a --no-filename --no-line-number "$2"' sh "$book" \
        "$numbers"
    score "extract xlsx $label rows" "xlsx2csv+rg" "$ours_wall" "$peer_wall" "$ours_peak" \
        "$peer_peak" "$(same_bytes "$ours_out" "$peer_out")" 0.5
    rm -f "$book"
}

# --- Report ----------------------------------------------------------------------------------

print_machine() {
    local model mem_gb peers inputs
    model=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
    mem_gb=$(awk '/^MemTotal:/ { printf "%.1f", $2 / 1048576 }' /proc/meminfo)
    echo "machine: $(nproc) cores, ${model:-unknown CPU}, $mem_gb GB memory"
    peers="$(sort --version | sed -n 1p), $awk_name"
    inputs="list $n lines ($(megabytes "$lines") MB, CR LF)"
    if $run_others; then
        peers+=", $(rg --version | sed -n 1p)"
        inputs+=", filter $((n / 10)) lines ($(megabytes "$filter") MB), text $text_mb MB with"
        inputs+=" $text_numbers numbers (GBK)"
    fi
    peers+=", $(grep --version | sed -n 1p)"
    if $run_exports || $run_stats; then
        peers+=", sqlite3 $(sqlite3 --version | cut -d ' ' -f 1)"
        inputs+=", segment database $(megabytes "$database") MB"
    fi
    echo "peers:   $peers"
    echo "inputs:  $inputs"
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
    echo "(maximum resident set size; of a pipeline, its largest process). Same result: identical"
    echo "bytes (sort, de-duplicate, filter, extract), the same lines in another order (shuffle),"
    echo "the number of lines moved against grep's count (digit-mask move), or the same files"
    echo "under the same names with identical bytes and the right count in our names (exports),"
    echo "or identical bytes in each result file (compare, merge)."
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
if [ "$only" != office ]; then
    generate_inputs
fi
if $run_others; then
    text_mb=$(megabytes "$text")
    run_jobs
fi
if $run_files; then
    run_files_jobs
fi
if $run_plans; then
    if ! $run_others; then
        text_mb=$(megabytes "$text")
    fi
    run_plan_jobs
fi
if $run_exports; then
    run_exports_jobs
fi
if $run_office; then
    run_office_jobs
fi
if $run_stats; then
    run_stats_jobs
fi
if $run_others; then
    score_sort_peak
fi
echo
[ "$only" = office ] || print_machine
echo
print_table

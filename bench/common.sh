# Shared by the benchmark scripts: timing of one command in its own process, and reading
# the RESULT lines the benchmark programs print. Expects $work to be a scratch folder.

have_time=false
if [ -x /usr/bin/time ]; then
    have_time=true
else
    echo "note: /usr/bin/time (package time) is missing; peak memory of the tools is unknown"
fi

# timed OUT CMD...: runs CMD in its own process with stdout to OUT; sets wall and peak.
# Exit status 1 is grep's "no match", a result like any other; anything above is a failure.
timed() {
    local out=$1 status=0
    shift
    if $have_time; then
        /usr/bin/time -f '%e s %M KB' -o "$work/time" "$@" >"$out" 2>"$work/stderr" ||
            status=$?
        read -r wall _ peak_kb _ < <(tail -n 1 "$work/time")
        peak=$(awk -v kb="$peak_kb" 'BEGIN { printf "%.1f", kb / 1024 }')
    else
        local TIMEFORMAT=%R
        { time "$@" >"$out" 2>"$work/stderr" || status=$?; } 2>"$work/time"
        wall=$(tail -n 1 "$work/time")
        peak="?"
    fi
    if [ "$status" -gt 1 ]; then
        echo "failed ($status): $*" >&2
        cat "$work/stderr" >&2
        exit 1
    fi
}

# field NAME FILE: the value of NAME=... on a benchmark's first RESULT line.
field() {
    sed -n "s/^RESULT.* $1=\([^ ]*\).*/\1/p" "$2" | head -n 1
}

# megabytes FILE: the file's size in MB, one decimal.
megabytes() {
    awk -v bytes="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", bytes / 1048576 }'
}

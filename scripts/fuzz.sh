#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-fuzz and runs each for SECONDS (default 60), starting from the seed corpus in
# fuzz/corpus/<target> (the grown corpus stays in build-fuzz/corpus). A crash or a failed
# property stops the target and leaves its input in build-fuzz/artifacts; turn each into a
# regression test. Prints the executions and the outcome per target.
#
#   scripts/fuzz.sh             # every target, 60 s each
#   scripts/fuzz.sh 1800        # 30 minutes each
#   TARGETS="fuzz_numbers fuzz_page" scripts/fuzz.sh 300
#   JOBS=2 scripts/fuzz.sh 1800  # two targets at a time, one per core
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=${TARGETS:-"fuzz_numbers fuzz_office fuzz_moves fuzz_ini fuzz_outline fuzz_page fuzz_upgrade
    fuzz_segmenttable"}

if ! command -v clang++ >/dev/null || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends clang \
        libfuzzer-14-dev >/dev/null
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
# shellcheck disable=SC2086
cmake --build build-fuzz --target $targets -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
mkdir -p build-fuzz/artifacts
jobs=${JOBS:-1}

# Runs one target; its log holds libFuzzer's final statistics, its .outcome the verdict.
run_target() {
    local t=$1 corpus="build-fuzz/corpus/$1" log="build-fuzz/$1.log"
    mkdir -p "$corpus"
    if "build-fuzz/bin/$t" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artifacts/$t-" "$corpus" "fuzz/corpus/$t" >"$log" 2>&1; then
        echo clean >"build-fuzz/$t.outcome"
    else
        echo "FAILED, see $log and build-fuzz/artifacts" >"build-fuzz/$t.outcome"
    fi
}

running=0
for t in $targets; do
    if [ "$jobs" -le 1 ]; then
        run_target "$t"
        continue
    fi
    run_target "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

printf '%-14s %14s %10s  %s\n' target executions "exec/s" outcome
for t in $targets; do
    runs=$(awk '/stat::number_of_executed_units/ { print $2 }' "build-fuzz/$t.log" | tail -n 1)
    rate=$(awk -v r="${runs:-0}" -v s="$seconds" 'BEGIN { printf "%.0f", r / s }')
    printf '%-14s %14s %10s  %s\n' "$t" "${runs:-?}" "$rate" "$(cat "build-fuzz/$t.outcome")"
done

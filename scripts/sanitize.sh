#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan and runs it with ctest; then the threaded tests with ThreadSanitizer
# (scripts/tsan.sh, ./build-tsan). Not part of ./test.sh: each takes a build of its own
# (about ten minutes on two cores). Run it before a release and after touching threads,
# parsers or memory handling. SKIP_TSAN=1 leaves ThreadSanitizer out.
set -euo pipefail
cd "$(dirname "$0")/.."

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-asan -j"$(nproc)"
# Qt, WebKit and fontconfig keep caches for the life of the process: leaks at exit are theirs,
# not a finding. Every other report stops the test that made it.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-asan && ctest --output-on-failure -j"$(nproc)")

if [ "${SKIP_TSAN:-0}" != 1 ]; then
    ./scripts/tsan.sh
fi

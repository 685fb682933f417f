#!/usr/bin/env bash
# Builds the worker tests and the compact-list tests (the parallel sort) with ThreadSanitizer
# into ./build-tsan and runs them. Not part of ./test.sh: it takes a separate build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-fsanitize=thread -g -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan --target test_worker test_compact -j"$(nproc)"
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
for t in test_worker test_compact; do
    ./build-tsan/tests/$t
done

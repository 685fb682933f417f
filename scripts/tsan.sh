#!/usr/bin/env bash
# Builds the threaded tests with ThreadSanitizer into ./build-tsan and runs them: the worker
# tests, the compact-list tests (the parallel sort), and the harvester's fetcher threads and
# coordinator. Not part of ./test.sh: it takes a separate build. The windows' tests stay out:
# Qt and WebKit are not built with ThreadSanitizer, and their own hand-offs look like races.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-fsanitize=thread -g -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan --target test_worker test_compact test_getweb test_downloadhtml -j"$(nproc)"
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
for t in test_worker test_compact test_getweb test_downloadhtml; do
    ./build-tsan/tests/$t
done

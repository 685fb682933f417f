#!/usr/bin/env bash
# Whole-site crawls of generated loopback sites without robots.txt (2,000 pages, and 20,000 with
# SIZES="2000 20000": about seven minutes at the harvester's pacing), beside wget -r on the same
# site, then the Qt reference crawl of run_qtdoc.sh. Prints pages examined per second against
# the bound of five addresses per 100 ms cycle, requests per page (and pages asked for twice or
# never), robots.txt requests and peak memory. BUILD_DIR chooses the build folder (default:
# <repo>/build); WINDOW=0 leaves out the crawl through the window, QTDOC=0 the Qt reference.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build}
sizes=${SIZES:-2000}
window=${WINDOW:-1}
qtdoc=${QTDOC:-1}

if ! command -v wget >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends wget >/dev/null
fi
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_crawl -j"$(nproc)" >/dev/null
bench="$build/bin/bench_crawl"

work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for n in $sizes; do
    echo "== $n pages"
    "$bench" crawl "$n" | sed -n 's/^pages/  Kestrawl: pages/p'
    if [ "$window" != 0 ]; then
        XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen "$bench" window "$n" |
            sed -n 's/^window: /  window:   /p'
    fi

    # The same site for wget, which is not paced: a reference, not a target.
    "$bench" serve "$n" >"$work/address" &
    server=$!
    while [ ! -s "$work/address" ]; do sleep 0.1; done
    start=$(date +%s.%N)
    wget -q -r -l inf -P "$work/wget" "$(cat "$work/address")" || true
    end=$(date +%s.%N)
    kill "$server" && wait "$server" 2>/dev/null || true
    server=""
    pages=$(find "$work/wget" -name '*.html' | wc -l)
    awk -v p="$pages" -v s="$start" -v e="$end" \
        'BEGIN { printf "  wget -r:   pages %d in %.1f s, %.1f pages/s\n", p, e - s, p / (e - s) }'
    rm -rf "$work/wget"
done

if [ "$qtdoc" != 0 ]; then
    BUILD_DIR="$build" "$repo/bench/run_qtdoc.sh"
fi

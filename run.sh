#!/usr/bin/env bash
# Installs what is missing, builds what changed (silently when nothing did), and starts Tessary
# (or Kestrawl with "./run.sh kestrawl").
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh --quiet

program=Tessary
if [ "${1:-}" = "kestrawl" ]; then
    program=Kestrawl
fi

bin="$PWD/${BUILD_DIR:-build}/bin"
if [ ! -x "$bin/$program" ]; then
    echo "$program has not been built yet ($bin/$program is missing)." >&2
    exit 1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "There is no display to open the window on (DISPLAY is not set)." >&2
    echo "Run it under a virtual X server instead:" >&2
    echo "    xvfb-run -a ./run.sh${1:+ $1}" >&2
    exit 1
fi

# The program reads its style sheet and texts relative to the working directory.
cd "$bin"
exec "./$program"

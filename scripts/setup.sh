#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and builds
# into ./build with Ninja. Shared by run.sh and test.sh.
#
#   scripts/setup.sh            # shows the build's progress (test.sh)
#   scripts/setup.sh --quiet    # prints nothing when nothing needs rebuilding (run.sh)
#
# BUILD_TYPE (default Release) and BUILD_DIR (default build) may be set in the environment.
set -euo pipefail
cd "$(dirname "$0")/.."

quiet=0
if [ "${1:-}" = "--quiet" ]; then
    quiet=1
fi

# Everything the build, the tests and `cpack -G DEB` run, named one by one: apt installs no
# recommended packages here, so nothing arrives that is not on this list or a dependency of it.
packages=(
    # compiler, build tools, package tool (cpack's DEB generator runs dpkg-shlibdeps and file)
    g++ cmake ninja-build pkg-config dpkg-dev file
    # libraries
    qtbase5-dev libqt5sql5-sqlite libsqlite3-dev libqt5webkit5-dev libzeroc-ice-dev zeroc-ice-compilers
    libhtmlcxx-dev libcurl4-openssl-dev
    # statistics charts; office files: zip archives read (.xlsx/.docx), workbooks written
    libqt5charts5-dev libzip-dev libxlsxwriter-dev
    # signatures over what the upgrade server hands out
    libsodium-dev
    # the segment data generator
    python3 python3-phonenumbers
    # a test opens the workbooks we write with a second, independent reader
    python3-openpyxl
    # running the windows: virtual X server, Chinese font, Qt's own texts in Chinese
    xvfb xauth fonts-wqy-microhei qttranslations5-l10n
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "These Debian packages are missing and installing them needs root: run this" >&2
            echo "script as root once, or install sudo, or install them yourself:" >&2
            echo "    apt-get install --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
fi

build="${BUILD_DIR:-build}"
build_type="${BUILD_TYPE:-Release}"
cache="$build/CMakeCache.txt"

cached() { sed -n "s/^$1:[A-Z]*=//p" "$cache" 2>/dev/null; }

# Configure only when the folder has no finished Ninja configuration or another build type;
# afterwards Ninja re-runs CMake by itself when a CMakeLists.txt changes.
configure=0
if [ -f "$cache" ] && [ "$(cached CMAKE_GENERATOR)" != "Ninja" ]; then
    # CMake cannot switch a folder's generator: start its configuration afresh. The objects
    # left by the other generator are rebuilt, as Ninja has no record of them.
    echo "$build was configured for \"$(cached CMAKE_GENERATOR)\": configuring it afresh for Ninja"
    rm -rf "$cache" "$build/CMakeFiles"
    configure=1
elif [ -f "$cache" ] && [ ! -f "$build/build.ninja" ]; then
    # An earlier configuration stopped half-way (a package was missing, say): its cache may
    # hold what it failed to find, so start afresh.
    rm -rf "$cache" "$build/CMakeFiles"
    configure=1
elif [ ! -f "$build/build.ninja" ] || [ "$(cached CMAKE_BUILD_TYPE)" != "$build_type" ]; then
    configure=1
fi

if [ $configure -eq 1 ]; then
    mkdir -p "$build"
    log="$build/configure.log"
    if ! cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE="$build_type" >"$log" 2>&1; then
        cat "$log" >&2
        echo "Configuring failed (the output above is kept in $log)." >&2
        exit 1
    fi
fi

# In the folder rather than with -C, which adds a line of its own.
ninja_in_build() { (cd "$build" && ninja -j"$(nproc)" "$@"); }

# A dry run tells whether anything is out of date; it takes a few milliseconds.
plan=$(ninja_in_build -n 2>&1) || true
if [ "$plan" = "ninja: no work to do." ]; then
    exit 0
fi

# test.sh shows the progress; so does run.sh on a terminal, where Ninja keeps it to one line.
if [ $quiet -eq 0 ] || [ -t 1 ]; then
    ninja_in_build
    exit 0
fi

log="$build/build.log"
echo "Building; the output goes to $log"
if ! ninja_in_build >"$log" 2>&1; then
    # Everything but the progress lines: the failed commands with the compiler's errors.
    grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2 || true
    echo "The build failed (its whole output is in $log)." >&2
    exit 1
fi

#!/usr/bin/env bash
# Proves the two commands on a clean Debian 12 as a new user meets them: a fresh minimal system
# made by debootstrap (nothing of this machine's packages or builds in it), git alone installed,
# this repository's committed HEAD cloned, and ./test.sh run as root, which installs the
# packages, builds and runs every test; timed from the clone to ctest's end. Then a second
# ./test.sh and `xvfb-run -a ./run.sh` must build nothing and say nothing of the build.
#
#   scripts/check-clean-setup.sh [FOLDER]   # the system goes to FOLDER (default
#                                           # /var/tmp/tessary-clean-setup), made anew each time
#
# Needs root (debootstrap and chroot) and Debian's mirror; takes about half an hour on two cores.
# The whole output of each step is kept in FOLDER/root/*.log.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
root="$(realpath -m "${1:-/var/tmp/tessary-clean-setup}")"
case "$root/" in
"$repo"/*)
    echo "the system must be made outside the repository ($repo)" >&2
    exit 2
    ;;
esac

if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi
. scripts/debian-root.sh

trap unmount_debian_root EXIT
make_debian_root
mount_debian_root
logs="$root/root"

in_root apt-get update -q >/dev/null
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends git \
    >"$logs/git-install.log" 2>&1
before=$(in_root dpkg-query -W | wc -l)
echo "a minimal Debian $(cat "$root/etc/debian_version") with git: $before packages"

# The repository as a server would offer it; the clone inside is part of the timed run.
git clone -q --bare --no-local "$repo" "$root/srv/tessary.git"
echo "cloning $(git -C "$repo" log -1 --format='%h %s')"

# Each line of output with the seconds since the clone began.
stamp() { while IFS= read -r line; do printf '%5d  %s\n' "$SECONDS" "$line"; done; }

SECONDS=0
status=0
in_root bash -c 'cd && git clone -q /srv/tessary.git tessary && cd tessary && ./test.sh' 2>&1 |
    stamp >"$logs/first-test.log" || status=$?
total=$SECONDS
after=$(in_root dpkg-query -W | wc -l)

first() { grep -m 1 -E "$1" "$logs/first-test.log" | awk '{print $1}'; }
last() { grep -E "$1" "$logs/first-test.log" | tail -n 1 | awk '{print $1}'; }
echo "./test.sh from the clone to ctest's end: ${total} s ($((total / 60)) min $((total % 60)) s)," \
    "exit status $status"
echo "  packages: $((after - before)) installed by ./test.sh, done at $(last '  (Setting up|Processing triggers) ') s"
echo "  build: first step at $(first '  \[1/') s, tests started at $(first '  Test project') s"
grep -E 'tests passed|tests failed|The following tests FAILED|\(Failed\)|\(Timeout\)|Total Test time' \
    "$logs/first-test.log" | sed 's/^ *[0-9]*  /  ctest: /' || true
if [ $status -ne 0 ]; then
    echo "FAILED: the first ./test.sh; its end (whole output in $logs/first-test.log):"
    tail -n 40 "$logs/first-test.log"
    exit 1
fi

# Nothing changed: neither script may build or print anything of the build.
quiet_check() {
    local name=$1 log=$2
    if grep -qE '^\[[0-9]+/[0-9]+\]|Built target|^Building|ninja:|^-- ' "$log"; then
        echo "FAILED: $name built something or spoke of the build:"
        grep -E '^\[[0-9]+/[0-9]+\]|Built target|^Building|ninja:|^-- ' "$log" | head -n 20
        return 1
    fi
    echo "$name: nothing of the build in its output ($(wc -l <"$log") lines, $3)"
}
SECONDS=0
in_root bash -c 'cd ~/tessary && ./test.sh' >"$logs/second-test.log" 2>&1 || status=$?
quiet_check "second ./test.sh" "$logs/second-test.log" "${SECONDS} s, exit status $status" ||
    status=1

# The window for fifteen seconds, then ended by timeout (its exit status 124 says so).
SECONDS=0
run_status=0
in_root bash -c 'cd ~/tessary && timeout 15 xvfb-run -a ./run.sh' >"$logs/run.log" 2>&1 ||
    run_status=$?
quiet_check "./run.sh" "$logs/run.log" "ran ${SECONDS} s until ended, exit status $run_status" ||
    status=1
if [ $run_status -ne 124 ]; then
    echo "FAILED: ./run.sh ended before the timeout (exit status $run_status):"
    cat "$logs/run.log"
    status=1
fi
exit $status

#!/usr/bin/env bash
# Installs the Debian package on a clean Debian 12: a fresh minimal system made by debootstrap
# in ./build-deb12 (nothing of this machine's libraries or of the build in it), where apt
# fetches the package's dependencies from Debian as on any user's machine. Then, as an
# ordinary user, starts both windows under Xvfb from their menu commands and takes a
# screenshot of each (./build-deb12-shots), runs tessary-cli, and checks that the programs
# wrote their files in the user's data folder and changed nothing they installed.
#
#   scripts/check-package.sh     # after ./test.sh or ./run.sh has built ./build
#
# Needs root (debootstrap and chroot) and Debian's mirror; takes about five minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD/build-deb12"
shots="$PWD/build-deb12-shots"

if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi
. scripts/debian-root.sh

cmake --build build -j"$(nproc)" >/dev/null
(cd build && cpack -G DEB >/dev/null)
deb=$(ls -t build/tessary_*_amd64.deb | head -n 1)
echo "package: $deb"

trap unmount_debian_root EXIT
rm -rf "$shots"
make_debian_root
mount_debian_root

in_root apt-get update -q >/dev/null
cp "$deb" "$root/tmp/"
# The package with what apt computes for it; Xvfb and a screenshot tool only to look at it.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")" \
    >"$root/tmp/install.log"
echo "installed: $(in_root dpkg-query -W -f '${Package} ${Version}, ${Installed-Size} KiB' tessary)"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb \
    xauth imagemagick >/dev/null
in_root useradd -m tester

as_tester() { chroot --userspec=tester:tester "$root" /usr/bin/env -i PATH=/usr/bin:/bin \
    HOME=/home/tester LANG=C.UTF-8 "$@"; }
touch "$root/tmp/marker"

# Each window from its desktop entry's command, in the user's home (not beside the program),
# kept running for ten seconds, then photographed and closed.
mkdir -p "$shots"
status=0
for desktop in tessary kestrawl; do
    command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$desktop.desktop" | cut -d' ' -f1)
    if as_tester sh -c "cd && xvfb-run -a -s '-screen 0 1280x800x24' sh -c '
        $command & pid=\$!; sleep 10
        kill -0 \$pid || exit 1
        import -window root /tmp/$desktop.png; kill \$pid; wait \$pid; exit 0'" 2>"$shots/$desktop.err"; then
        cp "$root/tmp/$desktop.png" "$shots/"
        echo "$desktop: started from its menu entry ($command) and ran; $shots/$desktop.png"
    else
        echo "$desktop: FAILED to start or to keep running, see $shots/$desktop.err"
        status=1
    fi
done

printf '13800138000\r\n13900139000\r\n13800138000\r\n' >"$root/tmp/numbers.txt"
if [ "$(as_tester tessary-cli dedupe /tmp/numbers.txt --lf | tr '\n' ' ')" = "13800138000 13900139000 " ]; then
    echo "tessary-cli: de-duplicated a file"
else
    echo "tessary-cli: FAILED"
    status=1
fi

echo "written by the programs in the user's data folder:"
(cd "$root/home/tester" && find .local/share/tessary -type f | sed 's/^/  ~\//')
changed=$(in_root find /usr -newer /tmp/marker -not -type d | grep -v '^/usr/lib/python' || true)
if [ -n "$changed" ] || ! in_root dpkg --verify tessary; then
    echo "FAILED: files under /usr changed since the package was installed:"
    echo "$changed"
    status=1
else
    echo "nothing under /usr changed; dpkg --verify tessary is clean"
fi
exit $status

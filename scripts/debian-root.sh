# Sourced by the scripts that prove something on a clean Debian 12 (check-package.sh,
# check-clean-setup.sh): a fresh minimal system made by debootstrap in the folder "$root", which
# the sourcing script sets, and commands run inside it. Needs root and Debian's mirror.
#
#   make_debian_root       # debootstrap --variant=minbase bookworm into "$root", apt's sources, DNS
#   mount_debian_root      # /proc, /sys, /dev, /dev/pts and a /dev/shm of its own
#   unmount_debian_root    # everything mounted under "$root"; safe to call when nothing is
#   in_root COMMAND...     # as root inside, with an empty environment but PATH and HOME

# Mount points under "$root", deepest first.
debian_root_mounts() {
    findmnt -rn -o TARGET | awk -v prefix="$root/" 'index($0, prefix) == 1' | sort -r
}

unmount_debian_root() {
    local target
    for target in $(debian_root_mounts); do
        # Lazily, so that a process still running inside does not keep them.
        umount -l "$target"
    done
    return 0
}

make_debian_root() {
    command -v debootstrap >/dev/null ||
        DEBIAN_FRONTEND=noninteractive apt-get install -y debootstrap >/dev/null
    unmount_debian_root
    # Never remove a tree that still has something of this machine mounted in it.
    if [ -n "$(debian_root_mounts)" ]; then
        echo "still mounted under $root:" $(debian_root_mounts) >&2
        return 1
    fi
    rm -rf "$root"
    debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
    cat >"$root/etc/apt/sources.list" <<'EOF'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}

mount_debian_root() {
    mount -t proc proc "$root/proc"
    mount -t sysfs sys "$root/sys"
    mount --bind /dev "$root/dev"
    # Private, so that what is mounted below it does not appear in this machine's /dev as well.
    mount --make-private "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
}

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

#!/usr/bin/env bash
# Runs a command inside a minimal root of another Debian release, made with Debian's own mmdebstrap
# and kept for the next run, so that the suite can be proven on a release the machine does not run:
#
#   scripts/debian-root.sh trixie ./make.sh test
#       copies this work tree (the files git tracks or would track, not the build folders) to
#       /root/zelto in the release's working root and runs the command there
#   scripts/debian-root.sh --fresh --copy zelto_1.0.0~deb13_amd64.deb trixie apt-get install -y ./zelto_1.0.0~deb13_amd64.deb
#       runs the command in /root of a new bare root, deleted afterwards: what a new user has
#
# Everything is kept under ZELTO_ROOT_CACHE (default /var/cache/zelto-roots):
#   <release>.tar        the bare root: minbase and git, as a new user starts
#   <release>/           the working root: the bare root and what make.sh installed in it
#   ccache-<release>/    the compiler cache of the builds in the working root
# Delete the folder to start cold. Needs root (chroot and bind mounts).
set -euo pipefail

cache=${ZELTO_ROOT_CACHE:-/var/cache/zelto-roots}
fresh=false
copies=()
while [ $# -gt 0 ]; do
    case "$1" in
        --fresh) fresh=true; shift ;;
        --copy) copies+=("$(realpath "$2")"); shift 2 ;;
        *) break ;;
    esac
done
if [ $# -lt 2 ]; then
    echo "usage: $0 [--fresh] [--copy FILE]... RELEASE COMMAND [ARG]..." >&2
    exit 2
fi
release=$1
shift
case "$release" in
    *[!a-z0-9]* | "") echo "$0: not a release name: $release" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    echo "$0: making and entering a Debian root needs root (chroot, mount)" >&2
    exit 1
fi

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" root

mkdir -p "$cache"
# One run at a time in a release's working root and compiler cache; a fresh root is a copy of its
# own, and waits only while the bare root is being made.
exec 9>"$cache/.lock-$release"
flock 9

bare="$cache/$release.tar"
if [ ! -s "$bare" ]; then
    echo "Making a minimal Debian $release root (mmdebstrap)"
    mmdebstrap --quiet --format=tar --variant=minbase --include=git,ca-certificates "$release" "$bare.partial"
    mv "$bare.partial" "$bare"
fi

if $fresh; then
    flock -u 9
    root=$(mktemp -d "$cache/fresh-$release.XXXXXX")
else
    root="$cache/$release"
fi
mounted=()
cleanup() {
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -R "${mounted[i]}" 2>/dev/null || umount -lR "${mounted[i]}"; done
    if $fresh; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT
trap "exit 143" INT TERM

# Mounts left behind by a run that was killed before its clean-up.
awk -v root="$root/" 'index($2, root) == 1 { print $2 }' /proc/mounts | sort -r |
    while read -r stale; do umount -l "$stale"; done

if [ ! -x "$root/bin/sh" ]; then
    mkdir -p "$root"
    tar -C "$root" -xf "$bare"
fi

# bind TARGET MOUNT-ARGUMENTS...: mounts onto TARGET inside the root, unmounted on exit.
bind() {
    local target=$root$1
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
}
bind /dev --rbind /dev
# On a machine whose mounts are shared (systemd's default), unmounting the root's /dev must not
# unmount the machine's own /dev/pts and /dev/shm with it.
mount --make-rslave "$root/dev"
bind /proc -t proc proc
bind /sys -t sysfs sysfs
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

workdir=/root
if ! $fresh; then
    workdir=/root/zelto
    rm -rf --one-file-system "$root$workdir"
    mkdir -p "$root$workdir"
    git -C "$here" ls-files -z --cached --others --exclude-standard |
        (cd "$here" && tar --null --files-from=- --ignore-failed-read -cf -) | tar -C "$root$workdir" -xf -
    mkdir -p "$cache/ccache-$release"
    bind /root/.ccache --bind "$cache/ccache-$release"
fi
for f in "${copies[@]}"; do cp "$f" "$root/root/"; done

echo "In Debian $release ($root): $*"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" CCACHE_DIR=/root/.ccache CCACHE_MAXSIZE=5G \
    /bin/bash -c 'cd "$0" && exec "$@"' "$workdir" "$@"

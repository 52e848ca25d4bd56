#!/usr/bin/env bash
# Runs a command inside a minimal root of another Debian release, made with Debian's own mmdebstrap
# and kept for the next run, so that the suite can be proven on a release the machine does not run:
#
#   scripts/debian-root.sh trixie ./make.sh test
#       copies this work tree (the files git tracks or would track, not the build folders) to
#       /root/zelto in the release's working root and runs the command there
#   scripts/debian-root.sh --out out/trixie trixie ./make.sh test
#       the same, then copies the Debian packages that the command built in that tree (the test
#       suite's build/package/zelto_*.deb, make package's zelto_*.deb) to out/trixie here
#   scripts/debian-root.sh --fresh --copy zelto_1.0.0~deb13_amd64.deb trixie apt-get install -y ./zelto_1.0.0~deb13_amd64.deb
#       runs the command in /root of a new bare root, deleted afterwards: what a new user has
#   scripts/debian-root.sh --clean
#       deletes everything below once no run is using it: how to start cold
#
# Everything is kept under ZELTO_ROOT_CACHE (default /var/cache/zelto-roots):
#   <release>.tar        the bare root: minbase and git, as a new user starts
#   <release>/           the working root: the bare root and what make.sh installed in it
#   ccache-<release>/    the compiler cache of the builds in the working root
#   fresh-<release>.*/   the fresh roots of runs under way
# Clear it with --clean, not rm -rf: a root left mounted by an older version of this script holds
# the machine's own /dev, which rm -rf would empty.
#
# The command runs in a mount and PID namespace of the run's own: /dev, /proc, /sys and the compiler
# cache are mounted there only, never on the machine, and go away with the run's last process
# however the run ends, kill -9 included. A fresh root that a killed run leaves behind is deleted
# by the next run of that release. Needs root (chroot, mount, namespaces).
set -euo pipefail

if [ "${1:-}" = --in-namespace ]; then
    # The run's second half, started by the first (at the end) as the first process of the new
    # namespaces: --in-namespace ROOT WORKDIR CCACHE-OR-EMPTY COMMAND [ARG]...
    root=$2 workdir=$3 ccache=$4
    shift 4
    mount --rbind /dev "$root/dev"
    # A proc of the new PID namespace: the command sees the run's processes, not the machine's.
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    if [ -n "$ccache" ]; then mount --bind "$ccache" "$root/root/.ccache"; fi
    # Not exec: the first process of a PID namespace is spared every signal it has no handler for,
    # and the command should die of Ctrl-C as it would anywhere else.
    status=0
    # shellcheck disable=SC2016 # expanded by the root's bash
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
        LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" CCACHE_DIR=/root/.ccache CCACHE_MAXSIZE=5G \
        /bin/bash -c 'cd "$0" && exec "$@"' "$workdir" "$@" || status=$?
    exit "$status"
fi

usage() {
    echo "usage: $0 [--fresh] [--copy FILE]... [--out DIR] RELEASE COMMAND [ARG]..." >&2
    echo "       $0 --clean" >&2
    exit 2
}
cache=${ZELTO_ROOT_CACHE:-/var/cache/zelto-roots}
fresh=false
clean=false
out=
copies=()
while [ $# -gt 0 ]; do
    case "$1" in
        --fresh) fresh=true; shift ;;
        --copy) [ $# -ge 2 ] || usage; copies+=("$(realpath "$2")"); shift 2 ;;
        --out) [ $# -ge 2 ] || usage; out=$(realpath -m "$2"); shift 2 ;;
        --clean) clean=true; shift ;;
        -*) usage ;;
        *) break ;;
    esac
done
if $clean; then
    if [ $# -gt 0 ] || $fresh || [ ${#copies[@]} -gt 0 ] || [ -n "$out" ]; then usage; fi
else
    [ $# -ge 2 ] || usage
    release=$1
    shift
    case "$release" in
        *[!a-z0-9]* | "") echo "$0: not a release name: $release" >&2; exit 2 ;;
    esac
    if $fresh && [ -n "$out" ]; then
        echo "$0: --out takes what a build left in the working root; a fresh root builds nothing" >&2
        exit 2
    fi
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "$0: making and entering a Debian root needs root (chroot, mount, namespaces)" >&2
    exit 1
fi

here=$(cd "$(dirname "$0")/.." && pwd)
self=$(realpath "${BASH_SOURCE[0]}")

# mounts_under DIR: what this machine has mounted below DIR, deepest first.
mounts_under() {
    local target
    findmnt -rn -o TARGET | while IFS= read -r target; do
        # findmnt -r writes a blank or another unusual character in a path as \xNN.
        target=$(printf '%b' "$target")
        case "$target" in "$1"/*) printf '%s\n' "$target" ;; esac
    done | LC_ALL=C sort -r
}

# unmount_under DIR: lazily unmounts what an older version of this script, which mounted on the
# machine itself, left mounted below DIR. Each is made private first: its /dev was a bind of the
# machine's, and unmounting one of its submounts while it was still shared would unmount the
# machine's own /dev/pts or /dev/shm along with it.
unmount_under() {
    local target
    mounts_under "$1" | while IFS= read -r target; do mount --make-private "$target" || true; done
    mounts_under "$1" | while IFS= read -r target; do umount -l "$target" || true; done
}

# remove_root DIR: deletes a root that no run uses, never reaching into a mounted /dev: unmounted
# first, and not deleted at all while anything below it is still mounted. --one-file-system as
# well, in case something is mounted between the check and rm.
remove_root() {
    unmount_under "$1"
    if [ -n "$(mounts_under "$1")" ]; then
        echo "$0: $1 is left in place: something below it is still mounted" >&2
        return 1
    fi
    rm -rf --one-file-system "$1"
}

# The cache's lock: held shared by every run from start to end (the processes of its namespace
# included, as they inherit it), and by --clean alone. --clean deletes the lock file with the
# rest, so a run that waited for it takes the lock again on the new file.
while :; do
    mkdir -p "$cache"
    exec 7>>"$cache/.lock"
    if $clean; then flock 7; else flock -s 7; fi
    if [ "$cache/.lock" -ef /dev/fd/7 ]; then break; fi
done

if $clean; then
    unmount_under "$cache"
    if [ -n "$(mounts_under "$cache")" ]; then
        echo "$0: nothing deleted: still mounted below $cache:" >&2
        mounts_under "$cache" >&2
        exit 1
    fi
    echo "Deleting $cache"
    find "$cache" -mindepth 1 -maxdepth 1 ! -name .lock -exec rm -rf --one-file-system {} +
    rm -f "$cache/.lock"
    # The folder itself stays if it is a file system of its own.
    rmdir "$cache" 2>/dev/null || true
    exit 0
fi

"$here/scripts/install-deps.sh" root

# One run at a time in a release's working root and compiler cache; a fresh root is a copy of its
# own, and waits only while the bare root is being made and the stale ones are swept.
exec 9>"$cache/.lock-$release"
flock 9

# Each run holds its fresh root's lock until its last process is gone, and takes it while it holds
# the release's lock, which this run holds now: a fresh root that is not locked is one whose run
# was killed.
for stale in "$cache/fresh-$release".*; do
    if [ -d "$stale" ] && flock -n "$stale" true; then
        echo "Deleting $stale, left by a run that was killed"
        remove_root "$stale" || true
    fi
done
unmount_under "$cache/$release"

bare="$cache/$release.tar"
if [ ! -s "$bare" ]; then
    echo "Making a minimal Debian $release root (mmdebstrap)"
    mmdebstrap --quiet --format=tar --variant=minbase --include=git,ca-certificates "$release" "$bare.partial"
    mv "$bare.partial" "$bare"
fi

if $fresh; then
    root=$(mktemp -d "$cache/fresh-$release.XXXXXX")
else
    root="$cache/$release"
    mkdir -p "$root"
fi
# The run's own lock, on its root: the namespace's processes inherit it, so it comes free only
# when the last of them is gone.
exec 8<"$root"
flock 8
if $fresh; then exec 9>&-; fi

child=
finish() {
    # A second signal, as timeout sends one to this script and then one to its whole group, would
    # cut the clean-up short.
    trap '' INT TERM HUP
    # Only while unshare is still this script's child: once reaped, its number may be another's.
    if [ -n "$child" ] && [ "$(awk '{ print $4 }' "/proc/$child/stat" 2>/dev/null)" = $$ ]; then
        # --kill-child takes the namespace's first process along with unshare, and the kernel
        # every other process of the namespace along with the first.
        kill -KILL "$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
    fi
    exec 8<&-
    if ! flock -w 60 "$root" true; then
        echo "$0: processes of the run in $root are still alive" >&2
    elif $fresh; then
        remove_root "$root" || true
    fi
}
trap finish EXIT
# Ctrl-C reaches every process of the run: the command ends as it does on Ctrl-C, and then the
# run. TERM and HUP may come to this script alone, which stops the run itself.
trap 'if [ -n "$child" ]; then wait "$child" || true; child=; fi; exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

if [ ! -x "$root/bin/sh" ]; then
    tar -C "$root" -xf "$bare"
fi
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

workdir=/root
ccache=
if ! $fresh; then
    workdir=/root/zelto
    rm -rf --one-file-system "$root$workdir"
    mkdir -p "$root$workdir"
    git -C "$here" ls-files -z --cached --others --exclude-standard |
        (cd "$here" && tar --null --files-from=- --ignore-failed-read -cf -) | tar -C "$root$workdir" -xf -
    ccache="$cache/ccache-$release"
    mkdir -p "$ccache" "$root/root/.ccache"
fi
for f in "${copies[@]}"; do cp "$f" "$root/root/"; done

echo "In Debian $release ($root): $*"
# In the background, and waited for, so that a TERM to this script alone stops the run at once: a
# script runs its traps only once its foreground command has ended. That would give the command
# /dev/null for input and make it deaf to Ctrl-C, which <&0 and env --default-signal undo. Killed
# outright, this script takes unshare along (setpriv's death signal), and with it the namespace.
env --default-signal=INT,QUIT setpriv --pdeathsig KILL \
    unshare --mount --propagation private --pid --kill-child \
    "$BASH" "$self" --in-namespace "$root" "$workdir" "$ccache" "$@" <&0 &
child=$!
status=0
wait "$child" || status=$?
child=
if [ "$status" -ne 0 ]; then exit "$status"; fi

if [ -n "$out" ]; then
    tree=$root$workdir
    packages=()
    for deb in "$tree"/build/package/zelto_*.deb "$tree"/zelto_*.deb; do
        if [ -f "$deb" ]; then packages+=("$deb"); fi
    done
    if [ ${#packages[@]} -eq 0 ]; then
        echo "$0: the command built no Debian package (build/package/zelto_*.deb, zelto_*.deb)" >&2
        exit 1
    fi
    mkdir -p "$out"
    # One at a time: make package's, last, takes the place of the suite's of the same name.
    for deb in "${packages[@]}"; do
        cp "$deb" "$out/"
        echo "Copied to $out: ${deb##*/}"
    done
fi

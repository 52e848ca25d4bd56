#!/usr/bin/env bash
# Installs a Zelto package on a fresh minimal root of the Debian release it was built for, as a new
# user would (apt-get install ./zelto_*.deb), runs what it installed, and removes it again:
#
#   scripts/try-package.sh bookworm zelto_1.0.0~deb12_amd64.deb
#   scripts/try-package.sh trixie zelto_1.0.0~deb13_amd64.deb
#
# The root is made and deleted by scripts/debian-root.sh --fresh. Needs root.
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
    # In the fresh root: $2 is the package's file name in the current folder.
    deb=./$2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
    version=$(dpkg-query -W -f='${Version}' zelto)
    echo "installed zelto $version"

    # Every binary finds every library it links.
    for binary in /usr/bin/zelto /usr/bin/zelto-render /usr/lib/lv2/Zelto.lv2/*.so \
        /usr/lib/vst3/Zelto.vst3/Contents/*/*.so; do
        missing=$(ldd "$binary" | grep 'not found' || true)
        if [ -n "$missing" ]; then
            echo "$binary: $missing" >&2
            exit 1
        fi
    done
    test -s /usr/lib/lv2/Zelto.lv2/manifest.ttl
    zelto-render --list | grep -q "Vocal Air"
    echo "zelto-render runs: $(zelto-render --list | wc -l) lines of presets and parameters"

    apt-get remove -y -qq zelto >/dev/null
    if dpkg-query -W -f='${Status}' zelto 2>/dev/null | grep -q installed ||
        [ -e /usr/lib/lv2/Zelto.lv2 ] || [ -e /usr/lib/vst3/Zelto.vst3 ] || [ -e /usr/bin/zelto ]; then
        echo "zelto was not removed cleanly" >&2
        exit 1
    fi
    echo "removed zelto $version cleanly"
    exit 0
fi

if [ $# -ne 2 ] || [ ! -f "$2" ]; then
    echo "usage: $0 RELEASE PACKAGE.deb" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/debian-root.sh" --fresh --copy "$2" --copy "$here/try-package.sh" "$1" \
    bash ./try-package.sh --inside "$(basename "$2")"

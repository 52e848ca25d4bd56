#!/usr/bin/env bash
# Installs what building and testing Zelto needs on Debian bookworm (run as root),
# plus any packages named as arguments.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config git ccache
    # JUCE and the libraries Debian's JUCE builds against
    juce-modules-source libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev
    libflac-dev libpng-dev libjpeg-dev zlib1g-dev
    # tests: GoogleTest, a real X display for the editor, fonts, LV2 tools, and xdotool to
    # measure and click the Standalone app's window
    libgtest-dev xvfb xauth fonts-dejavu-core lv2-dev sordi lilv-utils xdotool
    # the Debian package: its man page, its dependencies, Debian's checker, man to read the page
    help2man dpkg-dev file lintian man-db
    # sanitizer and fuzzing builds
    clang libclang-rt-14-dev
)
# Extra packages named on the command line (make bench adds the peer plug-ins).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Another install may hold the package lock for a while; wait for it rather than fail.
    apt-get -o DPkg::Lock::Timeout=900 update -qq
    apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi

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

# Installed where the distribution packages them; the tests that need them skip otherwise.
optional=(
    # a DAW not built on JUCE, for the host-level tests: Ardour's headless session runner (ardour7-lua)
    ardour
)

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${packages[@]}"; do
    is_installed "$p" || missing+=("$p")
done
missing_optional=()
for p in "${optional[@]}"; do
    is_installed "$p" || missing_optional+=("$p")
done

if [ ${#missing[@]} -gt 0 ] || [ ${#missing_optional[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=900 update -qq
    for p in "${missing_optional[@]}"; do
        # sed reads all of apt-cache's output: a `grep -q` would stop early, and under pipefail
        # apt-cache's broken pipe would then make a packaged package look missing.
        candidate=$(apt-cache policy "$p" | sed -n 's/^ *Candidate: //p')
        if [ -n "$candidate" ] && [ "$candidate" != "(none)" ]; then
            missing+=("$p")
        else
            echo "$p is not packaged here: the tests that need it will be skipped"
        fi
    done
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi

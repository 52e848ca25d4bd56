#!/usr/bin/env bash
# Installs the Debian packages that one purpose needs, and nothing when they are all there:
#   scripts/install-deps.sh [build|run|test|arm64|arm64-juce|package|install|asan|bench|screenshot|root ...] [package ...]
# Purposes may be combined; any other argument is a package name to install as well (make bench
# adds the peer plug-ins). With no argument at all, `test`. Works on Debian 12 (bookworm) and Debian 13
# (trixie): every name below exists in both; where a library's name differs between the releases
# (the clang runtime, the t64 libraries), a package that depends on the release's own is named.
#
# apt runs only when something is missing. As root it installs; otherwise it uses sudo when sudo
# works without a password, and else says exactly which command to run and exits 1.
set -euo pipefail

build=(
    # toolchain
    build-essential cmake ninja-build pkg-config git ccache
    # JUCE, and the libraries Debian's JUCE builds against
    juce-modules-source libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev
    libflac-dev libpng-dev libjpeg-dev zlib1g-dev
    # the LV2 plug-in's own entry point
    lv2-dev
)
# The Debian package: zelto-render's man page, the package's dependencies, Debian's checker,
# and man to read the pages back.
package=(help2man dpkg-dev file lintian man-db)
# The test suite: GoogleTest, an X server of its own for the editor, and the fonts the editor's
# pictures are drawn with.
tests=(libgtest-dev xvfb xauth fonts-dejavu-core)
# The tests of the built plug-ins and app: LV2 tools and the Linux hosts that run LV2 plug-ins on
# files (lilv's lv2apply, ffmpeg, ecasound), jalv with the JACK server it plays through and xwd to
# photograph its window, xdotool to measure and click the app's window, and Ardour's headless
# session runner (a DAW not built on JUCE).
hosts=(lv2-dev sordi lilv-utils ffmpeg ecasound jalv jackd2 x11-apps xdotool ardour)
# The filter bank's tests built for arm64 and run on this machine (make test-arm64): Debian's cross
# compiler, qemu-user to run what it builds, and GoogleTest's sources to build for arm64 (no
# foreign architecture needed).
arm64=(g++-aarch64-linux-gnu qemu-user googletest)
# The plug-in and zelto-render built for arm64 (make test-arm64-render, make package ARCH=arm64):
# the libraries they link, and the C++ runtime, of Debian's arm64 architecture next to this
# machine's own. Headers come from the build group's packages (the same files for every
# architecture); JUCE is this machine's, as juceaide runs here. dpkg-shlibdeps reads the arm64
# runtime packages for the .deb's dependencies, and qemu-user runs the binaries against them.
arm64_libs=(libc6-dev libstdc++6 libasound2-dev libfreetype-dev libflac-dev libpng-dev libjpeg-dev zlib1g-dev)
# Sanitizer and fuzzing builds: clang and its runtime libraries, of the release's default version.
sanitizers=(clang libclang-rt-dev)
# The benchmark's peer EQs.
peers=(x42-plugins calf-plugins lsp-plugins-lv2 zam-plugins)

[ $# -gt 0 ] || set -- test
wanted=()
foreign=()
for arg in "$@"; do
    case "$arg" in
        build | run) wanted+=("${build[@]}") ;;
        install | package) wanted+=("${build[@]}" "${package[@]}") ;;
        screenshot) wanted+=("${build[@]}" xvfb xauth fonts-dejavu-core) ;;
        test) wanted+=("${build[@]}" "${package[@]}" "${tests[@]}" "${hosts[@]}" "${arm64[@]}") ;;
        arm64) wanted+=(cmake ninja-build ccache "${arm64[@]}") ;;
        arm64-juce)
            foreign+=(arm64)
            wanted+=("${build[@]}" "${package[@]}" "${tests[@]}" "${arm64[@]}" "${arm64_libs[@]/%/:arm64}")
            ;;
        asan | tsan | fuzz) wanted+=("${build[@]}" "${tests[@]}" "${sanitizers[@]}") ;;
        bench) wanted+=("${build[@]}" "${tests[@]}" "${hosts[@]}" "${peers[@]}") ;;
        # What scripts/debian-root.sh needs on the machine that makes the roots.
        root) wanted+=(mmdebstrap) ;;
        -*) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
        *) wanted+=("$arg") ;;
    esac
done

new_architectures=()
for arch in "${foreign[@]}"; do
    dpkg --print-foreign-architectures | grep -qx "$arch" || new_architectures+=("$arch")
done

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        case " ${missing[*]} " in *" $p "*) ;; *) missing+=("$p") ;; esac
    fi
done
[ ${#missing[@]} -gt 0 ] || exit 0

apt=(apt-get -o DPkg::Lock::Timeout=900)
dpkg=(dpkg)
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        apt=(sudo DEBIAN_FRONTEND=noninteractive "${apt[@]}")
        dpkg=(sudo dpkg)
    else
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them as root, then run this again:" >&2
        for arch in "${new_architectures[@]}"; do echo "  dpkg --add-architecture $arch" >&2; done
        echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
fi
for arch in "${new_architectures[@]}"; do
    echo "Adding the $arch architecture to dpkg"
    "${dpkg[@]}" --add-architecture "$arch"
done

export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"

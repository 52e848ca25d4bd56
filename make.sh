#!/bin/sh
# make, on a Debian machine that may not have it yet: installs make itself, then runs the make
# target given, e.g. ./make.sh test; each target installs the packages it needs
# (scripts/install-deps.sh) before it builds.
set -eu
cd "$(dirname "$0")"
./scripts/install-deps.sh make
exec make "$@"

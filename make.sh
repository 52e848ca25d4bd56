#!/bin/sh
# make, on a Debian machine that may not have it yet: installs what building and testing Zelto
# needs (as root), then runs the make target given, e.g. ./make.sh test
set -eu
cd "$(dirname "$0")"
./scripts/install-deps.sh
exec make "$@"

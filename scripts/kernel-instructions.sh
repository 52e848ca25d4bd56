#!/usr/bin/env bash
# Instructions per frame of the filter bank's kernels on arm64, counted under qemu-user, where
# time means nothing but every instruction executed can be counted:
#   scripts/kernel-instructions.sh [build-arm64/bench/kernels/zelto_kernel_block]
# (make kernel-instructions builds the program first). Each kernel filters one block of 1024 and
# one of 2048 frames, all five stages on; everything else the program does is the same in both
# runs, so the difference over 1024 is what a frame costs once the pipeline is full: the loop
# that runs for all but a few frames of a block.
set -euo pipefail
program=${1:-build-arm64/bench/kernels/zelto_kernel_block}
short=1024
long=2048
qemu=("$(command -v qemu-aarch64 || command -v qemu-aarch64-static)" -L /usr/aarch64-linux-gnu)
# One instruction a translation block, each block logged as it runs: a line an instruction.
if "${qemu[0]}" -h | grep -q -- '-one-insn-per-tb'; then
    qemu+=(-one-insn-per-tb)
else
    qemu+=(-singlestep)
fi
qemu+=(-d exec,nochain)

log=$(mktemp)
trap 'rm -f "$log"' EXIT
executed() { # kernel channels frames
    "${qemu[@]}" -D "$log" "$program" "$@"
    grep -c '^Trace' "$log"
}

printf '%-10s %8s %8s\n' kernel mono stereo
for kernel in portable neon; do
    row=$(printf '%-10s' "$kernel")
    for channels in 1 2; do
        a=$(executed "$kernel" "$channels" "$short")
        b=$(executed "$kernel" "$channels" "$long")
        row+=$(awk -v a="$a" -v b="$b" -v n=$((long - short)) 'BEGIN { printf " %8.1f", (b - a) / n }')
    done
    echo "$row"
done
echo "(instructions per frame, five stages on: qemu-aarch64 counts, ($long - $short)-frame difference)"

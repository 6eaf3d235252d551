#!/usr/bin/env bash
# Fuzzes for a short while from a copy of the checked-in corpus, so that the corpus stays as it is.
# A crash, a sanitizer report, a leak or an input slower than 10 s fails the run; its input is kept
# in FINDINGS-DIR, named after the fuzzer.
#   run_fuzzer.sh FUZZER CORPUS-DIR FINDINGS-DIR SECONDS [FUZZER-OPTIONS...]
set -euo pipefail
fuzzer=$1 corpus=$2 findings=$3 seconds=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$corpus" "$work/corpus"
mkdir -p "$findings"
"$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/$(basename "$fuzzer")-" "$@" "$work/corpus"

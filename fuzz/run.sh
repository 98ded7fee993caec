#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 20) from its seed corpus.
# Long runs: ./fuzz/run.sh 1800   (see fuzz/README.md)
set -euo pipefail
seconds=${1:-20}
here=$(cd "$(dirname "$0")" && pwd)
bin=${FUZZ_BIN:-$here/../build-fuzz/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in job_file picture_list json response_check order_list; do
  mkdir -p "$work/$target"
  echo "== fuzz $target for ${seconds}s"
  "$bin/${target}_fuzz" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/$target" "$here/corpus/$target" 2>"$work/$target.log" || { tail -40 "$work/$target.log"; exit 1; }
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|cov:' "$work/$target.log" | tail -3
done

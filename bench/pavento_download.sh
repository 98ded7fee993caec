#!/usr/bin/env bash
# Downloading an installer from a local server: pavento against curl's
# command-line tool fetching the same file into the same folder, for each
# size given (default 100 MB and 1024 MB). Reports the throughput and peak
# memory (/usr/bin/time -v) of each, the best of three. Pavento writes the
# bytes to disk as they arrive, so its peak should not grow with the size.
# Pavento's time includes saving the file and starting it (the "installer"
# is a script that ends at once), curl's includes writing the file.
#
#   bench/pavento_download.sh [BUILD_FOLDER [SIZE_MB...]]   (default: build 100 1024)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100 1024)
pavento="$build/bin/pavento"
runs=3
[ -x "$pavento" ] || { echo "$pavento fehlt: erst bauen" >&2; exit 2; }
command -v curl >/dev/null || { echo "curl fehlt" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 fehlt (Dateiserver)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time fehlt" >&2; exit 2; }

work=$(mktemp -d)
# The programs' journals stay in the work folder, out of the home folder.
export XDG_STATE_HOME="$work/state"
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT

served="$work/www/dnldat/MSA/2007"
mkdir -p "$served" "$work/ziel"

(cd "$work/www" && exec python3 -u -m http.server 0 --bind 127.0.0.1 >"$work/server.out" 2>&1) &
server_pid=$!
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/server.out" 2>/dev/null | head -1 || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "Dateiserver startet nicht" >&2; exit 1; }
url="http://127.0.0.1:$port/dnldat/MSA/2007/AccessRuntime.exe"

# Prints "seconds peak_kb" of one timed command.
measure() {
  /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null || { cat "$work/time.txt" >&2; exit 1; }
  local elapsed peak
  elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  echo "$elapsed $peak"
}

best() { sort -n | head -1; }

report() {
  local name=$1 runs_text=$2 bytes=$3 line seconds peak
  line=$(printf '%s' "$runs_text" | grep . | best)
  seconds=${line% *}
  peak=${line#* }
  awk -v n="$name" -v s="$seconds" -v p="$peak" -v b="$bytes" \
    'BEGIN { printf "  %-8s %6.2f s  %7.1f MB/s  Spitze %7.1f MB\n", n, s, b / s / 1048576, p / 1024 }'
}

echo "Download über 127.0.0.1, beste von $runs Läufen:"
for size_mb in "${sizes[@]}"; do
  {
    printf '#!/bin/sh\nexit 0\n'
    head -c $((size_mb * 1024 * 1024 - 17)) /dev/zero | tr '\0' '#'
  } >"$served/AccessRuntime.exe"
  bytes=$(stat -c %s "$served/AccessRuntime.exe")
  pavento_runs=""
  curl_runs=""
  for _ in $(seq 1 "$runs"); do
    rm -f "$work/ziel/ACCESSRuntime.exe" "$work/ziel/curl.bin"
    pavento_runs+=$(printf 'herunterladen und installieren\n' |
      PAVENTO_DOWNLOAD_HOST="127.0.0.1:$port" measure "$pavento" "$work/ziel")$'\n'
    cmp -s "$served/AccessRuntime.exe" "$work/ziel/ACCESSRuntime.exe" || { echo "pavento: Datei falsch" >&2; exit 1; }
    rm -f "$work/ziel/ACCESSRuntime.exe"
    curl_runs+=$(measure curl -s -f -o "$work/ziel/curl.bin" "$url")$'\n'
    rm -f "$work/ziel/curl.bin"
  done
  echo "$((bytes / 1048576)) MB:"
  report pavento "$pavento_runs" "$bytes"
  report curl "$curl_runs" "$bytes"
done

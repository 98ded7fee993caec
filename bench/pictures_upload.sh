#!/usr/bin/env bash
# Uploading 50 pictures of about 2 MB into the test shop's media library:
# brixolt's PICSUpl against curl's command-line tool posting the same files
# with the same headers. Reports wall time and peak memory (/usr/bin/time -v)
# of each, the median of three runs, each run against a fresh shop.
# brixolt also decodes every picture before it sends it (the picture box
# must be able to show it); curl sends the bytes unseen.
#
#   bench/pictures_upload.sh [BUILD_FOLDER]     (default: build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
bin="$build/bin"
count=50
runs=3
for tool in brixolt testshop sample_jpeg write_job; do
  [ -x "$bin/$tool" ] || { echo "$bin/$tool fehlt: erst bauen" >&2; exit 2; }
done
command -v curl >/dev/null || { echo "curl fehlt" >&2; exit 2; }

work=$(mktemp -d)
# The programs' journals stay in the work folder, out of the home folder.
export XDG_STATE_HOME="$work/state"
shop_pid=""
stop_shop() {
  if [ -n "$shop_pid" ]; then
    kill "$shop_pid" 2>/dev/null || true
    wait "$shop_pid" 2>/dev/null || true
    shop_pid=""
  fi
}
trap 'stop_shop; rm -rf "$work"' EXIT

# A fresh shop with an empty media library; sets wp, user and pw.
start_shop() {
  echo '{"media":[]}' >"$work/seed.json"
  "$bin/testshop" --seed "$work/seed.json" >"$work/shop.out" 2>"$work/shop.err" &
  shop_pid=$!
  for _ in $(seq 1 300); do
    if grep -q '^app-password ' "$work/shop.out" 2>/dev/null; then break; fi
    sleep 0.1
  done
  wp=$(sed -n 's/^wp //p' "$work/shop.out")
  user=$(sed -n 's/^wp-user //p' "$work/shop.out")
  pw=$(sed -n 's/^app-password //p' "$work/shop.out")
  if [ -z "$wp" ]; then
    echo "Der Testshop ist nicht gestartet:" >&2
    cat "$work/shop.err" >&2
    exit 1
  fi
}

# "seconds peak-KiB" from a /usr/bin/time -v report.
read_time() {
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
              /Maximum resident set size/ { m = $2 }
              END { printf "%.2f %d\n", s, m }' "$1"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

mkdir "$work/bilder"
largest=0
for i in $(seq 1 "$count"); do
  "$bin/sample_jpeg" "$work/bilder/bild$i.jpg" 1500 1500 "$i"
  size=$(stat -c %s "$work/bilder/bild$i.jpg")
  if [ "$size" -gt "$largest" ]; then largest=$size; fi
done
total=$(du -cb "$work"/bilder/*.jpg | tail -1 | cut -f1)

: >"$work/brixolt.results"
: >"$work/curl.results"
for run in $(seq 1 "$runs"); do
  # brixolt, as Korvanel starts it
  start_shop
  {
    printf '\r\n'
    for i in $(seq 1 "$count"); do printf '|%s>2026-12-24 10:00:00\r\n' "$work/bilder/bild$i.jpg"; done
  } | "$bin/write_job" "$wp" "$user" "$pw" PICSUpl "$work/ergebnis.txt" --text >"$work/auftrag.txt"
  /usr/bin/time -v -o "$work/brixolt.time" "$bin/brixolt" "-fn:=$work/auftrag.txt" 2>"$work/brixolt.err" >/dev/null
  [ "$(tr -d '\r\n' <"$work/ergebnis.txt")" = "OK" ] || { cat "$work/brixolt.err" >&2; exit 1; }
  uploads=$(grep -c '^upload: ' "$work/brixolt.err")
  [ "$uploads" -eq "$count" ] || { echo "brixolt hat $uploads statt $count Bilder gesendet" >&2; exit 1; }
  read_time "$work/brixolt.time" >>"$work/brixolt.results"
  stop_shop

  # curl: one process, the same 50 requests
  start_shop
  : >"$work/curl.cfg"
  for i in $(seq 1 "$count"); do
    if [ "$i" -gt 1 ]; then echo 'next' >>"$work/curl.cfg"; fi
    cat >>"$work/curl.cfg" <<EOF
url = "$wp/media"
user = "$user:$pw"
header = "Content-Disposition: attachment; filename=bild$i.jpg"
header = "Content-Type: text/plain; charset=ISO-8859-1"
header = "Expect:"
data-binary = "@$work/bilder/bild$i.jpg"
output = "/dev/null"
fail
silent
show-error
EOF
  done
  /usr/bin/time -v -o "$work/curl.time" curl -K "$work/curl.cfg"
  read_time "$work/curl.time" >>"$work/curl.results"
  stop_shop
done

b_time=$(cut -d' ' -f1 "$work/brixolt.results" | median)
b_mem=$(cut -d' ' -f2 "$work/brixolt.results" | median)
c_time=$(cut -d' ' -f1 "$work/curl.results" | median)
c_mem=$(cut -d' ' -f2 "$work/curl.results" | median)
echo "$count Bilder, zusammen $((total / 1024 / 1024)) MB, das größte $largest Bytes; Median aus $runs Läufen"
printf '%-8s %8s s  %8s KiB\n' brixolt "$b_time" "$b_mem" curl "$c_time" "$c_mem"
awk -v b="$b_time" -v c="$c_time" -v m="$b_mem" -v l="$largest" 'BEGIN {
  printf "Zeit brixolt/curl: %.2f (erwartet höchstens 1.20)\n", b / c
  limit = (3 * l + 20 * 1024 * 1024) / 1024
  printf "Speicher brixolt: %d KiB, Grenze 3 x größte Datei + 20 MB = %d KiB\n", m, limit
}'

#!/usr/bin/env bash
# Start-up: brixolt reading a 500-article job up to the dispatcher, with a
# command that is not a shop command ("Anders": nothing is sent, the outcome
# is OK). The console window runs the 250 ms start timer, the 1000 ms close
# timer and the job start's two 20 ms pauses without delay; the second
# figure, with every sleep of the process skipped (skip_pauses.so), shows
# that nothing else waits.
# A text job without articles shows what the process alone costs.
#
# Wall time and CPU time by hyperfine (median of RUNS runs, after warm-up),
# peak memory by /usr/bin/time -v (median of 5 runs).
#
#   bench/startup.sh [BUILD_FOLDER [RUNS]]     (default: build 50)
# Needs: hyperfine, /usr/bin/time (Debian packages hyperfine, time), jq.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-50}
bin="$build/bin"
for tool in "$bin/brixolt" "$bin/write_job" "$bin/skip_pauses.so"; do
  [ -e "$tool" ] || { echo "$tool fehlt: erst bauen" >&2; exit 2; }
done
for tool in hyperfine /usr/bin/time jq; do
  command -v "$tool" >/dev/null || { echo "$tool fehlt (apt-get install hyperfine time jq)" >&2; exit 2; }
done

work=$(mktemp -d)
# The programs' journals stay in the work folder, out of the home folder.
export XDG_STATE_HOME="$work/state"
trap 'rm -rf "$work"' EXIT
articles=500

# An article job as Korvanel writes it (Windows-1252, CR LF), written by
# write_job from one line per article, its 19 values in block order
# ($pANR ... $KPOS) separated by tabs. The host is never contacted.
text="Ein kr\xe4ftiger Rotwein mit Noten von Kirsche, Pflaume und einem Hauch Vanille; ideal zu Wild, Braten und reifem K\xe4se."
for i in $(seq 1 "$articles"); do
  printf '%05d\tSp\xe4tburgunder Nr. %d trocken\t<p>%b %b %b</p>\t%b\t0.75\tfalse\t%d.90\t\t\t\t' \
    "$i" "$i" "$text" "$text" "$text" "$text" $((8 + i % 40))
  printf 'https://shop.example/bilder/%05d.jpg\t8\t%d\tLand %d\tRebsorte %d\tC:\\Bilder\\%05d.jpg>2026-12-01 10:00:00\t30\t%d\t%d\n' \
    "$i" $((i % 10)) $((i % 10)) $((i % 90)) "$i" "$i" $((i % 90))
done | "$bin/write_job" http://127.0.0.1:9/wp-json/wc/v3 ck_0123456789abcdef cs_0123456789abcdef Anders \
  "$work/ergebnis.txt" --articles >"$work/artikel1.txt"
article_job="-fn:=$work/artikel|||.txt"
"$bin/write_job" http://127.0.0.1:9/wp-json/wc/v3 ck cs Anders "$work/ergebnis.txt" </dev/null >"$work/auftrag.txt"
text_job="-fn:=$work/auftrag.txt"

check_ok() {
  rm -f "$work/ergebnis.txt"
  env "$@" "$bin/brixolt" "$job" 2>"$work/brixolt.err" >/dev/null || { cat "$work/brixolt.err" >&2; exit 1; }
  [ "$(cat "$work/ergebnis.txt")" = $'OK\r' ] || { echo "kein OK" >&2; cat "$work/brixolt.err" >&2; exit 1; }
}
job=$article_job check_ok
job=$text_job check_ok
lines=$(wc -l <"$work/artikel1.txt")
size=$(stat -c %s "$work/artikel1.txt")

# name, job, LD_PRELOAD (empty: none); the job argument holds "|||"
cases=(
  "500 Artikel;$article_job;"
  "500 Artikel, ohne die 2 Pausen von 20 ms;$article_job;$bin/skip_pauses.so"
  "Textauftrag ohne Artikel;$text_job;"
)
printf 'Auftrag: %d Artikel, %d Zeilen, %d Bytes; Last: %s\n' "$articles" "$lines" "$size" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-42s %10s %10s %10s %10s %10s\n' "" "Median ms" "Mittel ms" "user ms" "sys ms" "Spitze KiB"
for entry in "${cases[@]}"; do
  IFS=';' read -r name job preload <<<"$entry"
  # The preload goes to the measuring tool too, which does not pause.
  with=(env)
  [ -n "$preload" ] && with=(env LD_PRELOAD="$preload")
  "${with[@]}" hyperfine -N --style none --warmup 5 --runs "$runs" --export-json "$work/h.json" \
    "$bin/brixolt $job" >"$work/hyperfine.txt" 2>&1 || { cat "$work/hyperfine.txt" >&2; exit 1; }
  for _ in 1 2 3 4 5; do
    "${with[@]}" /usr/bin/time -v -o "$work/time.txt" "$bin/brixolt" "$job" 2>/dev/null >/dev/null
    sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt"
  done | sort -n | sed -n 3p >"$work/peak.txt"
  jq -r --arg name "$name" --arg peak "$(cat "$work/peak.txt")" \
    '.results[0] | "\($name)|\(.median*1000)|\(.mean*1000)|\(.user*1000)|\(.system*1000)|\($peak)"' "$work/h.json" |
    awk -F'|' '{ printf "%-42s %10.1f %10.1f %10.1f %10.1f %10d\n", $1, $2, $3, $4, $5, $6 }'
done
echo "Erwartet: deutlich unter 50 ms, unter 20 MB (20480 KiB)."

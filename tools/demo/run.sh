#!/usr/bin/env bash
# The demo: the test shop stands in for the merchant's web shop, and Brixolt
# runs the jobs the way Korvanel starts them. Shows what the merchant's
# window would show, what the shop holds afterwards, and what Korvanel reads.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
bin="$build/bin"
work=$(mktemp -d)
shop_pid=""
cleanup() { [ -n "$shop_pid" ] && kill "$shop_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

"$bin/testshop" --port 0 --seed "$here/seed.json" >"$work/shop.txt" 2>&1 &
shop_pid=$!
for _ in $(seq 50); do grep -q 'wc/v3' "$work/shop.txt" 2>/dev/null && break; sleep 0.1; done
wc=$(grep -o 'http://[^ ]*/wp-json/wc/v3' "$work/shop.txt" | head -1)
key=ck_0123456789abcdef0123456789abcdef01234567
secret=cs_0123456789abcdef0123456789abcdef01234567

job_header() {  # what, outcome file; UTF-8 with byte-order mark, as Korvanel may write
  "$bin/write_job" --bom "$wc" "$key" "$secret" "$1" "$2" </dev/null
}

run_job() {  # title, job argument
  echo
  echo "== $1"
  "$bin/brixolt" "-fn:=$2" && code=0 || code=$?
  echo "-- exit code $code"
}

# An article job: one line per wine, its 19 values in block order
# ($pANR ... $KPOS), separated by tabs.
grep -v '^#' "$here/wines.txt" | while IFS='|' read -r anr name main sub price sale from to hpos kpos rpos; do
  printf '%s\t%s\t<p>%s aus %s.</p>\t%s\t0.75\tfalse\t%s\t%s\t%s\t%s\t\t8\t%s\t%s\t%s\t\t30\t%s\t%s\n' \
    "$anr" "$name" "$sub" "$main" "$sub" "$price" "$sale" "$from" "$to" "$hpos" "$main" "$sub" "$rpos" "$kpos"
done | "$bin/write_job" --bom "$wc" "$key" "$secret" PRODAnl "$work/ergebnis.txt" --articles >"$work/artikel1.txt"

run_job "PRODAnl: 30 wines become the shop's catalogue" "$work/artikel|||.txt"
echo "-- outcome file: $(od -An -c "$work/ergebnis.txt" | tr -s ' ')"

echo
echo "== The shop's category tree afterwards"
curl -s -u "$key:$secret" "$wc/products/categories?per_page=100" |
  jq -r '. as $all | [$all[] | select(.parent == 0)] | sort_by(.menu_order)[] | . as $main
         | "  \($main.name)", ([$all[] | select(.parent == $main.id)] | sort_by(.menu_order)[] | "    \(.name)")'
echo "== Its products (sku, name, price, sale price, stock)"
curl -s -u "$key:$secret" "$wc/products?per_page=100" |
  jq -r 'sort_by(.sku)[] | "  \(.sku)  \(.name)  \(.regular_price)  \(.sale_price)  \(.stock_status)"'

run_job "GetBestellungen: the open orders become Korvanel's order list" \
  "$(job_header GetBestellungen "$work/bestellungen.txt" >"$work/auftrag.txt"; echo "$work/auftrag.txt")"
echo "-- order list (UTF-8 with byte-order mark, CR LF):"
sed 's/\r$//; 1s/^\xEF\xBB\xBF//; s/^/   /' "$work/bestellungen.txt"

run_job "SetBestellungen 101: the first order is marked completed" \
  "$(job_header "SetBestellungen 101" "$work/ergebnis.txt" >"$work/auftrag.txt"; echo "$work/auftrag.txt")"
echo "-- outcome file: $(od -An -c "$work/ergebnis.txt" | tr -s ' ')"

# Pages and pictures go to WordPress itself: its own base address, a
# WordPress user and one of its application passwords instead of the
# consumer key.
wp=$(grep -o 'http://[^ ]*/wp-json/wp/v2' "$work/shop.txt" | head -1)
wp_user=$(sed -n 's/^wp-user //p' "$work/shop.txt")
wp_password=$(sed -n 's/^app-password //p' "$work/shop.txt")
wp_job() {  # what, text block; writes UTF-8 with byte-order mark
  printf '%s' "$2" | "$bin/write_job" --bom "$wp" "$wp_user" "$wp_password" "$1" "$work/ergebnis.txt" --text >"$work/auftrag.txt"
  echo "$work/auftrag.txt"
}

agb=$'\r\n<h2>§ 1 Geltungsbereich</h2>\r\n<p>Für alle Bestellungen in unserem Shop gelten diese "AGB".</p>\r\n'
run_job "SetAGB: the terms page gets the new text" "$(wp_job SetAGB "$agb")"
echo "-- outcome file: $(od -An -c "$work/ergebnis.txt" | tr -s ' ')"
echo "-- the page \"Allgemeine Geschäftsbedingungen (AGB)\" now holds:"
curl -s -u "$wp_user:$wp_password" "$wp/pages/60?context=edit" | jq -r '.content.raw' | sed 's/\r$//; s/^/   /'

# Three article pictures, made on the spot; the list gives each picture's
# path and the time of its last change.
mkdir "$work/bilder"
list=""
for sku in 1001 1002 1008; do
  "$bin/sample_jpeg" "$work/bilder/$sku.jpg" 120 80 "$sku"
  list+=$'\r\n'"|$work/bilder/$sku.jpg>2020-01-01 12:00:00"
done
run_job "PICSUpl: three pictures go into the media library" "$(wp_job PICSUpl "$list"$'\r\n')"
echo "-- outcome file: $(od -An -c "$work/ergebnis.txt" | tr -s ' ')"
echo "-- the media library (id, file, last change):"
curl -s -u "$wp_user:$wp_password" "$wp/media?per_page=100" |
  jq -r '.[] | "   \(.id)  \(.media_details.file)  \(.modified)"'
run_job "PICSUpl again: the shop's copies are newer than the list, nothing is sent" \
  "$(wp_job PICSUpl "$list"$'\r\n')"
echo "-- outcome file: $(od -An -c "$work/ergebnis.txt" | tr -s ' ')"

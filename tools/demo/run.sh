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
  printf '\xEF\xBB\xBFhost|%s\r\nuser|%s\r\npw|%s\r\nwhat|%s\r\nfn|%s\r\n' "$wc" "$key" "$secret" "$1" "$2"
}

run_job() {  # title, job argument
  echo
  echo "== $1"
  "$bin/brixolt" "-fn:=$2" && code=0 || code=$?
  echo "-- exit code $code"
}

# An article job as Korvanel writes it: five key lines, four free lines,
# then 20 lines per article.
{
  job_header PRODAnl "$work/ergebnis.txt"
  printf 'frei\r\nfrei\r\nfrei\r\nfrei\r\n'
  grep -v '^#' "$here/wines.txt" | while IFS='|' read -r anr name main sub price sale from to hpos kpos rpos; do
    printf '$pANR|%s\r\n$pname|%s\r\n$pbesch|<p>%s aus %s.</p>\r\n$pKbesch|%s\r\n$pgew|0.75\r\n' \
      "$anr" "$name" "$sub" "$main" "$sub"
    printf 'Hervorheben|false\r\n$pPreis|%s\r\n$aktionspreis|%s\r\n$aktionVon|%s\r\n$AktionBis|%s\r\n' \
      "$price" "$sale" "$from" "$to"
    printf '$pic|\r\n$flwid|8\r\n$HKPOS|%s\r\n$pHKat|%s\r\n$pKat|%s\r\n$picPath|\r\n$pppl|30\r\n$RPOS|%s\r\n$KPOS|%s\r\nende\r\n' \
      "$hpos" "$main" "$sub" "$rpos" "$kpos"
  done
} >"$work/artikel1.txt"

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
  printf '\xEF\xBB\xBFhost|%s\r\nuser|%s\r\npw|%s\r\nwhat|%s\r\nfn|%s\r\nTXT_ANF%sTXT_END\r\n' \
    "$wp" "$wp_user" "$wp_password" "$1" "$work/ergebnis.txt" "$2" >"$work/auftrag.txt"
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

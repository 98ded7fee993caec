#!/usr/bin/env bash
# How long Windows' signature check, as Pavento calls it, takes on a large
# signed installer under Wine, and what it says about each refused case.
# The installer is the Wine tests' stand-in program padded to SIZE_MB and
# signed by tests/wine/sign_test_installers.sh; its test root is trusted in
# a Wine prefix of the benchmark's own. Best of three per file.
#
#   bench/pavento_signature.sh [SIZE_MB]     (default 200; needs the win-test-helpers build)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-200}
runs=3
helpers=build-win/test-helpers
for helper in fake_installer trust_root signature_check; do
  [ -f "$helpers/$helper.exe" ] || { echo "$helpers/$helper.exe fehlt: cmake --build --preset win-test-helpers" >&2; exit 2; }
done
for tool in wine wineboot wineserver osslsigncode openssl; do
  command -v "$tool" >/dev/null || { echo "$tool fehlt" >&2; exit 2; }
done

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=d;mshtml=d"
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
mkdir -p "$work/signed"

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

cp "$helpers/fake_installer.exe" "$work/gross.exe"
head -c $((size_mb * 1024 * 1024)) /dev/zero >>"$work/gross.exe"
tests/wine/sign_test_installers.sh "$work/gross.exe" "$work/signed"
timeout 300 wineboot -i >/dev/null 2>&1
timeout 60 wine "$helpers/trust_root.exe" add "$(winpath "$work/signed/root.der")" >/dev/null 2>&1

bytes=$(stat -c %s "$work/signed/microsoft.exe")
echo "Signaturprüfung unter Wine ($(wine --version)), Datei $((bytes / 1048576)) MB, beste von $runs Läufen:"
printf '  %-10s %8s  %s\n' Datei ms Ergebnis
for name in microsoft unsigned tampered other self expired; do
  best=""
  verdict=""
  for _ in $(seq 1 "$runs"); do
    line=$(timeout 300 wine "$helpers/signature_check.exe" "$(winpath "$work/signed/$name.exe")" 2>/dev/null | tr -d '\r')
    ms=$(printf '%s' "$line" | cut -f4)
    verdict=$(printf '%s' "$line" | cut -f1-3 | tr '\t' ' ')
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  printf '  %-10s %8s  %s\n' "$name" "$best" "$verdict"
done

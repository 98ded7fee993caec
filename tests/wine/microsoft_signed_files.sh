#!/bin/sh
# Files Microsoft itself signed, for the Wine tests of Pavento's signature
# check, fetched once from the npm registry into FOLDER and pinned by SHA-256:
#   signed-2023.dll  @azure/msal-node-runtime 0.13.6-alpha.0: signer expired
#                    2023-05-11, RFC 3161 timestamp of 2023-03-02
#   signed-2026.dll  @azure/msal-node-runtime 0.20.7: signer valid until
#                    2027-04-15
# and Microsoft's roots, carried beside this script, as DER: root-2011.der
# (the signers' root) and root-2010.der (the time-stamp authority's).
#   microsoft_signed_files.sh FOLDER
# Exit 2 with the reason when the registry cannot be reached.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
cd "$1"

root() {  # year, SHA-1 fingerprint
  openssl x509 -in "$here/microsoft_root_$1.pem" -outform der -out "root-$1.der"
  fingerprint=$(openssl x509 -in "root-$1.der" -inform der -noout -fingerprint -sha1 | cut -d= -f2)
  [ "$fingerprint" = "$2" ] || { echo "microsoft_root_$1.pem ist nicht die Wurzel $2" >&2; exit 1; }
}
root 2011 8F:43:28:8A:D2:72:F3:10:3B:6F:B1:42:84:85:EA:30:14:C0:BC:FE
root 2010 3B:1E:FD:3A:66:EA:28:B1:66:97:39:47:03:A7:2C:A3:40:A0:5B:D5

fetch() {  # file, package version, path in the package, SHA-256
  if [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$4" ]; then return 0; fi
  command -v npm >/dev/null || { echo "npm fehlt" >&2; exit 2; }
  work=$(mktemp -d)
  if ! (cd "$work" && timeout 120 npm pack --fetch-retries=1 --fetch-retry-mintimeout=2000 --fetch-retry-maxtimeout=5000 "@azure/msal-node-runtime@$2" >npm.log 2>&1); then
    echo "npm-Registry nicht erreichbar: $(grep "npm error" "$work/npm.log" | head -n 2 | tr "\n" " ")" >&2
    rm -rf "$work"
    exit 2
  fi
  tar -xzf "$work"/*.tgz -C "$work" "$3"
  actual=$(sha256sum "$work/$3" | cut -d' ' -f1)
  if [ "$actual" != "$4" ]; then
    echo "$3 aus $2 hat SHA-256 $actual statt $4" >&2
    rm -rf "$work"
    exit 1
  fi
  mv "$work/$3" "$1"
  rm -rf "$work"
}
fetch signed-2023.dll 0.13.6-alpha.0 package/dist/x64/msalruntime.dll \
  77d1a32132715df02828adbf671a6a07c420fd722661904aa234fc81bb07730c
fetch signed-2026.dll 0.20.7 package/dist/windows/x64/msalruntime.dll \
  30d6b97639ad6424997b809547f112a56eb2d3a7ff381015b30df5d6debe57cb

#!/bin/sh
# Certificates and installers for the Wine tests of Pavento's signature check.
#   sign_test_installers.sh PROGRAM.exe FOLDER
# FOLDER receives root.der, the test root (trusted only inside the test's Wine
# prefix), and copies of PROGRAM: unsigned.exe, microsoft.exe (signed by
# "Microsoft Corporation" under the test root), other.exe (another name under
# the test root), self.exe (a self-signed "Microsoft Corporation"),
# expired.exe (a "Microsoft Corporation" under the test root that expired in
# 2021, no timestamp) and tampered.exe (microsoft.exe with one byte of its
# code changed).
set -eu
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cd "$2"

cat >extensions.cnf <<'END'
[signer]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
END

quiet() { "$@" >/dev/null 2>&1 || { echo "fehlgeschlagen: $*" >&2; exit 1; }; }

quiet openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout root.key -out root.pem \
  -subj "/CN=Pavento Test Root" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign"
quiet openssl x509 -in root.pem -outform der -out root.der

under_root() {  # name, organisation and common name
  quiet openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/C=US/O=$2/CN=$2"
  quiet openssl x509 -req -in "$1.csr" -CA root.pem -CAkey root.key -CAcreateserial -days 30 \
    -extfile extensions.cnf -extensions signer -out "$1.pem"
}
under_root microsoft "Microsoft Corporation"
under_root other "Andere Firma GmbH"
# Only openssl's ca command dates a certificate in the past.
mkdir -p ca/newcerts
: >ca/index.txt
echo 01 >ca/serial
cat >ca.cnf <<'END'
[ca]
default_ca = test
[test]
dir = ca
database = $dir/index.txt
new_certs_dir = $dir/newcerts
serial = $dir/serial
default_md = sha256
policy = any
copy_extensions = none
[any]
commonName = supplied
organizationName = optional
countryName = optional
END
quiet openssl req -newkey rsa:2048 -nodes -keyout expired.key -out expired.csr \
  -subj "/C=US/O=Microsoft Corporation/CN=Microsoft Corporation"
quiet openssl ca -batch -config ca.cnf -cert root.pem -keyfile root.key -in expired.csr -out expired.pem \
  -startdate 20200101000000Z -enddate 20210101000000Z -extfile extensions.cnf -extensions signer -notext
quiet openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout self.key -out self.pem \
  -subj "/C=US/O=Microsoft Corporation/CN=Microsoft Corporation" -addext "extendedKeyUsage=codeSigning"

cp "$program" unsigned.exe
for name in microsoft other self expired; do
  quiet osslsigncode sign -certs "$name.pem" -key "$name.key" -h sha256 -in unsigned.exe -out "$name.exe"
done

# One byte of the code section (mingw puts it at 0x400) changed after signing.
offset=$((0x400 + 64))
byte=$(od -An -tu1 -j "$offset" -N1 microsoft.exe | tr -d ' ')
cp microsoft.exe tampered.exe
printf "\\$(printf '%03o' $(((byte + 1) % 256)))" | dd of=tampered.exe bs=1 seek="$offset" conv=notrunc status=none
cmp -s microsoft.exe tampered.exe && { echo "tampered.exe gleicht microsoft.exe" >&2; exit 1; }
exit 0

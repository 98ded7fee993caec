#!/bin/sh
# Certificates and installers for the Wine tests of Pavento's signature check.
#   sign_test_installers.sh PROGRAM.exe FOLDER [LEGACY_TIMESTAMP]
# FOLDER receives root.der, the test root (trusted only inside the test's Wine
# prefix), and copies of PROGRAM: unsigned.exe, microsoft.exe (signed by
# "Microsoft Corporation" under the test root), other.exe (another name under
# the test root), self.exe (a self-signed "Microsoft Corporation"),
# expired.exe (a "Microsoft Corporation" under the test root that expired in
# 2021, no timestamp) and tampered.exe (microsoft.exe with one byte of its
# code changed).
# With LEGACY_TIMESTAMP (the program of legacy_timestamp.cpp) also files
# signed by the certificate of expired.exe with a timestamp of the test's
# time-stamp authority (under the test root), an RFC 3161 token or the older
# countersignature: stamped-rfc3161.exe and stamped-countersigned.exe (stamped
# 2020-06-01, while the certificate was valid), late-rfc3161.exe and
# late-countersigned.exe (2021-06-01, after it expired), altered-rfc3161.exe
# and altered-countersigned.exe (the time changed after stamping),
# stranger-rfc3161.exe (stamped by an authority under a root nobody trusts),
# plain-countersigned.exe (by a certificate under the test root that names no
# use, time stamping neither) and lifetime-rfc3161.exe (stamped in 2020 too, but its certificate is for
# lifetime signing); and expired-dated.exe, expired.exe dated 2020-06-01 on
# disk.
set -eu
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
legacy=""
if [ $# -ge 3 ]; then legacy=$(cd "$(dirname "$3")" && pwd)/$(basename "$3"); fi
cd "$2"

cat >extensions.cnf <<'END'
[root]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[lifetime]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning, 1.3.6.1.4.1.311.10.3.13
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[authority]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, timeStamping
subjectKeyIdentifier = hash
[plain]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
subjectKeyIdentifier = hash
END

quiet() { "$@" >/dev/null 2>&1 || { echo "fehlgeschlagen: $*" >&2; exit 1; }; }

# Only openssl's ca command dates a certificate in the past; the root and the
# time-stamp authority reach back to 2019, before the timestamps of 2020.
mkdir -p ca/newcerts
: >ca/index.txt
echo 01 >ca/serial
cat >ca.cnf <<'END'
[ca]
default_ca = test
[test]
dir = ca
database = $dir/index.txt
unique_subject = no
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
until=$(date -u -d '+30 days' +%Y%m%d%H%M%SZ)
dated() {  # name, subject, extensions, from, until; "self" after them signs it with its own key
  quiet openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "$2"
  if [ "${6:-}" = self ]; then
    quiet openssl ca -batch -selfsign -config ca.cnf -keyfile "$1.key" -in "$1.csr" -out "$1.pem" \
      -startdate "$4" -enddate "$5" -extfile extensions.cnf -extensions "$3" -notext
  else
    quiet openssl ca -batch -config ca.cnf -cert root.pem -keyfile root.key -in "$1.csr" -out "$1.pem" \
      -startdate "$4" -enddate "$5" -extfile extensions.cnf -extensions "$3" -notext
  fi
}
dated root "/CN=Pavento Test Root" root 20190101000000Z "$until" self
quiet openssl x509 -in root.pem -outform der -out root.der
dated authority "/C=DE/O=Pavento Test/CN=Pavento Test Time-Stamp Authority" authority 20190101000000Z "$until"
dated expired "/C=US/O=Microsoft Corporation/CN=Microsoft Corporation" signer 20200101000000Z 20210101000000Z
dated lifetime "/C=US/O=Microsoft Corporation/CN=Microsoft Corporation" lifetime 20200101000000Z 20210101000000Z
dated stranger "/C=DE/O=Fremde Firma/CN=Fremder Zeitstempeldienst" authority 20190101000000Z "$until" self
dated plain "/C=DE/O=Pavento Test/CN=Pavento Test ohne Verwendungszweck" plain 20190101000000Z "$until"

under_root() {  # name, organisation and common name
  quiet openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/C=US/O=$2/CN=$2"
  quiet openssl x509 -req -in "$1.csr" -CA root.pem -CAkey root.key -CAcreateserial -days 30 \
    -extfile extensions.cnf -extensions signer -out "$1.pem"
}
under_root microsoft "Microsoft Corporation"
under_root other "Andere Firma GmbH"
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

[ -n "$legacy" ] || exit 0

cp expired.exe expired-dated.exe
touch -d 2020-06-01T00:00:00Z expired-dated.exe

june2020=1590969600
june2021=1622505600
stamped() {  # out, certificate, authority, time: an RFC 3161 token of osslsigncode's own authority
  quiet osslsigncode sign -certs "$2.pem" -key "$2.key" -h sha256 -TSA-certs "$3.pem" -TSA-key "$3.key" \
    -TSA-time "$4" -in unsigned.exe -out "$1.exe"
}
stamped stamped-rfc3161 expired authority "$june2020"
stamped late-rfc3161 expired authority "$june2021"
stamped stranger-rfc3161 expired stranger "$june2020"
stamped lifetime-rfc3161 lifetime authority "$june2020"

altered() {  # file, text that stands in it once, the same length changed, new file
  perl -0777 -e 'my ($in, $from, $to, $out) = @ARGV;
    open(my $f, "<:raw", $in) or die "$in\n"; my $d = <$f>;
    my $n = () = $d =~ /\Q$from\E/g; $n == 1 or die "$from steht ${n}mal in $in\n";
    $d =~ s/\Q$from\E/$to/; open(my $o, ">:raw", $out) or die "$out\n"; print $o $d;' "$@"
}
altered stamped-rfc3161.exe 20200601000000Z 20200602000000Z altered-rfc3161.exe

quiet osslsigncode extract-signature -in expired.exe -out expired.p7
countersigned() {  # out, time, authority
  quiet "$legacy" expired.p7 "$3.pem" "$3.key" "$2" "$1.p7"
  # attach-signature checks the result against the system's roots and says
  # it failed; what counts is that the file carries the signature given.
  osslsigncode attach-signature -sigin "$1.p7" -in unsigned.exe -out "$1.exe" >/dev/null 2>&1 || true
  quiet osslsigncode extract-signature -in "$1.exe" -out "$1.check.p7"
  cmp -s "$1.p7" "$1.check.p7" || { echo "$1.exe trägt nicht die Gegensignatur" >&2; exit 1; }
}
countersigned stamped-countersigned "$june2020" authority
countersigned late-countersigned "$june2021" authority
countersigned plain-countersigned "$june2020" plain
altered stamped-countersigned.exe 200601000000Z 200602000000Z altered-countersigned.exe
exit 0

// Gives an Authenticode signature the older kind of timestamp: a PKCS #9
// countersignature over the signer's encrypted digest, made by a test
// time-stamp authority at a time of the caller's choosing, offline. The time
// is the countersignature's signingTime, so no clock has to be turned back.
//   legacy_timestamp SIGNATURE.der TSA.pem TSA.key UNIX_TIME OUT.der
// SIGNATURE.der is what `osslsigncode extract-signature` writes; OUT.der goes
// back with `osslsigncode attach-signature`.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Pkcs7 = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;

struct File {
  explicit File(const char* path, const char* mode) : f(std::fopen(path, mode)) {}
  ~File() {
    if (f != nullptr) std::fclose(f);
  }
  std::FILE* f;
};

int Fail(const std::string& what) {
  std::fprintf(stderr, "legacy_timestamp: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return Fail("Aufruf: legacy_timestamp SIGNATUR.der TSA.pem TSA.key UNIX-ZEIT AUSGABE.der");
  Pkcs7 signature;
  Certificate tsa;
  Key key;
  {
    File in(argv[1], "rb"), certificate(argv[2], "r"), keyFile(argv[3], "r");
    if (in.f == nullptr || certificate.f == nullptr || keyFile.f == nullptr) return Fail("Datei fehlt");
    signature.reset(d2i_PKCS7_fp(in.f, nullptr));
    tsa.reset(PEM_read_X509(certificate.f, nullptr, nullptr, nullptr));
    key.reset(PEM_read_PrivateKey(keyFile.f, nullptr, nullptr, nullptr));
  }
  if (!signature || !PKCS7_type_is_signed(signature.get()) || !tsa || !key) return Fail("Eingabe unlesbar");
  STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(signature.get());
  if (signers == nullptr || sk_PKCS7_SIGNER_INFO_num(signers) != 1) return Fail("nicht genau ein Unterzeichner");
  PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(signers, 0);

  // What a time-stamp authority of the older kind signs: the digest of the
  // signer's encrypted digest, with the time as signingTime.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (!EVP_Digest(signer->enc_digest->data, static_cast<std::size_t>(signer->enc_digest->length), digest, &digestLength,
                  EVP_sha256(), nullptr)) {
    return Fail("Hash fehlgeschlagen");
  }
  PKCS7_SIGNER_INFO* counter = PKCS7_SIGNER_INFO_new();
  ASN1_OCTET_STRING* messageDigest = ASN1_OCTET_STRING_new();
  ASN1_UTCTIME* signingTime = ASN1_UTCTIME_set(nullptr, static_cast<std::time_t>(std::atoll(argv[4])));
  const bool made =
      counter != nullptr && messageDigest != nullptr && signingTime != nullptr &&
      PKCS7_SIGNER_INFO_set(counter, tsa.get(), key.get(), EVP_sha256()) &&
      ASN1_OCTET_STRING_set(messageDigest, digest, static_cast<int>(digestLength)) &&
      PKCS7_add_signed_attribute(counter, NID_pkcs9_contentType, V_ASN1_OBJECT, OBJ_nid2obj(NID_pkcs7_data)) &&
      PKCS7_add_signed_attribute(counter, NID_pkcs9_signingTime, V_ASN1_UTCTIME, signingTime) &&
      PKCS7_add_signed_attribute(counter, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING, messageDigest) &&
      PKCS7_SIGNER_INFO_sign(counter);
  if (!made) {
    PKCS7_SIGNER_INFO_free(counter);
    return Fail("Gegensignatur fehlgeschlagen");
  }

  unsigned char* encoded = nullptr;
  const int encodedLength = i2d_PKCS7_SIGNER_INFO(counter, &encoded);
  PKCS7_SIGNER_INFO_free(counter);
  ASN1_STRING* value = ASN1_STRING_new();
  if (encodedLength <= 0 || value == nullptr) return Fail("Gegensignatur nicht kodierbar");
  ASN1_STRING_set0(value, encoded, encodedLength);
  if (!PKCS7_add_attribute(signer, NID_pkcs9_countersignature, V_ASN1_SEQUENCE, value) ||
      !PKCS7_add_certificate(signature.get(), tsa.get())) {
    return Fail("Gegensignatur nicht eingefügt");
  }
  File out(argv[5], "wb");
  if (out.f == nullptr || !i2d_PKCS7_fp(out.f, signature.get())) return Fail("Ausgabe nicht geschrieben");
  return 0;
}

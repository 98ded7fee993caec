#include "testshop/tls_cert.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace testshop {
namespace {

struct KeyFree { void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); } };
struct CertFree { void operator()(X509* cert) const { X509_free(cert); } };
struct ExtFree { void operator()(X509_EXTENSION* ext) const { X509_EXTENSION_free(ext); } };
struct FileClose { void operator()(std::FILE* file) const { std::fclose(file); } };

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("Testzertifikat: ") + what);
}

void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, ExtFree> ext(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
  Require(ext != nullptr && X509_add_ext(cert, ext.get(), -1) == 1, "Erweiterung");
}

}  // namespace

CertificateFiles WriteSelfSignedCertificate(const std::string& folder) {
  std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
  Require(key != nullptr, "Schl\xC3\xBCssel");
  std::unique_ptr<X509, CertFree> cert(X509_new());
  Require(cert != nullptr, "Zertifikat");
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  Require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "Signatur");

  CertificateFiles files{folder + "/shop-cert.pem", folder + "/shop-key.pem"};
  std::unique_ptr<std::FILE, FileClose> certOut(std::fopen(files.certificateFile.c_str(), "wb"));
  Require(certOut != nullptr && PEM_write_X509(certOut.get(), cert.get()) == 1, "Zertifikatsdatei");
  std::unique_ptr<std::FILE, FileClose> keyOut(std::fopen(files.keyFile.c_str(), "wb"));
  Require(keyOut != nullptr &&
              PEM_write_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "Schl\xC3\xBCsseldatei");
  return files;
}

}  // namespace testshop

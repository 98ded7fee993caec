// A self-signed certificate for the shop's HTTPS in tests.
#pragma once

#include <string>

namespace testshop {

struct CertificateFiles {
  std::string certificateFile;  // PEM
  std::string keyFile;          // PEM, unencrypted
};

// Writes shop-cert.pem and shop-key.pem into the folder: an EC P-256 key and
// a certificate for CN 127.0.0.1 with the alternative names 127.0.0.1 and
// localhost, valid from a day ago for ten years. Throws std::runtime_error.
CertificateFiles WriteSelfSignedCertificate(const std::string& folder);

}  // namespace testshop

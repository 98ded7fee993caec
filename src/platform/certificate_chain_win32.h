// What the signature check holds of crypt32: owners that give back what it
// hands out, and a certificate's chain judged as of a given time.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <memory>

namespace platform {

struct LocalFreeDeleter {
  void operator()(void* p) const { LocalFree(p); }
};
template <typename T>
using Decoded = std::unique_ptr<T, LocalFreeDeleter>;

struct StoreCloser {
  void operator()(HCERTSTORE store) const { CertCloseStore(store, 0); }
};
using Store = std::unique_ptr<void, StoreCloser>;
struct ChainFreer {
  void operator()(const CERT_CHAIN_CONTEXT* chain) const { CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer>;
struct CertificateFreer {
  void operator()(const CERT_CONTEXT* certificate) const { CertFreeCertificateContext(certificate); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateFreer>;
struct MessageCloser {
  void operator()(HCRYPTMSG message) const { CryptMsgClose(message); }
};
using Message = std::unique_ptr<void, MessageCloser>;

// Errors of a chain, then a policy on it. Wine's policies let a chain without
// a known root through, so the flags are read first.
LONG ChainVerdict(const CERT_CHAIN_CONTEXT& chain, LPCSTR policy);
// The certificate's chain for `usage`, built as of `time` with the
// certificates of `extra` at hand; null when none can be built.
Chain ChainAsOf(const CERT_CONTEXT& certificate, FILETIME time, HCERTSTORE extra, LPCSTR usage);
// Whether the certificate's own extended key usage names `usage`.
bool NamesUsage(const CERT_CONTEXT& certificate, LPCSTR usage);

}  // namespace platform

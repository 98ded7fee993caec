#include "platform/certificate_chain_win32.h"

#include <cstring>
#include <vector>

namespace platform {

LONG ChainVerdict(const CERT_CHAIN_CONTEXT& chain, LPCSTR policy) {
  const DWORD errors = chain.TrustStatus.dwErrorStatus;
  if (errors & CERT_TRUST_IS_PARTIAL_CHAIN) return CERT_E_CHAINING;
  if (errors & CERT_TRUST_IS_UNTRUSTED_ROOT) return CERT_E_UNTRUSTEDROOT;
  if (errors & CERT_TRUST_IS_NOT_SIGNATURE_VALID) return TRUST_E_CERT_SIGNATURE;
  if (errors & CERT_TRUST_IS_NOT_TIME_VALID) return CERT_E_EXPIRED;
  if (errors & CERT_TRUST_IS_REVOKED) return CERT_E_REVOKED;
  if (errors & CERT_TRUST_IS_NOT_VALID_FOR_USAGE) return CERT_E_WRONG_USAGE;
  CERT_CHAIN_POLICY_PARA para{};
  para.cbSize = sizeof para;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  if (!CertVerifyCertificateChainPolicy(policy, &chain, &para, &status)) return CERT_E_CHAINING;
  return static_cast<LONG>(status.dwError);
}

Chain ChainAsOf(const CERT_CONTEXT& certificate, FILETIME time, HCERTSTORE extra, LPCSTR usage) {
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  LPSTR usages[] = {const_cast<LPSTR>(usage)};
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  const CERT_CHAIN_CONTEXT* chain = nullptr;
  if (!CertGetCertificateChain(nullptr, &certificate, &time, extra, &para, 0, nullptr, &chain)) return nullptr;
  return Chain(chain);
}

bool NamesUsage(const CERT_CONTEXT& certificate, LPCSTR usage) {
  DWORD size = 0;
  if (!CertGetEnhancedKeyUsage(&certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, nullptr, &size)) return false;
  std::vector<BYTE> buffer(size);
  auto* usages = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
  if (!CertGetEnhancedKeyUsage(&certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, usages, &size)) return false;
  for (DWORD i = 0; i < usages->cUsageIdentifier; ++i) {
    if (std::strcmp(usages->rgpszUsageIdentifier[i], usage) == 0) return true;
  }
  return false;
}

}  // namespace platform

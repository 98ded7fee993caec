// Authenticode as Windows itself judges it: WinVerifyTrust with the generic
// verify action and no user interface; the signer's name is read from the
// signature Windows has just verified, never from the file on its own.
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstdio>

#include "platform/signature.h"
#include "platform/text_win32.h"

namespace platform {
namespace {

std::string Cause(LONG status) {
  switch (static_cast<HRESULT>(status)) {
    case TRUST_E_NOSIGNATURE:
    case TRUST_E_SUBJECT_FORM_UNKNOWN:
    case TRUST_E_PROVIDER_UNKNOWN:
      return "die Datei trägt keine Signatur";
    case TRUST_E_BAD_DIGEST:
    case CRYPT_E_HASH_VALUE:
      return "die Datei wurde nach dem Signieren verändert";
    case TRUST_E_NO_SIGNER_CERT:
    case CRYPT_E_BAD_MSG:
    case CRYPT_E_NO_SIGNER:
    case TRUST_E_CERT_SIGNATURE:
    case NTE_BAD_SIGNATURE:
      return "die Signatur ist beschädigt";
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
    case CERT_E_UNTRUSTEDTESTROOT:
    case TRUST_E_EXPLICIT_DISTRUST:
      return "Windows vertraut dem Zertifikat der Signatur nicht";
    case CERT_E_EXPIRED:
    case CERT_E_VALIDITYPERIODNESTING:
      return "das Zertifikat der Signatur ist abgelaufen";
    case CERT_E_REVOKED:
      return "das Zertifikat der Signatur wurde widerrufen";
    case CERT_E_WRONG_USAGE:
    case CERT_E_PURPOSE:
      return "das Zertifikat ist nicht zum Signieren von Programmen bestimmt";
    default: {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
      return std::string("Windows erkennt die Signatur nicht an, Fehler ") + code;
    }
  }
}

CRYPT_PROVIDER_SGNR* Signer(HANDLE state) {
  CRYPT_PROVIDER_DATA* const provider = WTHelperProvDataFromStateData(state);
  if (provider == nullptr) return nullptr;
  CRYPT_PROVIDER_SGNR* const signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  if (signer == nullptr || signer->csCertChain == 0 || signer->pasCertChain == nullptr ||
      signer->pasCertChain[0].pCert == nullptr) {
    return nullptr;
  }
  return signer;
}

// The chain WinVerifyTrust built, judged once more. Windows has done so
// already; Wine's WinVerifyTrust skips the chain policy and its policy lets a
// chain without a known root through, so both are asked here as well.
LONG ChainVerdict(const CRYPT_PROVIDER_SGNR& signer) {
  const CERT_CHAIN_CONTEXT* const chain = signer.pChainContext;
  if (chain == nullptr) return CERT_E_CHAINING;
  const DWORD errors = chain->TrustStatus.dwErrorStatus;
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
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, chain, &para, &status)) {
    return CERT_E_CHAINING;
  }
  return static_cast<LONG>(status.dwError);
}

std::string SignerName(const CRYPT_PROVIDER_SGNR& signer) {
  const CERT_CONTEXT* const certificate = signer.pasCertChain[0].pCert;
  const DWORD length = CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
  if (length <= 1) return {};
  std::wstring name(length, L'\0');
  CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), length);
  name.resize(length - 1);
  return Narrow(name);
}

}  // namespace

bool CanCheckSignatures() { return true; }

SignatureCheck CheckSignature(const std::string& file) {
  const std::wstring path = Wide(file);
  WINTRUST_FILE_INFO fileInfo{};
  fileInfo.cbStruct = sizeof fileInfo;
  fileInfo.pcwszFilePath = path.c_str();

  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  // Revocation lists would need the network the download just came over.
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &fileInfo;
  data.dwStateAction = WTD_STATEACTION_VERIFY;

  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

  SignatureCheck check;
  check.result = SignatureCheck::Result::Refused;
  CRYPT_PROVIDER_SGNR* const signer = status == ERROR_SUCCESS ? Signer(data.hWVTStateData) : nullptr;
  const LONG chain = signer != nullptr ? ChainVerdict(*signer) : CERT_E_CHAINING;
  if (status != ERROR_SUCCESS) {
    check.cause = Cause(status);
  } else if (chain != ERROR_SUCCESS) {
    check.cause = Cause(chain);
  } else {
    check.result = SignatureCheck::Result::Trusted;
    check.signer = SignerName(*signer);
  }
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return check;
}

}  // namespace platform

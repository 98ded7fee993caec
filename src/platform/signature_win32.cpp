// Authenticode as Windows itself judges it: WinVerifyTrust with the generic
// verify action and no user interface; the signer's name is read from the
// signature Windows has just verified, never from the file on its own.
//
// Microsoft's signer certificates live about a year; its installers stay
// valid long after, because their signatures carry a timestamp from a time
// the certificate was valid (an RFC 3161 token, or in older files the
// Authenticode countersignature). WinVerifyTrust verifies the timestamp,
// names the time-stamp authority as the signer's counter signer and judges
// the chain as of the timestamp: CRYPT_PROVIDER_SGNR.sftVerifyAsOf is
// documented as "the current time, or the time stamp", and it is the time the
// signer's chain is built for (CertGetCertificateChain's pTime, "the time for
// which the chain is to be validated"). A certificate for lifetime signing is
// the exception: its signatures end with it. SignerChainCause judges the
// chain once more as of that same time, so the verdict stays Windows'.
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstdio>
#include <string>

#include "platform/certificate_chain_win32.h"
#include "platform/messages.h"
#include "platform/signature.h"
#include "platform/text.h"
#include "platform/text_win32.h"
#include "platform/timestamp_win32.h"

namespace platform {
namespace {

std::string Cause(LONG status) {
  switch (static_cast<HRESULT>(status)) {
    case TRUST_E_NOSIGNATURE:
    case TRUST_E_SUBJECT_FORM_UNKNOWN:
    case TRUST_E_PROVIDER_UNKNOWN:
      return std::string(messages::kNoSignature);
    case TRUST_E_BAD_DIGEST:
    case CRYPT_E_HASH_VALUE:
      return std::string(messages::kChangedAfterSigning);
    case TRUST_E_NO_SIGNER_CERT:
    case CRYPT_E_BAD_MSG:
    case CRYPT_E_NO_SIGNER:
    case TRUST_E_CERT_SIGNATURE:
    case NTE_BAD_SIGNATURE:
      return std::string(messages::kBrokenSignature);
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
    case CERT_E_UNTRUSTEDTESTROOT:
    case TRUST_E_EXPLICIT_DISTRUST:
      return std::string(messages::kUntrustedRoot);
    case CERT_E_EXPIRED:
    case CERT_E_VALIDITYPERIODNESTING:
      return std::string(messages::kExpired);
    case TRUST_E_TIME_STAMP:
    case TRUST_E_COUNTER_SIGNER:
      return std::string(messages::kTimestampUnchecked);
    case CERT_E_REVOKED:
      return std::string(messages::kRevoked);
    case CERT_E_WRONG_USAGE:
    case CERT_E_PURPOSE:
      return std::string(messages::kWrongUsage);
    default: {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
      return Fill(messages::kOtherRefusal, {code});
    }
  }
}

CRYPT_PROVIDER_SGNR* Signer(CRYPT_PROVIDER_DATA* provider) {
  if (provider == nullptr) return nullptr;
  CRYPT_PROVIDER_SGNR* const signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  if (signer == nullptr || signer->psSigner == nullptr || signer->csCertChain == 0 ||
      signer->pasCertChain == nullptr || signer->pasCertChain[0].pCert == nullptr) {
    return nullptr;
  }
  return signer;
}

// Why the signer's chain fails, judged as of the time Windows judged it: the
// timestamp's where Windows verified one, else one verified here (Wine's
// WinVerifyTrust names no counter signer), else now; empty when it holds.
// Wine's WinVerifyTrust skips the chain policy and builds the chain as of a
// time it has not checked, so the chain is built anew here.
std::string SignerChainCause(const CRYPT_PROVIDER_DATA& provider, const CRYPT_PROVIDER_SGNR& signer) {
  FILETIME asOf{};
  Timestamp timestamp;
  // A certificate for lifetime signing ends its signatures, timestamp or not.
  if (signer.csCounterSigners > 0) {
    timestamp.present = true;
    timestamp.time = signer.sftVerifyAsOf;
  } else if (!NamesUsage(*signer.pasCertChain[0].pCert, szOID_KP_LIFETIME_SIGNING)) {
    timestamp = OwnTimestamp(provider, *signer.psSigner);
  }
  if (timestamp.time) {
    asOf = *timestamp.time;
  } else {
    GetSystemTimeAsFileTime(&asOf);
  }
  Store certificates(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
  for (DWORD i = 0; certificates && i < provider.chStores; ++i) {
    CertAddStoreToCollection(certificates.get(), provider.pahStores[i], 0, 0);
  }
  const Chain chain = ChainAsOf(*signer.pasCertChain[0].pCert, asOf, certificates.get(), szOID_PKIX_KP_CODE_SIGNING);
  const LONG verdict = chain ? ChainVerdict(*chain, CERT_CHAIN_POLICY_AUTHENTICODE) : CERT_E_CHAINING;
  if (verdict == ERROR_SUCCESS) return {};
  if (verdict == CERT_E_EXPIRED && timestamp.time) {
    return std::string(messages::kInvalidAtTimestamp);
  }
  if (verdict == CERT_E_EXPIRED && timestamp.present) {
    return std::string(messages::kExpiredTimestampUnchecked);
  }
  return Cause(verdict);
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
  CRYPT_PROVIDER_DATA* const provider =
      status == ERROR_SUCCESS ? WTHelperProvDataFromStateData(data.hWVTStateData) : nullptr;
  CRYPT_PROVIDER_SGNR* const signer = Signer(provider);
  if (status != ERROR_SUCCESS) {
    check.cause = Cause(status);
  } else if (signer == nullptr) {
    check.cause = Cause(CERT_E_CHAINING);
  } else if (const std::string cause = SignerChainCause(*provider, *signer); !cause.empty()) {
    check.cause = cause;
  } else {
    check.result = SignatureCheck::Result::Trusted;
    check.signer = SignerName(*signer);
  }
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return check;
}

}  // namespace platform

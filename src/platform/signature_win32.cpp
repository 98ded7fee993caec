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
#include <bcrypt.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/signature.h"
#include "platform/text_win32.h"

namespace platform {
namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
using Bytes = std::vector<BYTE>;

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

template <typename T>
Decoded<T> Decode(LPCSTR type, const BYTE* data, DWORD size) {
  void* decoded = nullptr;
  DWORD length = 0;
  if (!CryptDecodeObjectEx(kEncoding, type, data, size, CRYPT_DECODE_ALLOC_FLAG, nullptr, &decoded, &length)) {
    return nullptr;
  }
  return Decoded<T>(static_cast<T*>(decoded));
}
template <typename T>
Decoded<T> Decode(LPCSTR type, const CRYPT_DER_BLOB& blob) {
  return Decode<T>(type, blob.pbData, blob.cbData);
}

std::optional<Bytes> OctetString(const CRYPT_DER_BLOB& blob) {
  const auto octets = Decode<CRYPT_DATA_BLOB>(X509_OCTET_STRING, blob);
  if (!octets) return std::nullopt;
  return Bytes(octets->pbData, octets->pbData + octets->cbData);
}

std::optional<Bytes> MessageParam(HCRYPTMSG message, DWORD type, DWORD index) {
  DWORD size = 0;
  if (!CryptMsgGetParam(message, type, index, nullptr, &size)) return std::nullopt;
  Bytes bytes(size);
  if (!CryptMsgGetParam(message, type, index, bytes.data(), &size)) return std::nullopt;
  bytes.resize(size);
  return bytes;
}

// The certificates a signed message carries, one by one: a single one that
// cannot be read does not hide the others.
Store CertificatesOf(HCRYPTMSG message) {
  Store store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
  DWORD count = 0, size = sizeof count;
  if (!store || !CryptMsgGetParam(message, CMSG_CERT_COUNT_PARAM, 0, &count, &size)) return store;
  for (DWORD i = 0; i < count; ++i) {
    if (const auto encoded = MessageParam(message, CMSG_CERT_PARAM, i)) {
      CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, encoded->data(),
                                       static_cast<DWORD>(encoded->size()), CERT_STORE_ADD_ALWAYS, nullptr);
    }
  }
  return store;
}

// The hash algorithms a signature or timestamp may name, by their CNG names
// (Wine's OID table does not carry them).
LPCWSTR HashName(LPCSTR oid) {
  static const struct {
    LPCSTR oid;
    LPCWSTR name;
  } kHashes[] = {{szOID_OIWSEC_sha1, BCRYPT_SHA1_ALGORITHM},
                 {szOID_NIST_sha256, BCRYPT_SHA256_ALGORITHM},
                 {szOID_NIST_sha384, BCRYPT_SHA384_ALGORITHM},
                 {szOID_NIST_sha512, BCRYPT_SHA512_ALGORITHM}};
  for (const auto& hash : kHashes) {
    if (oid != nullptr && std::strcmp(oid, hash.oid) == 0) return hash.name;
  }
  return nullptr;
}

std::optional<Bytes> Hash(LPCSTR algorithm, const BYTE* data, std::size_t size) {
  const LPCWSTR name = HashName(algorithm);
  Bytes hash(64);
  DWORD length = static_cast<DWORD>(hash.size());
  if (name == nullptr ||
      !CryptHashCertificate2(name, 0, nullptr, data, static_cast<DWORD>(size), hash.data(), &length)) {
    return std::nullopt;
  }
  hash.resize(length);
  return hash;
}

const CRYPT_ATTRIBUTE* Attribute(const CRYPT_ATTRIBUTES& attributes, LPCSTR oid) {
  for (DWORD i = 0; i < attributes.cAttr; ++i) {
    if (std::strcmp(attributes.rgAttr[i].pszObjId, oid) == 0 && attributes.rgAttr[i].cValue == 1) {
      return &attributes.rgAttr[i];
    }
  }
  return nullptr;
}

// A SignerInfo as it stands in the file: its signed attributes as they were
// signed (re-tagged as the SET OF they are hashed as) and its signature.
struct RawSignerInfo {
  Bytes signedAttributes;
  Bytes signature;
};

std::optional<RawSignerInfo> Raw(const Bytes& encoded) {
  const auto parts = Decode<CRYPT_SEQUENCE_OF_ANY>(X509_SEQUENCE_OF_ANY, encoded.data(),
                                                   static_cast<DWORD>(encoded.size()));
  if (!parts) return std::nullopt;
  RawSignerInfo raw;
  for (DWORD i = 0; i < parts->cValue; ++i) {
    const CRYPT_DER_BLOB& part = parts->rgValue[i];
    if (part.cbData == 0) continue;
    if (part.pbData[0] == 0xA0) {  // [0] IMPLICIT SET OF Attribute
      raw.signedAttributes.assign(part.pbData, part.pbData + part.cbData);
      raw.signedAttributes[0] = 0x31;
    } else if (part.pbData[0] == 0x04) {
      const auto signature = OctetString(part);
      if (!signature) return std::nullopt;
      raw.signature = *signature;
    }
  }
  if (raw.signature.empty()) return std::nullopt;
  return raw;
}

bool RsaSignatureValid(const CERT_CONTEXT& certificate, LPCSTR hashAlgorithm, const Bytes& signed_,
                       const Bytes& signature) {
  CERT_PUBLIC_KEY_INFO& key = certificate.pCertInfo->SubjectPublicKeyInfo;
  if (std::strcmp(key.Algorithm.pszObjId, szOID_RSA_RSA) != 0) return false;
  const auto hash = Hash(hashAlgorithm, signed_.data(), signed_.size());
  if (!hash) return false;
  BCRYPT_KEY_HANDLE handle = nullptr;
  if (!CryptImportPublicKeyInfoEx2(X509_ASN_ENCODING, &key, 0, nullptr, &handle)) return false;
  BCRYPT_PKCS1_PADDING_INFO padding{HashName(hashAlgorithm)};
  const NTSTATUS status = BCryptVerifySignature(handle, &padding, const_cast<BYTE*>(hash->data()),
                                                static_cast<ULONG>(hash->size()), const_cast<BYTE*>(signature.data()),
                                                static_cast<ULONG>(signature.size()), BCRYPT_PAD_PKCS1);
  BCryptDestroyKey(handle);
  return status == 0;
}

// The certificate from `certificates` whose key made `encoded`, a SignerInfo,
// over `content`: its signed attributes carry the digest of the content, and
// its signature covers them. Signatures other than RSA are not read here.
struct VerifiedSigner {
  Certificate certificate;
  Decoded<CMSG_CMS_SIGNER_INFO> info;
};
std::optional<VerifiedSigner> VerifySignerInfo(const Bytes& encoded, const Bytes& content, HCERTSTORE certificates) {
  auto info = Decode<CMSG_CMS_SIGNER_INFO>(CMS_SIGNER_INFO, encoded.data(), static_cast<DWORD>(encoded.size()));
  const auto raw = Raw(encoded);
  if (!info || !raw || raw->signedAttributes.empty()) return std::nullopt;
  Certificate certificate(
      CertFindCertificateInStore(certificates, kEncoding, 0, CERT_FIND_CERT_ID, &info->SignerId, nullptr));
  const CRYPT_ATTRIBUTE* digestAttribute = Attribute(info->AuthAttrs, szOID_RSA_messageDigest);
  if (!certificate || digestAttribute == nullptr) return std::nullopt;
  const auto digest = OctetString(digestAttribute->rgValue[0]);
  const auto expected = Hash(info->HashAlgorithm.pszObjId, content.data(), content.size());
  if (!digest || !expected || *digest != *expected) return std::nullopt;
  if (!RsaSignatureValid(*certificate, info->HashAlgorithm.pszObjId, raw->signedAttributes, raw->signature)) {
    return std::nullopt;
  }
  return VerifiedSigner{std::move(certificate), std::move(info)};
}

// Errors of a chain, then a policy on it. Wine's policies let a chain without
// a known root through, so the flags are read here first.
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

// Whether the certificate's own extended key usage names `usage`.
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

// A time-stamp authority counts when its certificate names time stamping (a
// chain allows any use to a certificate that names none) and its chain, as of
// the time it vouches for, ends in a trusted root and allows time stamping.
bool AuthorityTrusted(const CERT_CONTEXT& authority, FILETIME time, HCERTSTORE certificates) {
  if (!NamesUsage(authority, szOID_PKIX_KP_TIMESTAMP_SIGNING)) return false;
  const Chain chain = ChainAsOf(authority, time, certificates, szOID_PKIX_KP_TIMESTAMP_SIGNING);
  return chain && ChainVerdict(*chain, CERT_CHAIN_POLICY_BASE) == ERROR_SUCCESS;
}

// The older timestamp: a countersignature over the signer's signature whose
// signingTime the authority vouches for.
std::optional<FILETIME> CountersignatureTime(const CRYPT_ATTR_BLOB& value, const Bytes& signerSignature,
                                             HCERTSTORE certificates) {
  const Bytes encoded(value.pbData, value.pbData + value.cbData);
  const auto signer = VerifySignerInfo(encoded, signerSignature, certificates);
  if (!signer) return std::nullopt;
  const CRYPT_ATTRIBUTE* attribute = Attribute(signer->info->AuthAttrs, szOID_RSA_signingTime);
  if (attribute == nullptr) return std::nullopt;
  FILETIME time{};
  DWORD size = sizeof time;
  if (!CryptDecodeObjectEx(kEncoding, X509_CHOICE_OF_TIME, attribute->rgValue[0].pbData,
                           attribute->rgValue[0].cbData, 0, nullptr, &time, &size)) {
    return std::nullopt;
  }
  if (!AuthorityTrusted(*signer->certificate, time, certificates)) return std::nullopt;
  return time;
}

// An RFC 3161 token: a signed TSTInfo whose message imprint is the digest of
// the signer's signature and whose genTime the authority vouches for.
std::optional<FILETIME> TokenTime(const CRYPT_ATTR_BLOB& value, const Bytes& signerSignature) {
  Message token(CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr));
  if (!token || !CryptMsgUpdate(token.get(), value.pbData, value.cbData, TRUE)) return std::nullopt;
  const auto type = MessageParam(token.get(), CMSG_INNER_CONTENT_TYPE_PARAM, 0);
  DWORD signers = 0, size = sizeof signers;
  if (!type || std::strcmp(reinterpret_cast<const char*>(type->data()), szOID_TIMESTAMP_TOKEN) != 0 ||
      !CryptMsgGetParam(token.get(), CMSG_SIGNER_COUNT_PARAM, 0, &signers, &size) || signers != 1) {
    return std::nullopt;
  }
  auto content = MessageParam(token.get(), CMSG_CONTENT_PARAM, 0);
  const auto encodedSigner = MessageParam(token.get(), CMSG_ENCODED_SIGNER, 0);
  if (!content || content->empty() || !encodedSigner) return std::nullopt;
  // Wine 8 hands the content over still wrapped in its OCTET STRING.
  if ((*content)[0] == 0x04) {
    content = OctetString({static_cast<DWORD>(content->size()), content->data()});
    if (!content) return std::nullopt;
  }
  const Store certificates = CertificatesOf(token.get());
  const auto signer = VerifySignerInfo(*encodedSigner, *content, certificates.get());
  if (!signer) return std::nullopt;

  // TSTInfo: version, policy, messageImprint, serialNumber, genTime, ...
  const auto info = Decode<CRYPT_SEQUENCE_OF_ANY>(X509_SEQUENCE_OF_ANY, content->data(),
                                                  static_cast<DWORD>(content->size()));
  if (!info || info->cValue < 5) return std::nullopt;
  const auto imprint = Decode<CRYPT_SEQUENCE_OF_ANY>(X509_SEQUENCE_OF_ANY, info->rgValue[2]);
  if (!imprint || imprint->cValue != 2) return std::nullopt;
  // Wine 8 reads no AlgorithmIdentifier, only its parts.
  const auto algorithm = Decode<CRYPT_SEQUENCE_OF_ANY>(X509_SEQUENCE_OF_ANY, imprint->rgValue[0]);
  const auto oid =
      algorithm && algorithm->cValue >= 1 ? Decode<LPSTR>(X509_OBJECT_IDENTIFIER, algorithm->rgValue[0]) : nullptr;
  const auto imprinted = OctetString(imprint->rgValue[1]);
  if (!oid || !imprinted) return std::nullopt;
  const auto expected = Hash(*oid, signerSignature.data(), signerSignature.size());
  if (!expected || *imprinted != *expected) return std::nullopt;
  FILETIME time{};
  size = sizeof time;
  if (!CryptDecodeObjectEx(kEncoding, X509_CHOICE_OF_TIME, info->rgValue[4].pbData, info->rgValue[4].cbData, 0,
                           nullptr, &time, &size)) {
    return std::nullopt;
  }
  if (!AuthorityTrusted(*signer->certificate, time, certificates.get())) return std::nullopt;
  return time;
}

struct Timestamp {
  bool present = false;          // the signature carries one
  std::optional<FILETIME> time;  // and it holds
};

// Wine's WinVerifyTrust verifies no timestamp: it takes the countersignature's
// time unchecked (without one, the file's date), and Wine 8 reads no RFC 3161
// token. So a timestamp Windows has not vouched for counts only when it holds
// here: the authority's signature over what it stamped, that this is the
// signer's signature, and the authority's chain as of the stamped time.
Timestamp OwnTimestamp(const CRYPT_PROVIDER_DATA& provider, const CMSG_SIGNER_INFO& signer) {
  Timestamp timestamp;
  const auto encoded = MessageParam(provider.hMsg, CMSG_ENCODED_SIGNER, 0);
  const auto raw = encoded ? Raw(*encoded) : std::nullopt;
  const Store certificates = CertificatesOf(provider.hMsg);
  for (DWORD i = 0; i < signer.UnauthAttrs.cAttr; ++i) {
    const CRYPT_ATTRIBUTE& attribute = signer.UnauthAttrs.rgAttr[i];
    const bool older = std::strcmp(attribute.pszObjId, szOID_RSA_counterSign) == 0;
    const bool token = std::strcmp(attribute.pszObjId, szOID_RFC3161_counterSign) == 0;
    if (!older && !token) continue;
    timestamp.present = true;
    for (DWORD j = 0; raw && j < attribute.cValue; ++j) {
      timestamp.time = older ? CountersignatureTime(attribute.rgValue[j], raw->signature, certificates.get())
                             : TokenTime(attribute.rgValue[j], raw->signature);
      if (timestamp.time) return timestamp;
    }
  }
  return timestamp;
}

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
    case TRUST_E_TIME_STAMP:
    case TRUST_E_COUNTER_SIGNER:
      return "der Zeitstempel der Signatur lässt sich nicht prüfen";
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
    return "das Zertifikat der Signatur galt zur Zeit ihres Zeitstempels nicht";
  }
  if (verdict == CERT_E_EXPIRED && timestamp.present) {
    return "das Zertifikat der Signatur ist abgelaufen, und ihr Zeitstempel lässt sich nicht prüfen";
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

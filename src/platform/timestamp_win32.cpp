#include "platform/timestamp_win32.h"

#include <bcrypt.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/certificate_chain_win32.h"

namespace platform {
namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
using Bytes = std::vector<BYTE>;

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


}  // namespace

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

}  // namespace platform

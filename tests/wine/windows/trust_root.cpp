// Makes a test's root certificate trusted, or no longer trusted, inside the
// Wine prefix it runs in: the machine's Root store of that prefix only.
//   trust_root add|remove CERT.der
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const std::wstring mode = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  const std::vector<unsigned char> der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (der.empty()) return 2;
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (store == nullptr) return 3;
  bool done = false;
  if (mode == L"add") {
    done = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                            CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
  } else {
    // Wine's Root store does not delete from its registry part: the key goes.
    PCCERT_CONTEXT given = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
    BYTE hash[20];
    DWORD size = sizeof hash;
    if (given != nullptr && CertGetCertificateContextProperty(given, CERT_SHA1_HASH_PROP_ID, hash, &size)) {
      std::wstring key = L"Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";
      for (DWORD i = 0; i < size; ++i) {
        wchar_t hex[3];
        swprintf(hex, 3, L"%02X", hash[i]);
        key += hex;
      }
      const LONG result = RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
      done = result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    }
    if (given != nullptr) CertFreeCertificateContext(given);
  }
  if (!done) std::fprintf(stderr, "Fehler %lu\n", GetLastError());
  CertCloseStore(store, 0);
  return done ? 0 : 1;
}

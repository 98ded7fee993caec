// Asks the Windows build's signature check about a file, as Pavento does,
// and how long it took: "result<TAB>signer<TAB>cause<TAB>milliseconds".
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "platform/signature.h"
#include "platform/text_win32.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const auto start = std::chrono::steady_clock::now();
  const platform::SignatureCheck check = platform::CheckSignature(platform::Narrow(argv[1]));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  const char* result = check.result == platform::SignatureCheck::Result::Trusted   ? "vertraut"
                       : check.result == platform::SignatureCheck::Result::Refused ? "abgelehnt"
                                                                                  : "ungeprueft";
  std::printf("%s\t%s\t%s\t%lld\n", result, check.signer.c_str(), check.cause.c_str(),
              static_cast<long long>(took.count()));
  return 0;
}

// For each file: whether the picture check accepts it and whether the
// picture box can load it, as "name<TAB>check<TAB>box" lines.
#include <fcntl.h>
#include <io.h>
#include <objbase.h>

#include <cstdio>
#include <string>

#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/picture_win32.h"
#include "platform/text_win32.h"

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  for (int i = 1; i < argc; ++i) {
    const std::string path = platform::Narrow(argv[i]);
    const bool check = platform::CanShowPicture(path);
    const bool box = platform::LoadBoxPicture(path, 66, 97, RGB(240, 240, 240)) != nullptr;
    std::printf("%s\t%d\t%d\n", platform::SplitPath(path).name.c_str(), check ? 1 : 0, box ? 1 : 0);
  }
  return 0;
}

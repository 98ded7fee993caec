// Files, read and written only through here. Paths are UTF-8.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool FileExists(const std::string& path);
std::string ReadFileBytes(const std::string& path);  // throws FileError
std::string ReadTextFile(const std::string& path);   // DecodeTextFile of the bytes
// Writes beside the target and renames over it, so a reader sees either the
// old file or the whole new one. Throws FileError.
void WriteFileAtomic(const std::string& path, std::string_view bytes);
void WriteFile(const std::string& path, std::string_view bytes);
bool RemoveFile(const std::string& path);
// Whole seconds since 1970 (UTC) of the file's last change; throws FileError.
long long FileModifiedUnixTime(const std::string& path);
void SetCurrentFolder(const std::string& folder);

}  // namespace platform

// Files, read and written only through here. Paths are UTF-8.
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// A file written piece by piece into a temporary file beside its target and
// given the target's name only by Commit(). Until then the target is left
// alone; destroyed without Commit(), it leaves no temporary file behind.
class PendingFile {
 public:
  explicit PendingFile(std::string target);  // throws FileError
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  void Append(std::string_view bytes);  // throws FileError
  // Writes out and closes the temporary file, which may then be read.
  void Finish();  // throws FileError
  const std::string& temporaryPath() const { return temporary_; }
  void Commit();  // throws FileError
  // False when the temporary file is there and cannot be removed.
  bool Discard();

 private:
  std::string target_;
  std::string temporary_;
  std::ofstream out_;
  bool committed_ = false;
};
bool RemoveFile(const std::string& path);
// Whole seconds since 1970 (UTC) of the file's last change; throws FileError.
long long FileModifiedUnixTime(const std::string& path);
void SetCurrentFolder(const std::string& folder);

// For writers that keep a file open (the journal): the native path.
std::filesystem::path NativePath(const std::string& path);
// Creates the folder and those above it; false when it cannot.
bool MakeFolders(const std::string& folder);
// The names of the regular files in the folder; none when it cannot be read.
std::vector<std::string> FileNamesIn(const std::string& folder);

}  // namespace platform

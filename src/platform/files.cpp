#include "platform/files.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/messages.h"
#include "platform/text.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

fs::path ToPath(const std::string& utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Describe(const std::error_code& error) { return error ? error.message() : std::string(messages::kUnknownError); }

}  // namespace

bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(ToPath(path), error);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(ToPath(path), std::ios::binary);
  if (path.empty() || !in) throw FileError(Fill(messages::kFileUnreadable, {path}));
  std::string bytes;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size > 0) {
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (in.bad() || (size > 0 && in.gcount() != static_cast<std::streamsize>(bytes.size()))) {
    throw FileError(Fill(messages::kFileUnreadable, {path}));
  }
  return bytes;
}

std::string ReadTextFile(const std::string& path) { return DecodeTextFile(ReadFileBytes(path)); }

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(ToPath(path), std::ios::binary | std::ios::trunc);
  if (path.empty() || !out) throw FileError(Fill(messages::kFileNotCreated, {path}));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) throw FileError(Fill(messages::kFileNotWritten, {path}));
}

namespace {

// Beside the target, so that the rename stays on one file system.
std::string TemporaryBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return path + ".~" + std::to_string(stamp % 1000000007) + "-" + std::to_string(counter++);
}

void RenameOver(const std::string& temporary, const std::string& path) {
  std::error_code error;
  fs::rename(ToPath(temporary), ToPath(path), error);
  if (!error) return;
  RemoveFile(temporary);
  // Windows refuses to replace a file that another program holds open.
  if (error == std::errc::permission_denied) {
    throw FileError(Fill(messages::kFileHeld, {path}));
  }
  throw FileError(Fill(messages::kFileNotWrittenBecause, {path, Describe(error)}));
}

}  // namespace

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
  if (path.empty()) throw FileError(Fill(messages::kFileNotCreated, {""}));
  const std::string temporary = TemporaryBeside(path);
  try {
    WriteFile(temporary, bytes);
  } catch (const FileError&) {
    RemoveFile(temporary);
    throw FileError(Fill(messages::kFileNotCreated, {path}));
  }
  RenameOver(temporary, path);
}

PendingFile::PendingFile(std::string target) : target_(std::move(target)) {
  if (target_.empty()) throw FileError(Fill(messages::kFileNotCreated, {""}));
  temporary_ = TemporaryBeside(target_);
  out_.open(ToPath(temporary_), std::ios::binary | std::ios::trunc);
  if (!out_) {
    RemoveFile(temporary_);
    throw FileError(Fill(messages::kFileNotCreated, {target_}));
  }
}

PendingFile::~PendingFile() {
  if (!committed_) Discard();
}

void PendingFile::Append(std::string_view bytes) {
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out_) throw FileError(Fill(messages::kFileNotWritten, {target_}));
}

void PendingFile::Finish() {
  if (!out_.is_open()) return;
  out_.flush();
  const bool written = static_cast<bool>(out_);
  out_.close();
  if (!written || out_.fail()) throw FileError(Fill(messages::kFileNotWritten, {target_}));
}

void PendingFile::Commit() {
  Finish();
  RenameOver(temporary_, target_);
  committed_ = true;
}

bool PendingFile::Discard() {
  if (out_.is_open()) out_.close();
  RemoveFile(temporary_);
  return !FileExists(temporary_);
}

bool RemoveFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::remove(ToPath(path), error);
}

long long FileModifiedUnixTime(const std::string& path) {
  std::error_code error;
  const auto stamp = fs::last_write_time(ToPath(path), error);
  if (error) throw FileError(Fill(messages::kFileNotFound, {path}));
  const auto system = std::chrono::file_clock::to_sys(stamp);
  return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

fs::path NativePath(const std::string& path) { return ToPath(path); }

bool MakeFolders(const std::string& folder) {
  std::error_code error;
  if (folder.empty()) return false;
  fs::create_directories(ToPath(folder), error);
  return fs::is_directory(ToPath(folder), error);
}

std::vector<std::string> FileNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(ToPath(folder), error), end; !error && entry != end; entry.increment(error)) {
    std::error_code kind;
    if (!entry->is_regular_file(kind)) continue;
    const std::u8string name = entry->path().filename().u8string();
    names.emplace_back(reinterpret_cast<const char*>(name.data()), name.size());
  }
  return names;
}

void SetCurrentFolder(const std::string& folder) {
  std::error_code error;
  fs::current_path(ToPath(folder), error);
  if (error) throw FileError(Fill(messages::kFolderNotFound, {folder}));
}

}  // namespace platform

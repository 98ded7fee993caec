#include "testshop/image_info.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <vector>

namespace testshop {
namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}

std::optional<std::pair<int, int>> JpegSize(const std::string& bytes) {
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFail;
  error.manager.output_message = JpegQuiet;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const std::pair<int, int> size{static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
  jpeg_destroy_decompress(&info);
  return size;
}

std::optional<std::pair<int, int>> PngSize(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  const std::pair<int, int> size{static_cast<int>(image.width), static_cast<int>(image.height)};
  png_image_free(&image);
  return size;
}

bool StartsWith(const std::string& bytes, const char* signature, std::size_t size, std::size_t at = 0) {
  return bytes.size() >= at + size && bytes.compare(at, size, signature, size) == 0;
}

}  // namespace

std::optional<ImageInfo> ReadImageInfo(const std::string& bytes) {
  ImageInfo info;
  std::optional<std::pair<int, int>> size;
  if (StartsWith(bytes, "\xFF\xD8\xFF", 3)) {
    info.mimeType = "image/jpeg";
    size = JpegSize(bytes);
    if (!size) return std::nullopt;
  } else if (StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8)) {
    info.mimeType = "image/png";
    size = PngSize(bytes);
    if (!size) return std::nullopt;
  } else if (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6)) {
    info.mimeType = "image/gif";
  } else if (StartsWith(bytes, "BM", 2)) {
    info.mimeType = "image/bmp";
  } else if (StartsWith(bytes, "RIFF", 4) && StartsWith(bytes, "WEBP", 4, 8)) {
    info.mimeType = "image/webp";
  } else if (StartsWith(bytes, "II*\0", 4) || StartsWith(bytes, "MM\0*", 4)) {
    info.mimeType = "image/tiff";
  } else {
    return std::nullopt;
  }
  if (size) {
    info.width = size->first;
    info.height = size->second;
  }
  return info;
}

}  // namespace testshop

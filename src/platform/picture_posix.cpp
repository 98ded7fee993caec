#include "platform/picture.h"
#include "platform/picture_kind.h"

#include <algorithm>
#include <cstdarg>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <tiffio.h>

#include "platform/files.h"
#include "platform/paths.h"

namespace platform {
namespace {

// Larger files are not pictures meant for a 66 x 97 box; reading them whole
// would only cost memory.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;
// Upper bound for what one decoder may allocate for a single image.
constexpr long kMaxDecoderMemory = 256L << 20;
constexpr std::uint64_t kMaxRasterPixels = std::uint64_t{1} << 25;
// A crafted progressive JPEG can hold thousands of tiny scans that each cost
// a pass over the whole image.
constexpr int kMaxJpegScans = 1000;
constexpr std::int64_t kMaxBitmapSide = 65535;

using Kind = PictureKind;

// Little-endian fields; callers check the bounds first.
std::uint16_t U16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t U32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(U16(bytes, at)) | static_cast<std::uint32_t>(U16(bytes, at + 2)) << 16;
}

std::int32_t I32(std::string_view bytes, std::size_t at) { return static_cast<std::int32_t>(U32(bytes, at)); }

bool FitsIn(std::uint64_t offset, std::uint64_t length, std::size_t size) {
  return offset <= size && length <= size - offset;
}

// ---- JPEG ------------------------------------------------------------------

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so the library's pointer is ours too
  std::jmp_buf escape;
};

[[noreturn]] void JpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

void JpegMessage(j_common_ptr info, int level) {
  // The decoder pads missing coded data and only warns; for us a file that
  // ends early, or whose data stops short of the image size, is damaged.
  // Other warnings still leave the whole picture.
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) JpegFail(info);
}

void JpegQuiet(j_common_ptr) {}

void JpegProgress(j_common_ptr info) {
  if (info->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) {
    JpegFail(info);
  }
}

// No C++ objects with destructors live in this frame: the decoder leaves it
// by longjmp on any error.
bool IsJpeg(std::string_view bytes) {
  if (bytes.size() < 4 || bytes.substr(0, 3) != "\xFF\xD8\xFF") return false;
  jpeg_decompress_struct info;
  JpegErrors errors;
  jpeg_progress_mgr progress;
  std::memset(&info, 0, sizeof info);
  std::memset(&progress, 0, sizeof progress);
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFail;
  errors.manager.emit_message = JpegMessage;
  errors.manager.output_message = JpegQuiet;
  progress.progress_monitor = JpegProgress;
  if (setjmp(errors.escape)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxDecoderMemory;
  info.progress = &progress;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // An eighth of the size still walks all of the coded data, so a damaged
  // or cut-off stream is found, at a fraction of the cost.
  info.scale_num = 1;
  info.scale_denom = 8;
  jpeg_start_decompress(&info);
  const auto rowLength = static_cast<JDIMENSION>(info.output_width * static_cast<JDIMENSION>(info.output_components));
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, rowLength, 1);
  while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, row, 1);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// ---- GIF -------------------------------------------------------------------

struct MemoryReader {
  std::string_view bytes;
  std::size_t position = 0;
};

int GifRead(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  if (length <= 0) return 0;
  const std::size_t count = std::min(static_cast<std::size_t>(length), reader->bytes.size() - reader->position);
  std::memcpy(out, reader->bytes.data() + reader->position, count);
  reader->position += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// Decodes every frame line by line instead of slurping the file, so an
// animation does not keep all its frames in memory at once.
bool IsGif(std::string_view bytes) {
  if (bytes.size() < 13 || (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a")) return false;
  MemoryReader reader{bytes};
  int error = 0;
  const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, GifRead, &error));
  if (!gif) return false;
  std::vector<GifPixelType> line;
  int frames = 0;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return false;
    if (type == TERMINATE_RECORD_TYPE) return frames > 0;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return false;
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return false;
      }
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return false;
      const int width = gif->Image.Width;
      const int height = gif->Image.Height;
      if (width <= 0 || height <= 0) return false;
      line.resize(static_cast<std::size_t>(width));
      for (int y = 0; y < height; ++y) {
        if (DGifGetLine(gif.get(), line.data(), width) == GIF_ERROR) return false;
      }
      ++frames;
    } else {
      return false;
    }
  }
}

// ---- TIFF ------------------------------------------------------------------

struct TiffSource {
  std::string_view bytes;
  toff_t position = 0;
  int errors = 0;
};

TiffSource& SourceOf(thandle_t handle) { return *static_cast<TiffSource*>(handle); }

tmsize_t TiffRead(thandle_t handle, void* out, tmsize_t length) {
  TiffSource& source = SourceOf(handle);
  if (length <= 0 || source.position >= source.bytes.size()) return 0;
  const std::size_t count =
      std::min(static_cast<std::size_t>(length), static_cast<std::size_t>(source.bytes.size() - source.position));
  std::memcpy(out, source.bytes.data() + source.position, count);
  source.position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  TiffSource& source = SourceOf(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = source.position;
  else if (whence == SEEK_END) base = source.bytes.size();
  else if (whence != SEEK_SET) return static_cast<toff_t>(-1);
  // A step backwards arrives as a wrapped unsigned offset; the sum wraps back.
  source.position = base + offset;
  return source.position;
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return SourceOf(handle).bytes.size(); }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffError(TIFF*, void* source, const char*, const char*, va_list) {
  ++static_cast<TiffSource*>(source)->errors;
  return 1;  // handled: keeps the library's own printer quiet
}

int TiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Some messages are still sent to the process-wide handlers, which print to
// stderr by default. No other part of the programs uses this library.
void SilenceTiffGlobally() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

struct TiffOptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

bool TiffDataInsideFile(TIFF* tiff, std::size_t fileSize) {
  const std::uint32_t count = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
  if (count == 0) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    int error = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, i, &error);
    const std::uint64_t length = TIFFGetStrileByteCountWithErr(tiff, i, &error);
    if (error != 0 || !FitsIn(offset, length, fileSize)) return false;
  }
  return true;
}

bool DecodeFirstTiffImage(TIFF* tiff) {
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tiff, message)) return false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
      width == 0 || height == 0) {
    return false;
  }
  std::vector<std::uint32_t> raster;
  if (TIFFIsTiled(tiff)) {
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight) ||
        tileWidth == 0 || tileHeight == 0) {
      return false;
    }
    // Too big to decode here; its data lies inside the file, which is
    // what can be checked cheaply.
    if (std::uint64_t{tileWidth} * tileHeight > kMaxRasterPixels) return true;
    raster.resize(std::size_t{tileWidth} * tileHeight);
    // 64-bit steps: a 32-bit one could wrap past the last tile
    for (std::uint64_t y = 0; y < height; y += tileHeight) {
      for (std::uint64_t x = 0; x < width; x += tileWidth) {
        if (!TIFFReadRGBATileExt(tiff, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), raster.data(),
                                 1)) {
          return false;
        }
      }
    }
    return true;
  }
  std::uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  if (rowsPerStrip == 0) return false;
  rowsPerStrip = std::min(rowsPerStrip, height);
  if (std::uint64_t{width} * rowsPerStrip > kMaxRasterPixels) return true;
  raster.resize(std::size_t{width} * rowsPerStrip);
  for (std::uint64_t y = 0; y < height; y += rowsPerStrip) {
    if (!TIFFReadRGBAStripExt(tiff, static_cast<std::uint32_t>(y), raster.data(), 1)) return false;
  }
  return true;
}

bool IsTiff(std::string_view bytes) {
  const std::string_view magic = bytes.substr(0, 4);
  if (magic != std::string_view("II*\0", 4) && magic != std::string_view("MM\0*", 4) &&
      magic != std::string_view("II+\0", 4) && magic != std::string_view("MM\0+", 4)) {
    return false;
  }
  SilenceTiffGlobally();
  TiffSource source{bytes};
  const std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return false;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxDecoderMemory);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffError, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffWarning, &source);
  // "m": read through the callbacks, never map
  const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("picture", "rm", &source, TiffRead, TiffWrite,
                                                                 TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap,
                                                                 options.get()));
  if (!tiff || source.errors != 0) return false;
  return TiffDataInsideFile(tiff.get(), bytes.size()) && DecodeFirstTiffImage(tiff.get()) && source.errors == 0;
}

// ---- BMP and ICO -----------------------------------------------------------

struct DibHeader {
  std::uint32_t size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows stored top-down
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
};

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

// The header of a device-independent bitmap at `at`: the old 12-byte form
// or the 40-byte one and its later extensions.
std::optional<DibHeader> ReadDibHeader(std::string_view bytes, std::size_t at) {
  if (!FitsIn(at, 12, bytes.size())) return std::nullopt;
  DibHeader header;
  header.size = U32(bytes, at);
  std::uint16_t planes = 0;
  if (header.size == 12) {
    header.width = U16(bytes, at + 4);
    header.height = U16(bytes, at + 6);
    planes = U16(bytes, at + 8);
    header.bitCount = U16(bytes, at + 10);
    if (header.bitCount != 1 && header.bitCount != 4 && header.bitCount != 8 && header.bitCount != 24) {
      return std::nullopt;
    }
  } else {
    if (header.size < 40 || header.size > 124 || header.size % 4 != 0 || !FitsIn(at, header.size, bytes.size())) {
      return std::nullopt;
    }
    header.width = I32(bytes, at + 4);
    header.height = I32(bytes, at + 8);
    planes = U16(bytes, at + 12);
    header.bitCount = U16(bytes, at + 14);
    header.compression = U32(bytes, at + 16);
    const std::uint16_t bits = header.bitCount;
    const bool fits = (header.compression == kBiRgb &&
                       (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                      (header.compression == kBiRle8 && bits == 8 && header.height > 0) ||
                      (header.compression == kBiRle4 && bits == 4 && header.height > 0) ||
                      (header.compression == kBiBitfields && (bits == 16 || bits == 32));
    if (!fits) return std::nullopt;
  }
  const std::int64_t rows = header.height < 0 ? -header.height : header.height;
  if (planes != 1 || header.width <= 0 || header.width > kMaxBitmapSide || rows == 0 || rows > kMaxBitmapSide) {
    return std::nullopt;
  }
  return header;
}

bool IsBmp(std::string_view bytes) {
  constexpr std::size_t kFileHeader = 14;
  if (bytes.size() < kFileHeader || bytes.substr(0, 2) != "BM") return false;
  const std::uint32_t pixelOffset = U32(bytes, 10);
  const auto header = ReadDibHeader(bytes, kFileHeader);
  if (!header) return false;
  std::uint64_t firstFree = kFileHeader + std::uint64_t{header->size};
  if (header->size == 40 && header->compression == kBiBitfields) firstFree += 12;  // the three colour masks
  if (pixelOffset < firstFree || pixelOffset >= bytes.size()) return false;
  if (header->compression == kBiRgb || header->compression == kBiBitfields) {
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(header->width) * header->bitCount + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(header->height < 0 ? -header->height : header->height);
    if (!FitsIn(pixelOffset, rowBytes * rows, bytes.size())) return false;
  }
  return true;
}

bool IsIcoImage(std::string_view image) {
  if (image.substr(0, 8) == "\x89PNG\r\n\x1A\n") return true;
  const auto header = ReadDibHeader(image, 0);
  return header && header->size >= 40 && header->height > 0;
}

bool IsIco(std::string_view bytes) {
  if (bytes.size() < 6 || U16(bytes, 0) != 0 || U16(bytes, 2) != 1) return false;
  const std::uint16_t count = U16(bytes, 4);
  const std::size_t directoryEnd = 6 + std::size_t{16} * count;
  if (count == 0 || directoryEnd > bytes.size()) return false;
  for (std::size_t entry = 6; entry < directoryEnd; entry += 16) {
    const std::uint32_t length = U32(bytes, entry + 8);
    const std::uint32_t offset = U32(bytes, entry + 12);
    if (offset < directoryEnd || length == 0 || !FitsIn(offset, length, bytes.size())) return false;
    if (!IsIcoImage(bytes.substr(offset, length))) return false;
  }
  return true;
}

// ---- EMF and WMF -----------------------------------------------------------

constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmrEof = 14;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::size_t kEmfHeaderMinimum = 88;

bool IsEmf(std::string_view bytes) {
  if (bytes.size() < kEmfHeaderMinimum || U32(bytes, 0) != kEmrHeader || U32(bytes, 40) != kEmfSignature) {
    return false;
  }
  const std::uint32_t headerSize = U32(bytes, 4);
  const std::uint32_t total = U32(bytes, 48);
  if (headerSize < kEmfHeaderMinimum || headerSize % 4 != 0 || total < headerSize || total > bytes.size()) {
    return false;
  }
  // The records must chain up to the end-of-file record without leaving
  // the declared size.
  std::size_t at = 0;
  while (at + 8 <= total) {
    const std::uint32_t type = U32(bytes, at);
    const std::uint32_t size = U32(bytes, at + 4);
    if (size < 8 || size % 4 != 0 || size > total - at) return false;
    if (type == kEmrEof) return true;
    at += size;
  }
  return false;
}

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kWmfHeaderSize = 18;

bool IsWmf(std::string_view bytes) {
  std::size_t at = 0;
  if (bytes.size() >= kPlaceableSize && U32(bytes, 0) == kPlaceableKey) {
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2) checksum = static_cast<std::uint16_t>(checksum ^ U16(bytes, i));
    if (checksum != U16(bytes, 20)) return false;
    at = kPlaceableSize;
  }
  if (!FitsIn(at, kWmfHeaderSize, bytes.size())) return false;
  const std::uint16_t type = U16(bytes, at);
  const std::uint16_t headerWords = U16(bytes, at + 2);
  const std::uint16_t version = U16(bytes, at + 4);
  if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300)) return false;
  // Records carry their size in 16-bit words; the last one is META_EOF
  // (function 0).
  at += kWmfHeaderSize;
  while (FitsIn(at, 6, bytes.size())) {
    const std::uint64_t size = std::uint64_t{U32(bytes, at)} * 2;
    const std::uint16_t function = U16(bytes, at + 4);
    if (size < 6 || !FitsIn(at, size, bytes.size())) return false;
    if (function == 0) return true;
    at += static_cast<std::size_t>(size);
  }
  return false;
}

bool ContentIs(Kind kind, std::string_view bytes) {
  switch (kind) {
    case Kind::Jpeg: return IsJpeg(bytes);
    case Kind::Gif: return IsGif(bytes);
    case Kind::Bmp: return IsBmp(bytes);
    case Kind::Ico: return IsIco(bytes);
    case Kind::Emf: return IsEmf(bytes);
    case Kind::Wmf: return IsWmf(bytes);
    case Kind::Tiff: return IsTiff(bytes);
  }
  return false;
}

}  // namespace

bool CanShowPicture(const std::string& path) {
  const auto kind = PictureKindOf(path);
  if (!kind || !FileExists(path)) return false;
  try {
    std::error_code error;
    const auto size = std::filesystem::file_size(
        std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size())), error);
    if (error || size == 0 || size > kMaxFileBytes) return false;
    return ContentIs(*kind, ReadFileBytes(path));
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace platform

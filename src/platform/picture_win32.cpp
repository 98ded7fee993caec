// Whether the picture box can show a file, and the pictures of the Windows
// windows. Raster files go through the system's decoders (WIC), metafiles
// through GDI; nothing here parses a picture format itself.
#include "platform/picture_win32.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/picture_kind.h"
#include "platform/text_win32.h"

namespace platform {
namespace {

// Larger files are not pictures meant for a 66 x 97 box.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

using Kind = PictureKind;

template <class T>
class Com {
 public:
  Com() = default;
  ~Com() { Reset(); }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  T* operator->() const { return pointer_; }
  T* get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  T** Out() {
    Reset();
    return &pointer_;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }

 private:
  void Reset() {
    if (pointer_ != nullptr) pointer_->Release();
    pointer_ = nullptr;
  }
  T* pointer_ = nullptr;
};

// The programs initialise COM at start; this keeps the picture functions
// usable from anywhere else too.
struct ComScope {
  HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ~ComScope() {
    if (SUCCEEDED(result)) CoUninitialize();
  }
};

bool Factory(Com<IWICImagingFactory>& factory) {
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    factory.OutVoid()));
}

GUID ContainerOf(Kind kind) {
  switch (kind) {
    case Kind::Jpeg: return GUID_ContainerFormatJpeg;
    case Kind::Gif: return GUID_ContainerFormatGif;
    case Kind::Bmp: return GUID_ContainerFormatBmp;
    case Kind::Ico: return GUID_ContainerFormatIco;
    default: return GUID_ContainerFormatTiff;
  }
}

// Decodes the source at width x height laid over the background: top-down
// rows of 32-bit BGRX pixels. Empty when the decoder fails anywhere, which
// is also how a damaged file shows.
std::vector<std::uint32_t> DecodeOver(IWICImagingFactory* factory, IWICBitmapSource* source, UINT width, UINT height,
                                      COLORREF background) {
  Com<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
      FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return {};
  }
  Com<IWICBitmapScaler> scaler;
  if (FAILED(factory->CreateBitmapScaler(scaler.Out())) ||
      FAILED(scaler->Initialize(converter.get(), width, height, WICBitmapInterpolationModeFant))) {
    return {};
  }
  std::vector<std::uint32_t> pixels(std::size_t{width} * height);
  if (FAILED(scaler->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size() * 4),
                                reinterpret_cast<BYTE*>(pixels.data())))) {
    return {};
  }
  // Premultiplied: the background shows through by what alpha leaves.
  const std::uint32_t backgroundChannel[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
  for (std::uint32_t& pixel : pixels) {
    const std::uint32_t uncovered = 255 - (pixel >> 24);
    std::uint32_t out = 0;
    for (int channel = 0; channel < 3; ++channel) {
      const std::uint32_t value = (pixel >> (8 * channel)) & 0xFF;
      out |= std::min<std::uint32_t>(255, value + backgroundChannel[channel] * uncovered / 255) << (8 * channel);
    }
    pixel = out;
  }
  return pixels;
}

HBITMAP BitmapOf(const std::vector<std::uint32_t>& pixels, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as WIC hands the rows over
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  std::memcpy(bits, pixels.data(), pixels.size() * sizeof pixels[0]);
  return bitmap;
}

bool OpenRaster(IWICImagingFactory* factory, const std::string& path, Kind kind, Com<IWICBitmapDecoder>& decoder) {
  const std::wstring wide = Wide(path);
  if (FAILED(factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                decoder.Out()))) {
    return false;
  }
  // A PNG named .jpg is not what the name promises.
  GUID container{};
  return SUCCEEDED(decoder->GetContainerFormat(&container)) && container == ContainerOf(kind);
}

// The picture to show, decoded at the given size, or at its own size capped
// to the given one when `capOnly` is set: the first frame, except for an
// icon, whose largest image that decodes looks best stretched over the box.
std::vector<std::uint32_t> DecodePicture(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, Kind kind,
                                         UINT width, UINT height, bool capOnly, COLORREF background) {
  UINT count = 0;
  if (FAILED(decoder->GetFrameCount(&count)) || count == 0) return {};
  std::vector<std::pair<std::uint64_t, UINT>> candidates;  // area, frame
  for (UINT i = 0; i < (kind == Kind::Ico ? count : 1u); ++i) {
    Com<IWICBitmapFrameDecode> frame;
    UINT frameWidth = 0;
    UINT frameHeight = 0;
    if (FAILED(decoder->GetFrame(i, frame.Out())) || FAILED(frame->GetSize(&frameWidth, &frameHeight)) ||
        frameWidth == 0 || frameHeight == 0) {
      continue;
    }
    candidates.emplace_back(std::uint64_t{frameWidth} * frameHeight, i);
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [area, index] : candidates) {
    Com<IWICBitmapFrameDecode> frame;
    UINT frameWidth = 0;
    UINT frameHeight = 0;
    if (FAILED(decoder->GetFrame(index, frame.Out())) || FAILED(frame->GetSize(&frameWidth, &frameHeight))) continue;
    const UINT w = capOnly ? std::min(frameWidth, width) : width;
    const UINT h = capOnly ? std::min(frameHeight, height) : height;
    auto pixels = DecodeOver(factory, frame.get(), w, h, background);
    if (!pixels.empty()) return pixels;
  }
  return {};
}

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;

std::uint16_t U16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// GDI reads an old Windows metafile only as bits; the placeable header in
// front of most .wmf files is not part of them, but tells their size.
HENHMETAFILE OpenWindowsMetafile(const std::string& bytes) {
  std::size_t start = 0;
  METAFILEPICT picture{MM_ANISOTROPIC, 0, 0, nullptr};
  const bool placeable = bytes.size() >= kPlaceableSize &&
                         (U16(bytes, 0) | std::uint32_t{U16(bytes, 2)} << 16) == kPlaceableKey;
  if (placeable) {
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2) checksum = static_cast<std::uint16_t>(checksum ^ U16(bytes, i));
    if (checksum != U16(bytes, 20)) return nullptr;
    const auto left = static_cast<std::int16_t>(U16(bytes, 6));
    const auto top = static_cast<std::int16_t>(U16(bytes, 8));
    const auto right = static_cast<std::int16_t>(U16(bytes, 10));
    const auto bottom = static_cast<std::int16_t>(U16(bytes, 12));
    const int unitsPerInch = U16(bytes, 14) == 0 ? 1440 : U16(bytes, 14);
    picture.xExt = MulDiv(std::abs(right - left), 2540, unitsPerInch);
    picture.yExt = MulDiv(std::abs(bottom - top), 2540, unitsPerInch);
    start = kPlaceableSize;
  }
  if (bytes.size() <= start) return nullptr;
  return SetWinMetaFileBits(static_cast<UINT>(bytes.size() - start),
                            reinterpret_cast<const BYTE*>(bytes.data() + start), nullptr,
                            placeable ? &picture : nullptr);
}

HENHMETAFILE OpenMetafile(const std::string& path, Kind kind) {
  const std::string bytes = ReadFileBytes(path);
  if (kind == Kind::Wmf) return OpenWindowsMetafile(bytes);
  HENHMETAFILE metafile =
      SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
  if (metafile == nullptr) return nullptr;
  ENHMETAHEADER header{};
  if (GetEnhMetaFileHeader(metafile, sizeof header, &header) == 0 || header.nBytes > bytes.size()) {
    DeleteEnhMetaFile(metafile);
    return nullptr;
  }
  return metafile;
}

bool FileIsUsable(const std::string& path) {
  if (!FileExists(path)) return false;
  std::error_code error;
  const auto size = std::filesystem::file_size(
      std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size())), error);
  return !error && size > 0 && size <= kMaxFileBytes;
}

}  // namespace

BoxPicture::~BoxPicture() {
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  if (metafile_ != nullptr) DeleteEnhMetaFile(metafile_);
}

void BoxPicture::Paint(HDC dc, const RECT& box) const {
  if (metafile_ != nullptr) {
    PlayEnhMetaFile(dc, metafile_, &box);
    return;
  }
  HDC source = CreateCompatibleDC(dc);
  const HGDIOBJ old = SelectObject(source, bitmap_);
  BITMAP info{};
  GetObject(bitmap_, sizeof info, &info);
  SetStretchBltMode(dc, HALFTONE);
  StretchBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, source, 0, 0, info.bmWidth,
             info.bmHeight, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

std::unique_ptr<BoxPicture> LoadBoxPicture(const std::string& path, int width, int height, COLORREF background) {
  const auto kind = PictureKindOf(path);
  if (!kind || width <= 0 || height <= 0 || !FileIsUsable(path)) return nullptr;
  try {
    if (*kind == Kind::Emf || *kind == Kind::Wmf) {
      HENHMETAFILE metafile = OpenMetafile(path, *kind);
      return metafile == nullptr ? nullptr : std::make_unique<BoxPicture>(nullptr, metafile);
    }
    ComScope com;
    Com<IWICImagingFactory> factory;
    Com<IWICBitmapDecoder> decoder;
    if (!Factory(factory) || !OpenRaster(factory.get(), path, *kind, decoder)) return nullptr;
    const auto pixels = DecodePicture(factory.get(), decoder.get(), *kind, static_cast<UINT>(width),
                                      static_cast<UINT>(height), false, background);
    if (pixels.empty()) return nullptr;
    HBITMAP bitmap = BitmapOf(pixels, width, height);
    return bitmap == nullptr ? nullptr : std::make_unique<BoxPicture>(bitmap, nullptr);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool CanShowPicture(const std::string& path) {
  const auto kind = PictureKindOf(path);
  if (!kind || !FileIsUsable(path)) return false;
  try {
    if (*kind == Kind::Emf || *kind == Kind::Wmf) {
      HENHMETAFILE metafile = OpenMetafile(path, *kind);
      if (metafile == nullptr) return false;
      DeleteEnhMetaFile(metafile);
      return true;
    }
    ComScope com;
    Com<IWICImagingFactory> factory;
    Com<IWICBitmapDecoder> decoder;
    if (!Factory(factory) || !OpenRaster(factory.get(), path, *kind, decoder)) return false;
    // Scaling down still reads all of the picture's data, so a damaged file
    // shows here, without holding the whole picture in memory.
    return !DecodePicture(factory.get(), decoder.get(), *kind, 64, 64, true, 0).empty();
  } catch (const std::exception&) {
    return false;
  }
}

Animation::~Animation() {
  for (HBITMAP frame : frames) DeleteObject(frame);
}

std::unique_ptr<Animation> LoadAnimationResource(HINSTANCE instance, int resourceId, COLORREF background) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = found == nullptr ? nullptr : LoadResource(instance, found);
  const void* bytes = loaded == nullptr ? nullptr : LockResource(loaded);
  if (bytes == nullptr) return nullptr;
  ComScope com;
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  Com<IWICBitmapDecoder> decoder;
  UINT count = 0;
  if (!Factory(factory) || FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)),
                                          SizeofResource(instance, found))) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.Out())) ||
      FAILED(decoder->GetFrameCount(&count))) {
    return nullptr;
  }
  auto animation = std::make_unique<Animation>();
  for (UINT i = 0; i < count; ++i) {
    Com<IWICBitmapFrameDecode> frame;
    UINT width = 0;
    UINT height = 0;
    if (FAILED(decoder->GetFrame(i, frame.Out())) || FAILED(frame->GetSize(&width, &height))) return nullptr;
    if (i == 0) {
      animation->width = static_cast<int>(width);
      animation->height = static_cast<int>(height);
      Com<IWICMetadataQueryReader> metadata;
      PROPVARIANT delay;
      PropVariantInit(&delay);
      // In hundredths of a second.
      if (SUCCEEDED(frame->GetMetadataQueryReader(metadata.Out())) &&
          SUCCEEDED(metadata->GetMetadataByName(L"/grctlext/Delay", &delay)) && delay.vt == VT_UI2 &&
          delay.uiVal > 1) {
        animation->delayMs = delay.uiVal * 10;
      }
      PropVariantClear(&delay);
    }
    // The frames are drawn whole, so each one is shown as it is.
    const auto pixels = DecodeOver(factory.get(), frame.get(), static_cast<UINT>(animation->width),
                                   static_cast<UINT>(animation->height), background);
    HBITMAP bitmap = pixels.empty() ? nullptr : BitmapOf(pixels, animation->width, animation->height);
    if (bitmap == nullptr) return nullptr;
    animation->frames.push_back(bitmap);
  }
  if (animation->frames.empty()) return nullptr;
  return animation;
}

}  // namespace platform

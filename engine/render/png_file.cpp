#include "engine/render/png_file.h"

#include <SDL_image.h>
#include <libdeflate.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/core/shared_library.h"

namespace engine {

namespace {

// SDL_image, for the PNG files of other kinds and for writing screenshots: opened at its first
// use, so a run that draws only common sprites and saves no screenshot never maps it and the
// dozen image libraries it brings.
struct SdlImage {
  decltype(&IMG_Load) load = nullptr;
  decltype(&IMG_SavePNG_RW) savePng = nullptr;
  std::string failure;
};

const SdlImage& Image() {
  static const SdlImage image = [] {
    static SharedLibrary library("libSDL2_image-2.0.so.0");
    SdlImage bound;
    library.Bind(bound.load, "IMG_Load");
    library.Bind(bound.savePng, "IMG_SavePNG_RW");
    bound.failure = library.failure();
    return bound;
  }();
  return image;
}

uint32_t BigEndian(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The concatenated IDAT data of an 8-bit RGBA, non-interlaced PNG file whose chunks are all whole
// (lengths in bounds, CRCs right, names of letters, the image data in one run, no critical chunk
// but IHDR, PLTE, IDAT and IEND); false for anything else.
bool CommonImageData(const std::vector<unsigned char>& file, uint32_t& width, uint32_t& height,
                     std::vector<unsigned char>& data) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return false;
  size_t at = 8;
  bool header = false, dataEnded = false;
  while (true) {
    if (file.size() - at < 12) return false;
    const unsigned char* chunk = file.data() + at;
    uint32_t length = BigEndian(chunk);
    if (length > file.size() - at - 12) return false;
    const unsigned char* type = chunk + 4;
    const unsigned char* body = chunk + 8;
    if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3])) return false;
    if (libdeflate_crc32(0, type, length + 4) != BigEndian(body + length)) return false;
    auto is = [&](const char* name) { return std::memcmp(type, name, 4) == 0; };
    if (!header) {
      // IHDR: width, height, bit depth 8, colour type 6 (RGBA), compression, filter and
      // interlace methods 0.
      if (!is("IHDR") || length != 13) return false;
      width = BigEndian(body);
      height = BigEndian(body + 4);
      if (width == 0 || height == 0 || width > 16384 || height > 16384) return false;
      if (body[8] != 8 || body[9] != 6 || body[10] != 0 || body[11] != 0 || body[12] != 0) return false;
      header = true;
    } else if (is("IDAT")) {
      if (dataEnded) return false;
      data.insert(data.end(), body, body + length);
    } else if (is("IEND")) {
      return !data.empty();
    } else {
      if (!data.empty()) dataEnded = true;
      bool critical = type[0] >= 'A' && type[0] <= 'Z';
      if (critical && !is("PLTE")) return false;
    }
    at += 12 + static_cast<size_t>(length);
  }
}

unsigned char Paeth(int a, int b, int c) {
  int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<unsigned char>(a);
  return static_cast<unsigned char>(pb <= pc ? b : c);
}

// Undoes the rows' filters in place: `image` holds the inflated rows (each one filter byte, then
// 4 bytes a pixel) and ends up holding the pixels, rows packed from its start. Each row's pixels
// land before its own filtered bytes, and a byte is read before anything is written over it, so
// no second buffer is needed. False for an unknown filter.
bool UnfilterInPlace(unsigned char* image, uint32_t width, uint32_t height) {
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> zeroRow(stride, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const unsigned char* in = image + y * (stride + 1);
    unsigned char filter = *in++;
    unsigned char* out = image + y * stride;
    const unsigned char* up = y ? out - stride : zeroRow.data();
    switch (filter) {
      case 0:
        std::memmove(out, in, stride);
        break;
      case 1:
        for (size_t i = 0; i < stride; ++i) out[i] = static_cast<unsigned char>(in[i] + (i >= 4 ? out[i - 4] : 0));
        break;
      case 2:
        for (size_t i = 0; i < stride; ++i) out[i] = static_cast<unsigned char>(in[i] + up[i]);
        break;
      case 3:
        for (size_t i = 0; i < stride; ++i)
          out[i] = static_cast<unsigned char>(in[i] + (((i >= 4 ? out[i - 4] : 0) + up[i]) >> 1));
        break;
      case 4:
        for (size_t i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(in[i] + Paeth(0, up[i], 0));
        for (size_t i = 4; i < stride; ++i)
          out[i] = static_cast<unsigned char>(in[i] + Paeth(out[i - 4], up[i], up[i - 4]));
        break;
      default:
        return false;
    }
  }
  return true;
}

// An SDL stream that appends whatever is written to a byte buffer.
SDL_RWops* BufferStream(std::vector<unsigned char>& bytes) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  // Borrowed, so the vector must outlive the stream.
  rw->hidden.unknown.data1 = &bytes;
  rw->size = [](SDL_RWops* self) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1)->size());
  };
  rw->seek = [](SDL_RWops* self, Sint64, int) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1)->size());
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
    auto* out = static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1);
    auto* from = static_cast<const unsigned char*>(data);
    out->insert(out->end(), from, from + size * count);
    // SDL expects the number of items, not bytes.
    return count;
  };
  rw->close = [](SDL_RWops* self) -> int {
    SDL_FreeRW(self);
    return 0;
  };
  return rw;
}

}  // namespace

SDL_Surface* DecodeCommonPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint32_t width = 0, height = 0;
  std::vector<unsigned char> data;
  if (!CommonImageData(file, width, height, data)) return nullptr;
  // The whole zlib stream must hold exactly the filtered rows. They are inflated into the buffer
  // that becomes the surface's pixels, which is not zeroed first: the inflater writes every byte
  // or the image is refused.
  const size_t stride = static_cast<size_t>(width) * 4;
  const size_t rawSize = static_cast<size_t>(height) * (stride + 1);
  std::unique_ptr<unsigned char, decltype(&SDL_free)> image(static_cast<unsigned char*>(SDL_malloc(rawSize)), SDL_free);
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  size_t used = 0;
  if (!image || !inflater ||
      libdeflate_zlib_decompress_ex(inflater.get(), data.data(), data.size(), image.get(), rawSize, &used,
                                    nullptr) != LIBDEFLATE_SUCCESS ||
      used != data.size() || !UnfilterInPlace(image.get(), width, height))
    return nullptr;
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(image.get(), static_cast<int>(width),
                                                           static_cast<int>(height), 32, static_cast<int>(stride),
                                                           SDL_PIXELFORMAT_RGBA32);
  if (!pixels) return nullptr;
  // The surface owns the buffer from here: SDL_FreeSurface frees what it did not borrow.
  pixels->flags &= ~SDL_PREALLOC;
  image.release();
  return pixels;
}

SDL_Surface* ReadPngFile(const std::string& path, std::string& problem) {
  if (SDL_Surface* common = DecodeCommonPng(path)) return common;
  const SdlImage& image = Image();
  if (!image.load) {
    problem = image.failure;
    return nullptr;
  }
  SDL_Surface* pixels = nullptr;
  if (SDL_Surface* read = image.load(path.c_str())) {
    pixels = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(read);
  }
  if (!pixels) problem = SDL_GetError();
  return pixels;
}

bool WritePngFile(SDL_Surface* surface, const std::string& path, std::string& problem) {
  const SdlImage& image = Image();
  if (!image.savePng) {
    problem = image.failure;
    return false;
  }
  std::vector<unsigned char> bytes;
  SDL_RWops* stream = BufferStream(bytes);
  if (!stream || image.savePng(surface, stream, 1) != 0 || bytes.empty()) {
    problem = SDL_GetError();
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    problem = std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
  int error = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) problem = std::strerror(error);
  return written;
}

}  // namespace engine

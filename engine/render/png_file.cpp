/*
 * Encodes a surface to PNG in memory, then writes the bytes out with C stdio. The encoder writes
 * through an SDL stream whose callbacks append to a vector local to WritePngFile. The file is
 * opened only after encoding succeeds, so a failed encode leaves an existing file untouched.
 */
#include "engine/render/png_file.h"

#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {

namespace {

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

bool WritePngFile(SDL_Surface* surface, const std::string& path, std::string& problem) {
  std::vector<unsigned char> bytes;
  SDL_RWops* stream = BufferStream(bytes);
  // The final 1 makes SDL_image close the stream, which frees it.
  if (!stream || IMG_SavePNG_RW(surface, stream, 1) != 0 || bytes.empty()) {
    problem = SDL_GetError();
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    problem = std::strerror(errno);
    return false;
  }
  // The flush brings out errors on bytes still held in the stdio buffer.
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
  int error = errno;
  // A close error is reported only if the write went well, so the first failure wins.
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) problem = std::strerror(error);
  return written;
}

}  // namespace engine

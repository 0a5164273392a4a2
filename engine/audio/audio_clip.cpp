#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "engine/audio/audio.h"

namespace engine {

namespace {

uint32_t U32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint64_t U64(const char* p) { return uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32; }

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& message) {
  throw std::runtime_error(file.string() + ": " + message);
}

// Bytes [offset, offset + count) of the file, fewer at its end.
std::vector<char> ReadAt(std::ifstream& in, uint64_t offset, std::size_t count) {
  std::vector<char> bytes(count);
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

// RIFF/WAVE: walk the chunks to "fmt " (byte rate) and "data" (size).
double WavLength(std::ifstream& in, const std::filesystem::path& file, uint64_t fileSize) {
  uint64_t offset = 12;
  uint32_t byteRate = 0;
  while (offset + 8 <= fileSize) {
    std::vector<char> header = ReadAt(in, offset, 8);
    if (header.size() < 8) break;
    uint32_t size = U32(header.data() + 4);
    if (std::memcmp(header.data(), "fmt ", 4) == 0) {
      std::vector<char> fmt = ReadAt(in, offset + 8, 16);
      if (fmt.size() < 16) Fail(file, "truncated WAV format chunk");
      byteRate = U32(fmt.data() + 8);
    } else if (std::memcmp(header.data(), "data", 4) == 0) {
      if (byteRate == 0) Fail(file, "WAV data before a valid format chunk");
      // Writers that stream may leave the size unset; the data then runs to the end of the file.
      uint64_t available = fileSize - (offset + 8);
      return double(std::min<uint64_t>(size, available)) / byteRate;
    }
    offset += 8 + uint64_t(size) + (size & 1);  // chunks are padded to even sizes
  }
  Fail(file, "WAV file without a data chunk");
}

// Ogg Vorbis: the sample rate is in the identification header on the first page, and the last
// page's granule position is the stream's total sample count.
double OggVorbisLength(std::ifstream& in, const std::filesystem::path& file, uint64_t fileSize) {
  std::vector<char> head = ReadAt(in, 0, 512);
  if (head.size() < 27) Fail(file, "truncated Ogg file");
  uint32_t serial = U32(head.data() + 14);
  std::size_t segments = static_cast<unsigned char>(head[26]);
  std::size_t packet = 27 + segments;
  if (head.size() < packet + 16 || std::memcmp(head.data() + packet, "\x01vorbis", 7) != 0)
    Fail(file, "not an Ogg Vorbis stream");
  uint32_t rate = U32(head.data() + packet + 12);
  if (rate == 0) Fail(file, "Vorbis stream with a zero sample rate");

  // An Ogg page is at most 65307 bytes, so the last page starts within the tail read here.
  const uint64_t tailSize = std::min<uint64_t>(fileSize, 65536 + 282);
  std::vector<char> tail = ReadAt(in, fileSize - tailSize, static_cast<std::size_t>(tailSize));
  for (std::size_t i = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; i-- > 0;) {
    if (std::memcmp(tail.data() + i, "OggS", 4) != 0 || tail[i + 4] != 0) continue;
    if (U32(tail.data() + i + 14) != serial) continue;
    uint64_t granule = U64(tail.data() + i + 6);
    if (granule == ~uint64_t(0) || granule == 0) continue;  // a page with no finished packet
    return double(granule) / rate;
  }
  Fail(file, "Ogg stream without a final page");
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file, "cannot be read");
  std::error_code ec;
  uint64_t fileSize = std::filesystem::file_size(file, ec);
  if (ec) Fail(file, "cannot be read");
  std::vector<char> magic = ReadAt(in, 0, 12);
  double seconds = 0;
  if (magic.size() == 12 && std::memcmp(magic.data(), "RIFF", 4) == 0 && std::memcmp(magic.data() + 8, "WAVE", 4) == 0)
    seconds = WavLength(in, file, fileSize);
  else if (magic.size() >= 4 && std::memcmp(magic.data(), "OggS", 4) == 0)
    seconds = OggVorbisLength(in, file, fileSize);
  else
    Fail(file, "neither a WAV nor an Ogg Vorbis file");
  return std::make_shared<AudioClip>(file.stem().string(), file, static_cast<float>(seconds));
}

}  // namespace engine

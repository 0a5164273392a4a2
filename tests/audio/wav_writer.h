/*
 * A WavSpec gives the format and frame count, and WriteWav derives the sizes from it, builds all
 * chunks in memory with the little-endian Put helpers and then writes the file in one go.
 */
#pragma once
// Writes small PCM WAV files for audio tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

struct WavSpec {
  uint32_t rate = 22050;
  uint16_t channels = 1;
  uint16_t bits = 16;
  uint32_t frames = 22050;
  /// Size of an extra "LIST" chunk before the data; odd sizes test the chunk padding.
  uint32_t extraChunk = 0;
};

inline void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
inline void PutU16(std::string& s, uint16_t v) {
  for (int i = 0; i < 2; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

inline void WriteWav(const std::filesystem::path& file, const WavSpec& spec) {
  uint32_t blockAlign = spec.channels * (spec.bits / 8u);
  uint32_t dataSize = spec.frames * blockAlign;
  std::string body = "WAVEfmt ";
  PutU32(body, 16);
  PutU16(body, 1);
  PutU16(body, spec.channels);
  PutU32(body, spec.rate);
  PutU32(body, spec.rate * blockAlign);
  PutU16(body, static_cast<uint16_t>(blockAlign));
  PutU16(body, spec.bits);
  if (spec.extraChunk) {
    body += "LIST";
    PutU32(body, spec.extraChunk);
    // RIFF chunks start at even offsets: a 7-byte chunk gets 8 bytes, while its size field still
    // says 7.
    body.append(spec.extraChunk + (spec.extraChunk & 1), 'x');
  }
  body += "data";
  PutU32(body, dataSize);
  body.append(dataSize, '\0');
  std::string file_bytes = "RIFF";
  // The body starts at the WAVE tag, so its length is what the RIFF size field counts: everything
  // after the first 8 bytes.
  PutU32(file_bytes, static_cast<uint32_t>(body.size()));
  std::ofstream(file, std::ios::binary) << file_bytes << body;
}

}  // namespace testing_support

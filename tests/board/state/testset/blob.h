// Helpers of the save-state tests and the fuzz target: reading and patching a blob in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/archive.h"
#include "board/machine.h"
#include "board/state.h"

using state_bytes = std::vector<std::uint8_t>;

// Offsets in the chunks' bodies. The video chunk stores video_state field by field as the record
// holds it, so a field's offset there is offsetof(video_state, field); the memory chunks store a
// run of the machine record's fields as it holds them, so a field's offset there is its distance
// from the run's first field.
#define BLOB_RUN_OFFSET(first, field) (offsetof(machine, field) - offsetof(machine, first))

inline std::uint32_t blob_le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void blob_set_le32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Little-endian value of `width` bytes at p.
inline std::uint64_t blob_le(const std::uint8_t* p, int width) {
  std::uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Stores the CRC-32 of everything before the trailer into the trailer.
inline void blob_fix_crc(std::uint8_t* data, std::size_t size) {
  if (size >= 4) blob_set_le32(data + size - 4, archive_crc32(0, data, size - 4));
}
inline void blob_fix_crc(state_bytes& b) { blob_fix_crc(b.data(), b.size()); }

// Makes any input of 24 bytes or more pass the header and checksum checks: the magic, version 1,
// the given fingerprint and a correct trailer, so that what follows reaches the chunk visitor.
inline void blob_make_plausible(std::uint8_t* data, std::size_t size, std::uint32_t fingerprint) {
  if (size < 24) return;
  std::memcpy(data, "GRTMCORE", 8);
  blob_set_le32(data + 8, STATE_VERSION);
  blob_set_le32(data + 12, fingerprint);
  blob_fix_crc(data, size);
}

// Offset of the body of the chunk with this tag, walking the chunks from the header; 0 when the
// walk does not find it.
inline std::size_t blob_body(const state_bytes& b, const char* tag) {
  std::size_t at = STATE_HEADER_SIZE;
  while (at + 8 <= b.size()) {
    if (std::memcmp(&b[at], tag, 4) == 0) return at + 8;
    at += 8 + static_cast<std::size_t>(blob_le32(&b[at + 4]));
  }
  return 0;
}

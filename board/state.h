// The ROM fingerprint and the save-state blob: a header naming the format, its version and the
// ROM set, ten tagged chunks holding the machine record field by field, and a CRC-32 over all.
// One visitor both writes and reads the chunks, so the two directions cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>

struct machine;

inline constexpr std::uint32_t STATE_VERSION = 1;
inline constexpr std::size_t STATE_HEADER_SIZE = 20;    // magic, version, fingerprint, code count
inline constexpr std::size_t STATE_BLOB_SIZE = 339415;  // every blob of this machine

// A stream in write mode (1) or read mode (0).
struct state_stream {
  std::int32_t mode;
  std::uint8_t* data;
  std::uint64_t size;      // writing: bytes written; reading: the readable end
  std::uint64_t capacity;  // writing: bytes allocated
  std::uint64_t pos;       // reading: next byte to read
  std::int32_t error;      // 0 ok; 1 out of memory or not enough bytes; 2 the layout does not match
};

enum : std::int32_t { STATE_OK = 0, STATE_SHORT = 1, STATE_LAYOUT = 2 };

// Field operations, little-endian. Once an error is set they do nothing more, except that a
// read then sets the field to 0 (a block to zeros).
void state_u8(state_stream* s, std::uint8_t* field);
void state_u16(state_stream* s, std::uint16_t* field);
void state_u32(state_stream* s, std::uint32_t* field);
void state_u64(state_stream* s, std::uint64_t* field);
void state_block(state_stream* s, void* block, std::size_t size);

// Starts a chunk: writing stores the tag and a length of 0 and returns the length's offset;
// reading checks the tag and returns the stored body length.
std::uint64_t state_chunk(state_stream* s, const char tag[4]);

// Visits the ten chunks over the record, in write or read mode.
void state_visit(state_stream* s, machine* m);

// A new heap block holding the machine's state (the caller frees it), its length in size_out;
// null on failure.
std::uint8_t* state_save(machine* m, std::size_t* size_out);

// Decodes the blob into a new copy of the live record and checks it; null with the reason in
// err (when given) on failure. The live record is never touched.
machine* state_parse(const machine* m, const std::uint8_t* blob, std::size_t length, char* err,
                     std::size_t err_size);

// 1 when the blob is a state this machine can load; otherwise 0 with the reason in err.
int state_check(machine* m, const std::uint8_t* blob, std::size_t length, char* err,
                std::size_t err_size);

// Replaces the machine's state with the blob's and clears the input word; the machine is
// untouched on failure (0 with the reason in err).
int state_load(machine* m, const std::uint8_t* blob, std::size_t length, char* err,
               std::size_t err_size);

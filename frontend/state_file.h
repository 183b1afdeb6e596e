// Save-state containers (FESTATE1) around the adapter's state blob.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

// What a slot's container holds, as the slot pages show it.
struct fe_slot_info {
  std::int32_t exists;  // something is at the slot's path, even a file that cannot be read
  std::int32_t valid;   // it was read and passed every check
  char error[160];      // why it is not valid
  std::int64_t saved_at;
  std::uint32_t frames;
  std::int32_t thumb_width;
  std::int32_t thumb_height;
  SDL_Texture* thumbnail;
};

enum : std::uint32_t {
  FE_STATE_HEADER_SIZE =
      80,                  // magic, version, id, adapter version, fingerprint, time, frames, tw, th
  FE_STATE_OVERHEAD = 88,  // header + blob length + CRC-32
};

// Largest container file read: the biggest thumbnail a container may hold and a state blob of a
// few MB.
constexpr std::uint64_t FE_STATE_FILE_MAX = std::uint64_t{8} << 20;

// Reads a file that should hold a container; null with the reason when it cannot be read ("cannot
// read file", with the system's reason when something is there, "not a regular file", or a file
// too large to be one).
std::uint8_t* fe_state_file_read(const char* path, std::uint64_t* length, char* reason,
                                 std::size_t reason_size);
// A complete container of the running game in a new heap buffer, or null. The caller frees it.
std::uint8_t* fe_state_build(std::uint64_t* length);
// Validates a container; the blob inside it (valid while `data` is) or null with the reason.
const std::uint8_t* fe_state_read(const std::uint8_t* data, std::uint64_t length,
                                  fe_slot_info* slot, std::uint64_t* blob_length, char* msg,
                                  std::size_t msg_size);
// The loaded ROM set's fingerprint (0 when the adapter gives none): containers carry it, and the
// slot folders are named by it.
std::uint32_t fe_state_fingerprint();

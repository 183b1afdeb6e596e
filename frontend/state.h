// Save-state containers (FESTATE1) around the adapter's state blob, and the eleven slots.
#pragma once

#include <cstddef>
#include <cstdint>

struct fe_slot_info;

enum : std::uint32_t {
  FE_STATE_HEADER_SIZE =
      80,                  // magic, version, id, adapter version, fingerprint, time, frames, tw, th
  FE_STATE_OVERHEAD = 88,  // header + blob length + CRC-32
};

// Largest container file read: the biggest thumbnail a container may hold and a state blob of a
// few MB.
constexpr std::uint64_t FE_STATE_FILE_MAX = std::uint64_t{8} << 20;

// Reads a file that should hold a container; null with the reason ("cannot read file", or a
// file too large to be one) when it cannot be read.
std::uint8_t* fe_state_file_read(const char* path, std::uint64_t* length, char* reason,
                                 std::size_t reason_size);
// A complete container of the running game in a new heap buffer, or null. The caller frees it.
std::uint8_t* fe_state_build(std::uint64_t* length);
// Validates a container; the blob inside it (valid while `data` is) or null with the reason.
const std::uint8_t* fe_state_read(const std::uint8_t* data, std::uint64_t length,
                                  fe_slot_info* slot, std::uint64_t* blob_length, char* msg,
                                  std::size_t msg_size);
// The file of a slot (0: the automatic save), creating its folder. False, and an empty path,
// when the path does not fit: it is never used cut.
bool fe_slot_path(int slot, char* out, std::size_t size);
void fe_slots_scan();
// Removes what interrupted saves left in the slot folders of this game (of every ROM set).
void fe_slots_remove_stale_temporaries();
// Saves the running game to a slot (0: the automatic save) and tells the user; 1 when it was
// written, or skipped because another instance holds the data folder. On failure `reason`, when
// given, holds why ("cannot write PATH: REASON").
int fe_state_save_slot(int slot, char* reason = nullptr, std::size_t reason_size = 0);
void fe_slot_delete(int slot);
int fe_state_load_slot(int slot);

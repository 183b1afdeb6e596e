// The ROM fingerprint and the save-state blob of the machine record.
#pragma once

#include <cstddef>
#include <cstdint>

struct machine;

// Chained CRC-32 over the loaded ROM buffers; 0 without a set.
std::uint32_t romset_fingerprint(const machine* m);

// A new heap block holding the machine's state (the caller frees it), its length in size_out;
// null on failure.
std::uint8_t* state_save(machine* m, std::size_t* size_out);

// 1 when the blob is a state this machine can load; otherwise 0 with the reason in err.
int state_check(machine* m, const std::uint8_t* blob, std::size_t length, char* err, std::size_t err_size);

// Replaces the machine's state with the blob's; the machine is untouched on failure (0 with the
// reason in err).
int state_load(machine* m, const std::uint8_t* blob, std::size_t length, char* err, std::size_t err_size);

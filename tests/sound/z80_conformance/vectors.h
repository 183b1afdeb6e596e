// Reading the single-instruction Z80 vectors (gzipped JSON) and running one of them on the flat
// 64 KB memory of the Z80 flat bus.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "sound/z80.h"
#include "sound/z80_bus.h"
#include "tests/sound/z80_flatbus/flat_bus.h"

// The vector folder: GORLUND_CPUTESTS/z80, or ../shared/cputests/z80 from the source tree.
// Empty when neither exists.
std::string z80_vector_folder();

// The opcode files of the folder, sorted by name ("00", "cb 07", "dd cb __ 46", ...).
std::vector<std::string> z80_vector_files(const std::string& folder);

// Reads and parses one gzipped JSON file; an empty array when it cannot be read.
nlohmann::json z80_vector_load(const std::string& path);

// The bytes a file's name stands for, with 0 for the displacement "__".
std::vector<std::uint8_t> z80_vector_opcode(const std::string& file);

// Sets the context and memory from a vector's initial state (ei_delay cleared).
void z80_vector_setup(const nlohmann::json& state, z80_context* z);

// Fields that a comparison leaves out, for the deliberate differences.
enum : unsigned {
  Z80_IGNORE_WZ = 1,
  Z80_IGNORE_F53 = 2,  // bits 5 and 3 of F
  Z80_IGNORE_PC = 4,
};

// Compares the context and memory with a vector's final state and T-state count; returns an
// empty string when they match, else a description of the first differences.
std::string z80_vector_compare(const nlohmann::json& test, const z80_context& z,
                               std::uint64_t cycles, unsigned ignore);

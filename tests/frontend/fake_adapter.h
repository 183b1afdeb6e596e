// A small game adapter for testing the frontend apart from the board: a frame counter as its
// whole state, a 128-byte NVRAM, and switches to make frames or loads fail.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/adapter.h"

struct fake_game {
  int loaded;
  std::uint32_t fingerprint;
  std::uint32_t counter;  // frames run since the last reset: the whole machine state
  std::uint32_t inputs;
  std::uint16_t dips;
  std::uint8_t nvram[128];
  int nvram_dirty;
  int fail_frame;  // the next run_frame fails
  int resets, loads, unloads;
};

extern fake_game fake;
extern const adapter fake_adapter;

void fake_reset_all();
// The game writes to its NVRAM (sets the change flag).
void fake_write_nvram(std::uint8_t index, std::uint8_t value);
// Writes a ROM archive that fake_adapter accepts; `tag` changes its fingerprint.
void fake_write_rom(const std::string& path, const std::string& tag = "v1");

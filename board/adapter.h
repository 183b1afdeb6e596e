// The game adapter: the descriptor of this game (its identity, picture, sound, inputs, DIP
// switches and score readouts) and the entry points through which the frontend drives the board.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/adapter.h"

// Input word bits (1 = pressed). Player p (0-2) occupies bits 8p..8p+7 in the order below.
enum : std::uint32_t {
  ADAPTER_IN_UP = 0x01,
  ADAPTER_IN_DOWN = 0x02,
  ADAPTER_IN_LEFT = 0x04,
  ADAPTER_IN_RIGHT = 0x08,
  ADAPTER_IN_BUTTON1 = 0x10,
  ADAPTER_IN_BUTTON2 = 0x20,
  ADAPTER_IN_BUTTON3 = 0x40,
  ADAPTER_IN_START = 0x80,
  ADAPTER_IN_COIN1 = 1u << 24,
  ADAPTER_IN_COIN2 = 1u << 25,
  ADAPTER_IN_COIN3 = 1u << 26,
  ADAPTER_IN_SERVICE1 = 1u << 27,
  ADAPTER_IN_SERVICE2 = 1u << 28,
  ADAPTER_IN_TEST = 1u << 29,
};

// The one descriptor this program carries.
extern const adapter adapter_gorlund;

// Adapter state outside the machine record.
struct machine;
extern machine* adapter_machine;     // null until the first load_rom allocates it
extern std::uint8_t adapter_loaded;  // 1 while a ROM set is loaded
extern std::uint8_t adapter_dips;    // kept DIP byte, bits 4-7 only, initially 0xE0

// Entry points (the descriptor's function pointers).
int adapter_check_rom(const char* path, char* err, std::size_t err_size);
int adapter_load_rom(const char* path, char* err, std::size_t err_size);
void adapter_unload();
void adapter_reset();
void adapter_set_dips(const std::uint16_t* words);
void adapter_set_inputs(std::uint32_t word);
int adapter_run_frame(std::int16_t* audio, std::int32_t* frames, char* err, std::size_t err_size);
void adapter_render(std::uint32_t* pixels);
std::uint8_t* adapter_save_state(std::size_t* size_out);
int adapter_check_state(const std::uint8_t* blob, std::size_t length, char* err,
                        std::size_t err_size);
int adapter_load_state(const std::uint8_t* blob, std::size_t length, char* err,
                       std::size_t err_size);
std::uint32_t adapter_fingerprint();
std::size_t adapter_nvram_get(std::uint8_t* buffer, std::size_t capacity);
int adapter_nvram_set(const std::uint8_t* data, std::size_t length);
int adapter_nvram_dirty();

// At program exit: releases a loaded set's buffers and the machine record (nothing happens
// when none was ever allocated).
void adapter_release_machine();

// Score gadgets.
bool adapter_score_p1(char* buffer, std::size_t size);
bool adapter_score_p2(char* buffer, std::size_t size);

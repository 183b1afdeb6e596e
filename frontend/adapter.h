// The adapter descriptor: the read-only record through which a game tells the generic frontend
// its identity, picture, sound, inputs, DIP switches and score readouts, and the entry points
// through which the frontend drives it. The frontend knows a game only through this record.
#pragma once

#include <cstddef>
#include <cstdint>

struct adapter_input {
  const char* id;
  const char* label;
  std::int32_t player;        // 1-3, 0 = the cabinet
  std::uint32_t bit;          // one-bit mask in the input word
  std::int32_t key;           // default SDL scancode, -1 none
  std::int32_t alt_key;       // alternate SDL scancode, -1 none
  std::int32_t button;        // SDL game-controller button, -1 none
  std::int32_t pulse_frames;  // > 0: a press sets the bit for exactly this many frames
};

struct adapter_dip_option {
  const char* label;
  std::uint16_t value;  // the bits under the row's mask that select this option
};

enum { ADAPTER_DIP_MAX_OPTIONS = 20 };

struct adapter_dip {
  const char* id;
  const char* label;
  std::int32_t bank;  // index of the DIP word
  std::uint16_t mask;
  std::uint16_t default_value;
  std::int32_t option_count;  // at most ADAPTER_DIP_MAX_OPTIONS
  adapter_dip_option options[ADAPTER_DIP_MAX_OPTIONS];
};

struct adapter_gadget {
  const char* id;
  const char* label;
  // Writes the readout into the caller's buffer and returns true, or returns false when there
  // is nothing to show.
  bool (*format)(char* buffer, std::size_t size);
};

struct adapter {
  const char* id;
  const char* title;
  const char* subtitle;
  const char* about;
  const char* rom_archive;
  std::int32_t width;
  std::int32_t height;
  double aspect;
  double refresh_hz;
  double sample_rate;
  std::int32_t max_audio_frames;
  std::int32_t dsw_count;
  std::int32_t player_count;
  const adapter_input* inputs;
  std::int32_t input_count;
  const adapter_dip* dips;
  std::int32_t dip_count;
  const adapter_gadget* gadgets;
  std::int32_t gadget_count;

  int (*check_rom)(const char* path, char* err, std::size_t err_size);
  int (*load_rom)(const char* path, char* err, std::size_t err_size);
  void (*unload)();
  void (*reset)();
  void (*set_dips)(const std::uint16_t* words);
  void (*set_inputs)(std::uint32_t word);
  int (*run_frame)(std::int16_t* audio, std::int32_t* frames, char* err, std::size_t err_size);
  void (*render16)(std::uint16_t* pixels);  // optional: null when the adapter has none
  void (*render)(std::uint32_t* pixels);
  std::uint8_t* (*save_state)(std::size_t* size_out);  // caller frees the block
  int (*check_state)(const std::uint8_t* blob, std::size_t length, char* err, std::size_t err_size);
  int (*load_state)(const std::uint8_t* blob, std::size_t length, char* err, std::size_t err_size);
  std::uint32_t (*fingerprint)();
  const char* version;
  std::size_t (*nvram_get)(std::uint8_t* buffer, std::size_t capacity);  // 128 or 0
  int (*nvram_set)(const std::uint8_t* data, std::size_t length);
  int (*nvram_dirty)();
  const char* profile_stem;
};

static_assert(sizeof(void*) != 8 || sizeof(adapter) == 280, "descriptor layout");

/*
 * Connects the machine to the frontend through the adapter_gorlund table of entry points, along
 * with its input, DIP and gadget descriptions. A single heap machine, adapter_machine, is
 * allocated on the first load and reused by later loads, while adapter_loaded records whether its
 * ROM buffers currently hold a set. Each entry point checks for a loaded set first and, without
 * one, returns a neutral result: zero, null, a black picture or the NOT_LOADED message. A load
 * must succeed before reset, frames, rendering, states or NVRAM do anything, and
 * adapter_release_machine tears down both the ROMs and the machine.
 */
#include "board/adapter.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "board/machine.h"
#include "board/machine_video.h"
#include "board/romset.h"
#include "board/scheduler.h"
#include "board/state.h"
#include "m68k/dispatch.h"
#include "sound/z80.h"
#include "video/video.h"

// Allocated by the first adapter_load_rom and freed only by adapter_release_machine;
// adapter_unload keeps it allocated.
machine* adapter_machine = nullptr;
// Set only after romset_load succeeds; cleared before any reload, so a failed load leaves no set
// loaded.
std::uint8_t adapter_loaded = 0;
// The stored DIP byte, which survives without a set and is applied at each load and reset. 0xE0 is
// the four defaults of the dips table combined: stereo 0x00, flip off 0x20, common coins 0x40, two
// players 0x80.
std::uint8_t adapter_dips = 0xE0;

namespace {

const char NOT_LOADED[] = "No ROM set is loaded.";

// Error buffers are written only on failure, cut to the caller's size and always terminated.
void fail(char* err, std::size_t err_size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void fail(char* err, std::size_t err_size, const char* format, ...) {
  // A null or empty buffer means the caller wants no message, so nothing is formatted.
  if (!err || err_size == 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(err, err_size, format, args);
  va_end(args);
}

// Both are needed: the flag says the buffers hold a set, the pointer that the machine exists.
bool loaded() { return adapter_loaded && adapter_machine; }

// Whether a ROM set is loaded; says so in err when none is.
bool require_loaded(char* err, std::size_t err_size) {
  if (!loaded()) fail(err, err_size, "%s", NOT_LOADED);
  return loaded();
}

// A score in main RAM: four bytes of two decimal digits each, most significant byte first. A
// nibble above 9 counts with its value.
bool format_score(std::uint32_t ram_offset, const char* format, char* buffer, std::size_t size) {
  if (!loaded() || !buffer || size == 0) return false;
  const std::uint8_t* b = adapter_machine->main_ram + ram_offset;
  unsigned score = 0;
  // The digits are combined as base 100, so bytes 00 12 34 56 give 123456. A byte of 0x1A counts
  // as 1*10+10 = 20.
  for (int k = 0; k < 4; ++k) score = score * 100 + (b[k] >> 4) * 10 + (b[k] & 0x0F);
  std::snprintf(buffer, size, format, score);
  return true;
}

// The masks are distinct single bits, 0x1 through 0x20000000, one bit per row of the word that
// adapter_set_inputs passes on. The service and test rows have player 0.
const adapter_input inputs[] = {
    {"p1_up", "P1 Up", 1, 0x1, 82, 26, 11, 0},
    {"p1_down", "P1 Down", 1, 0x2, 81, 22, 12, 0},
    {"p1_left", "P1 Left", 1, 0x4, 80, 4, 13, 0},
    {"p1_right", "P1 Right", 1, 0x8, 79, 7, 14, 0},
    {"p1_b1", "P1 Attack (Button 1)", 1, 0x10, 29, 13, 0, 0},
    {"p1_b2", "P1 Jump (Button 2)", 1, 0x20, 27, 14, 1, 0},
    {"p1_b3", "P1 Special (Button 3)", 1, 0x40, 6, 15, 2, 0},
    {"p1_start", "P1 Start", 1, 0x80, 40, 30, 6, 0},
    {"p2_up", "P2 Up", 2, 0x100, 12, -1, 11, 0},
    {"p2_down", "P2 Down", 2, 0x200, 54, -1, 12, 0},
    {"p2_left", "P2 Left", 2, 0x400, 24, -1, 13, 0},
    {"p2_right", "P2 Right", 2, 0x800, 18, -1, 14, 0},
    {"p2_b1", "P2 Attack (Button 1)", 2, 0x1000, 89, -1, 0, 0},
    {"p2_b2", "P2 Jump (Button 2)", 2, 0x2000, 90, -1, 1, 0},
    {"p2_b3", "P2 Special (Button 3)", 2, 0x4000, 91, -1, 2, 0},
    {"p2_start", "P2 Start", 2, 0x8000, 31, -1, 6, 0},
    {"p3_up", "P3 Up", 3, 0x10000, 96, -1, 11, 0},
    {"p3_down", "P3 Down", 3, 0x20000, 93, -1, 12, 0},
    {"p3_left", "P3 Left", 3, 0x40000, 92, -1, 13, 0},
    {"p3_right", "P3 Right", 3, 0x80000, 94, -1, 14, 0},
    {"p3_b1", "P3 Attack (Button 1)", 3, 0x100000, 95, -1, 0, 0},
    {"p3_b2", "P3 Jump (Button 2)", 3, 0x200000, 97, -1, 1, 0},
    {"p3_b3", "P3 Special (Button 3)", 3, 0x400000, 98, -1, 2, 0},
    {"p3_start", "P3 Start", 3, 0x800000, 32, -1, 6, 0},
    {"coin1", "Coin 1", 1, 0x1000000, 34, -1, 4, 5},
    {"coin2", "Coin 2", 2, 0x2000000, 35, -1, 4, 5},
    {"coin3", "Coin 3", 3, 0x4000000, 36, -1, 4, 5},
    {"service1", "Service Coin 1", 0, 0x8000000, 38, -1, -1, 0},
    {"service2", "Service Coin 2", 0, 0x10000000, 39, -1, -1, 0},
    {"test", "Test / Service Mode", 0, 0x20000000, 59, -1, -1, 0},
};

// Every mask lies within 0xF0, the bits adapter_set_inputs' sibling adapter_set_dips keeps from
// the frontend's word.
const adapter_dip dips[] = {
    {"sound_output", "Sound Output", 0, 0x10, 0x00, 2, {{"Stereo", 0x00}, {"Mono", 0x10}}},
    {"flip_screen",
     "Flip Screen",
     0,
     0x20,
     0x20,
     2,
     {{"Off", 0x20}, {"On (not drawn flipped yet)", 0x00}}},
    {"coin_mech", "Coin Mechanism", 0, 0x40, 0x40, 2, {{"Common", 0x40}, {"Independent", 0x00}}},
    {"players", "Number of Players", 0, 0x80, 0x80, 2, {{"2", 0x80}, {"3", 0x00}}},
};

const adapter_gadget gadgets[] = {
    {"score_p1", "Score (Player 1)", adapter_score_p1},
    {"score_p2", "Score (Player 2)", adapter_score_p2},
};

const char about_text[] =
    "Gorlund  (Drovak 1993, DV402 hardware)\n"
    "Native port 0.1.0: the 68000 game program and the Z80 sound program are translated ahead of\n"
    "time into native code, and the board (the Tessel tilemap chip, the Sprigg sprite chip, the\n"
    "Priorel and Blendel mixers, two Sonette sound chips and the ER5911 EEPROM) is reimplemented\n"
    "natively. No emulator core and no instruction interpreter is included.\n"
    "\n"
    "You must supply your own 'gorlundz' ROM set (revision ver ZK4, 12 files); no game data is "
    "distributed.\n"
    "Thanks to the public documentation of the hardware's behaviour; programs translated by this "
    "project's own translators.\n"
    "Inter font (SIL Open Font License 1.1); SDL2 (zlib licence); libzip (BSD 3-clause) and zlib "
    "(zlib licence).\n"
    "This program's own code is under the MIT licence; see the licenses folder.";

}  // namespace

// dsw_count is 1 because adapter_set_dips reads only words[0].
const adapter adapter_gorlund = {
    .id = "gorlundz",
    .title = "Gorlund",
    .subtitle = "native port",
    .about = about_text,
    .rom_archive = "gorlundz.zip",
    .width = VIDEO_WIDTH,
    .height = VIDEO_HEIGHT,
    .aspect = 4.0 / 3.0,
    .refresh_hz = MACHINE_FRAME_RATE,
    .sample_rate = MACHINE_AUDIO_RATE,
    .max_audio_frames = MACHINE_MAX_AUDIO_FRAMES,
    .dsw_count = 1,
    .player_count = 3,
    .inputs = inputs,
    .input_count = static_cast<std::int32_t>(std::size(inputs)),
    .dips = dips,
    .dip_count = static_cast<std::int32_t>(std::size(dips)),
    .gadgets = gadgets,
    .gadget_count = static_cast<std::int32_t>(std::size(gadgets)),
    .check_rom = adapter_check_rom,
    .load_rom = adapter_load_rom,
    .unload = adapter_unload,
    .reset = adapter_reset,
    .set_dips = adapter_set_dips,
    .set_inputs = adapter_set_inputs,
    .run_frame = adapter_run_frame,
    .render16 = nullptr,  // the picture comes in 32 bits only
    .render = adapter_render,
    .save_state = adapter_save_state,
    .check_state = adapter_check_state,
    .load_state = adapter_load_state,
    .fingerprint = adapter_fingerprint,
    .version = "0.1.0",
    .nvram_get = adapter_nvram_get,
    .nvram_set = adapter_nvram_set,
    .nvram_dirty = adapter_nvram_dirty,
    .profile_stem = "gorlundz",
};

int adapter_check_rom(const char* path, char* err, std::size_t err_size) {
  // The check writes its message only on failure, cut to the caller's own buffer.
  char none[1];
  // A null or empty buffer is swapped for a one-byte local one, so romset_check_archive always has
  // somewhere to write, but no message reaches the caller.
  if (!err || err_size == 0) {
    err = none;
    err_size = sizeof none;
  }
  return romset_check_archive(path, err, err_size);
}

int adapter_load_rom(const char* path, char* err, std::size_t err_size) {
  // The translated program's index, built once for the process: no set can run without it.
  if (!m68k_dispatch_build(err, err_size)) return 0;
  // calloc gives a zeroed machine, and it is allocated only once; later loads reuse it.
  if (!adapter_machine) {
    adapter_machine = static_cast<machine*>(std::calloc(1, sizeof(machine)));
    if (!adapter_machine) {
      fail(err, err_size, "out of memory");
      return 0;
    }
  }
  // The previous set's ROMs are freed and the flag is cleared before the new load, so a failure
  // below leaves nothing loaded rather than a stale set.
  if (adapter_loaded) {
    machine_free_roms(adapter_machine);
    adapter_loaded = 0;
  }
  if (!romset_load(adapter_machine, path)) {
    fail(err, err_size, "%s", adapter_machine->error_text);
    return 0;
  }
  // Run only after a successful load; the stored DIP byte is then applied to the new set.
  z80_dispatch_build();
  machine_set_dips(adapter_machine, adapter_dips);
  adapter_loaded = 1;
  return 1;
}

void adapter_unload() {
  // Frees only the ROM buffers; the machine stays allocated for the next load.
  if (adapter_loaded && adapter_machine) machine_free_roms(adapter_machine);
  adapter_loaded = 0;
}

void adapter_reset() {
  if (!loaded()) return;
  // The stored DIP byte is applied again after machine_reset, as at load, so the machine always
  // carries adapter_dips.
  machine_reset(adapter_machine);
  machine_set_dips(adapter_machine, adapter_dips);
}

void adapter_set_dips(const std::uint16_t* words) {
  if (!words) return;
  // Only the first word's upper four bits are kept: 0x00F5 becomes 0xF0. Without a set the byte
  // waits for the next load.
  adapter_dips = static_cast<std::uint8_t>(words[0] & 0xF0);
  if (loaded()) machine_set_dips(adapter_machine, adapter_dips);
}

void adapter_set_inputs(std::uint32_t word) {
  // Checks only that the machine exists, not that a set is loaded.
  if (adapter_machine) machine_set_inputs(adapter_machine, word);
}

int adapter_run_frame(std::int16_t* audio, std::int32_t* frames, char* err, std::size_t err_size) {
  // Cleared first so that every failure path reports no audio frames.
  if (frames) *frames = 0;
  // Returns 1 on failure and 0 on success, the reverse of adapter_load_rom.
  if (!require_loaded(err, err_size)) return 1;
  switch (machine_run_frame(adapter_machine, 0, audio, frames)) {
    case MACHINE_FRAME_OK: return 0;
    case MACHINE_FRAME_M68K_MISS:
      fail(err, err_size,
           "The 68000 program reached address %06X, which has no translated code in this build.",
           static_cast<unsigned>(m68k_missing_pc()));
      return 1;
    // Any result other than OK or a 68000 miss is reported as a Z80 miss.
    default:
      fail(
          err, err_size,
          "The Z80 sound program reached address %04X, which has no translated code in this build.",
          static_cast<unsigned>(z80_missing_pc() & 0xFFFF));
      return 1;
  }
}

void adapter_render(std::uint32_t* pixels) {
  if (!pixels) return;
  if (!loaded()) {
    // Without a set the frontend gets a black picture of the full video size.
    std::memset(pixels, 0, sizeof(std::uint32_t) * VIDEO_WIDTH * VIDEO_HEIGHT);
    return;
  }
  video_render(adapter_machine, pixels);
}

std::uint8_t* adapter_save_state(std::size_t* size_out) {
  // Without a set the size is reported as zero along with the null blob.
  if (!loaded()) {
    if (size_out) *size_out = 0;
    return nullptr;
  }
  return state_save(adapter_machine, size_out);
}

int adapter_check_state(const std::uint8_t* blob, std::size_t length, char* err,
                        std::size_t err_size) {
  // The && short-circuits, so state_check never runs without a set, and require_loaded has already
  // written the message.
  return require_loaded(err, err_size) && state_check(adapter_machine, blob, length, err, err_size);
}

int adapter_load_state(const std::uint8_t* blob, std::size_t length, char* err,
                       std::size_t err_size) {
  return require_loaded(err, err_size) && state_load(adapter_machine, blob, length, err, err_size);
}

// Zero stands for no set.
std::uint32_t adapter_fingerprint() { return loaded() ? romset_fingerprint(adapter_machine) : 0; }

std::size_t adapter_nvram_get(std::uint8_t* buffer, std::size_t capacity) {
  // The capacity must hold the whole EEPROM, and exactly EEPROM_SIZE bytes are copied. Clearing
  // dirty means that a read counts as the save.
  if (!loaded() || !buffer || capacity < EEPROM_SIZE) return 0;
  std::memcpy(buffer, adapter_machine->eeprom.data, EEPROM_SIZE);
  adapter_machine->eeprom.dirty = 0;
  return EEPROM_SIZE;
}

int adapter_nvram_set(const std::uint8_t* data, std::size_t length) {
  // Only an image of exactly EEPROM_SIZE bytes is accepted; writing it clears dirty, since the
  // data now matches what the frontend holds.
  if (!loaded() || !data || length != EEPROM_SIZE) return 0;
  std::memcpy(adapter_machine->eeprom.data, data, EEPROM_SIZE);
  adapter_machine->eeprom.dirty = 0;
  return 1;
}

int adapter_nvram_dirty() { return loaded() && adapter_machine->eeprom.dirty ? 1 : 0; }

// Full teardown: unlike adapter_unload it frees the machine too, so the next load allocates a
// fresh zeroed one.
void adapter_release_machine() {
  if (adapter_loaded && adapter_machine) machine_free_roms(adapter_machine);
  adapter_loaded = 0;
  std::free(adapter_machine);
  adapter_machine = nullptr;
}

bool adapter_score_p1(char* buffer, std::size_t size) {
  // Player 1's score starts at main RAM offset 0x0810 and player 2's at 0x0890, each printed eight
  // digits wide after the label.
  return format_score(0x0810, "1P %8u", buffer, size);
}

bool adapter_score_p2(char* buffer, std::size_t size) {
  return format_score(0x0890, "2P %8u", buffer, size);
}

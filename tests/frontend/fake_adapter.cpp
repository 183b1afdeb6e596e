/*
 * A fake game adapter for testing the frontend: the functions in the fake_adapter table keep all
 * their state in the global `fake`, which tests read and set directly. A ROM is accepted only if
 * it starts with "FAKEROM". Loading records a CRC-32 of the whole file as the fingerprint, zeroes
 * the counter and fills the NVRAM with a known pattern. Each good run_frame adds one to the
 * counter, and the audio, picture, saved state and score all derive from it, so equal counters
 * give equal output. fake_reset_all zeroes every field, the load, reset and unload counts
 * included.
 */
#include "tests/frontend/fake_adapter.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

fake_game fake;

namespace {

const char rom_magic[] = "FAKEROM";
const char state_magic[4] = {'F', 'K', 'S', 'T'};
constexpr std::size_t STATE_SIZE = 16;

bool read_rom(const char* path, std::uint32_t* fingerprint, char* err, std::size_t err_size) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A read error other than end of file empties the data, so the magic check below rejects it, as
  // it does an empty or missing file.
  if (!in.good() && !in.eof()) data.clear();
  if (data.compare(0, 7, rom_magic) != 0) {
    std::snprintf(err, err_size, "%s is not a fake ROM set.", path);
    return false;
  }
  *fingerprint = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  return true;
}

int check_rom(const char* path, char* err, std::size_t err_size) {
  std::uint32_t fp;
  return read_rom(path, &fp, err, err_size) ? 1 : 0;
}

int load_rom(const char* path, char* err, std::size_t err_size) {
  // Cleared first so that a failed load leaves the adapter unloaded.
  fake.loaded = 0;
  std::uint32_t fp;
  if (!read_rom(path, &fp, err, err_size)) return 0;
  ++fake.loads;
  fake.loaded = 1;
  fake.fingerprint = fp;
  fake.counter = 0;
  // A known pattern: byte 5, for example, is 0xA0 ^ 5 = 0xA5.
  for (int i = 0; i < 128; ++i) fake.nvram[i] = static_cast<std::uint8_t>(0xA0 ^ i);
  fake.nvram_dirty = 0;
  return 1;
}

void unload() {
  // Counted only when something was loaded, so a second unload adds nothing.
  if (fake.loaded) ++fake.unloads;
  fake.loaded = 0;
}

void reset() {
  ++fake.resets;
  fake.counter = 0;
}

void set_dips(const std::uint16_t* words) { fake.dips = words[0]; }
void set_inputs(std::uint32_t word) { fake.inputs = word; }

int run_frame(std::int16_t* audio, std::int32_t* frames, char* err, std::size_t err_size) {
  // The failure is one-shot: the switch is cleared and the counter is not advanced, so the next
  // frame runs normally.
  if (fake.fail_frame) {
    fake.fail_frame = 0;
    std::snprintf(err, err_size, "The fake program reached address %06X.", 0x123456);
    // The details go to the error stream, as the board's report does.
    std::fprintf(stderr,
                 "fake: no code at 123456\nlast PCs: 000100 000102\nregisters: D0=00000001\n");
    return 1;
  }
  ++fake.counter;
  *frames = 800;
  // 800 stereo frames are 1600 samples, so the caller's buffer must hold at least that many;
  // sample i is counter + i, cut to 16 bits.
  for (int i = 0; i < 800 * 2; ++i) audio[i] = static_cast<std::int16_t>(fake.counter + i);
  return 0;
}

void render(std::uint32_t* pixels) {
  // 64 by 48 pixels; with counter 1, pixel 0 is 0x010203.
  for (int i = 0; i < 64 * 48; ++i)
    pixels[i] = (fake.counter * 0x010203u + static_cast<std::uint32_t>(i)) & 0xFFFFFF;
}

std::uint8_t* save_state(std::size_t* size_out) {
  // Layout: magic, counter at byte 4, fingerprint at byte 8, and four zero bytes from calloc. The
  // caller owns the blob.
  auto* blob = static_cast<std::uint8_t*>(std::calloc(1, STATE_SIZE));
  std::memcpy(blob, state_magic, 4);
  std::memcpy(blob + 4, &fake.counter, 4);
  std::memcpy(blob + 8, &fake.fingerprint, 4);
  *size_out = STATE_SIZE;
  return blob;
}

int check_state(const std::uint8_t* blob, std::size_t length, char* err, std::size_t err_size) {
  if (length != STATE_SIZE || std::memcmp(blob, state_magic, 4) != 0) {
    std::snprintf(err, err_size, "not a fake state");
    return 0;
  }
  return 1;
}

// Only the counter is restored; the stored fingerprint is not compared with the loaded ROM's.
int load_state(const std::uint8_t* blob, std::size_t length, char* err, std::size_t err_size) {
  if (!check_state(blob, length, err, err_size)) return 0;
  std::memcpy(&fake.counter, blob + 4, 4);
  return 1;
}

std::uint32_t fingerprint() { return fake.loaded ? fake.fingerprint : 0; }

std::size_t nvram_get(std::uint8_t* buffer, std::size_t capacity) {
  if (capacity < 128 || !fake.loaded) return 0;
  std::memcpy(buffer, fake.nvram, 128);
  // Reading the NVRAM clears the change flag.
  fake.nvram_dirty = 0;
  return 128;
}

int nvram_set(const std::uint8_t* data, std::size_t length) {
  if (length != 128 || !fake.loaded) return 0;
  std::memcpy(fake.nvram, data, 128);
  fake.nvram_dirty = 0;
  return 1;
}

int nvram_dirty() { return fake.loaded && fake.nvram_dirty; }

bool score(char* buffer, std::size_t size) {
  if (!fake.loaded) return false;
  std::snprintf(buffer, size, "SC %u", fake.counter);
  return true;
}

const adapter_input inputs[] = {
    {"p1_up", "P1 Up", 1, 0x1, 82, 26, 11, 0},
    {"p1_b1", "P1 Attack (Button 1)", 1, 0x10, 29, -1, 0, 0},
    {"coin1", "Coin 1", 1, 0x1000000, 34, -1, 4, 5},
    {"test", "Test / Service Mode", 0, 0x20000000, 59, -1, -1, 0},
};

const adapter_dip dips[] = {
    {"sound_output", "Sound Output", 0, 0x10, 0x00, 2, {{"Stereo", 0x00}, {"Mono", 0x10}}},
    {"players", "Number of Players", 0, 0x80, 0x80, 2, {{"2", 0x80}, {"3", 0x00}}},
};

const adapter_gadget gadgets[] = {{"score", "Score", score}};

}  // namespace

// The counts 4, 2 and 1 are the lengths of inputs, dips and gadgets.
const adapter fake_adapter = {
    "fakegame",
    "Fake Game",
    "test adapter",
    "A fake game.",
    "fakegame.zip",
    64,
    48,
    4.0 / 3.0,
    60.0,
    48000.0,
    800,
    1,
    2,
    inputs,
    4,
    dips,
    2,
    gadgets,
    1,
    check_rom,
    load_rom,
    unload,
    reset,
    set_dips,
    set_inputs,
    run_frame,
    nullptr,
    render,
    save_state,
    check_state,
    load_state,
    fingerprint,
    "9.9.9",
    nvram_get,
    nvram_set,
    nvram_dirty,
    "fakegame",
};

void fake_reset_all() { std::memset(&fake, 0, sizeof fake); }

void fake_write_nvram(std::uint8_t index, std::uint8_t value) {
  // The mask keeps any index in range: index 200 writes byte 72.
  fake.nvram[index & 127] = value;
  fake.nvram_dirty = 1;
}

void fake_write_rom(const std::string& path, const std::string& tag) {
  std::ofstream out(path, std::ios::binary);
  // The magic goes out without its NUL, then the tag.
  out << rom_magic << tag;
}

// Sound ROM map of the board test set: where the generated samples lie, so that the sound
// program and the tests can play them. Addresses are sound ROM offsets (gz_pcm0 then gz_pcm1).
//
// Each `start` is the value for a channel's start-address registers: the chip fetches the unit
// after it first, so the byte or word at `start` itself is never played forwards. `loop` is the
// loop address of the looping samples, `end` the address of the end marker (for reverse play,
// start there).
#pragma once

#include <cstdint>

// 8-bit: 0x40 for 256 bytes, then a marker (stops). Plays 0x40 x 64 = 4096 at unit gain.
inline constexpr std::uint32_t TESTROM_SND_CONST8 = 0x000100;
inline constexpr std::uint32_t TESTROM_SND_CONST8_VALUE = 0x40;
inline constexpr std::uint32_t TESTROM_SND_CONST8_LENGTH = 256;
inline constexpr std::uint32_t TESTROM_SND_CONST8_END = TESTROM_SND_CONST8 + 1 + 256;

// 8-bit ramp between markers: 0x81, 0x82, ..., 0xFF, 0x00, ..., 0x7F (-127 to 127), stops.
inline constexpr std::uint32_t TESTROM_SND_RAMP8 = 0x000400;      // marker
inline constexpr std::uint32_t TESTROM_SND_RAMP8_END = 0x000500;  // marker

// 8-bit loop: 0x08, 0x10, ..., 0x78 (15 bytes), a marker, loop to the first.
inline constexpr std::uint32_t TESTROM_SND_LOOP8 = 0x000600;
inline constexpr std::uint32_t TESTROM_SND_LOOP8_LOOP = 0x000601;
inline constexpr std::uint32_t TESTROM_SND_LOOP8_END = 0x000610;

// 16-bit ramp between markers: 128 x k for k = -255 ... 255 (511 words), stops.
inline constexpr std::uint32_t TESTROM_SND_RAMP16 = 0x001000;      // marker word
inline constexpr std::uint32_t TESTROM_SND_RAMP16_END = 0x001400;  // marker word

// DPCM that saturates: start byte 0x00 (its high nibble, code 0, is played first), 32 bytes of
// 0x77 (+16384 per nibble: 32767 after two), 32 bytes of 0x99 (-16384: -32768 after four more),
// 32 bytes of 0x11 (+256 per nibble: -16384 at the end), then the marker byte 0x88 (stops).
inline constexpr std::uint32_t TESTROM_SND_DPCM_SAT = 0x002000;
inline constexpr std::uint32_t TESTROM_SND_DPCM_SAT_END = 0x002061;

// DPCM loop: start byte 0x00, 4 bytes of 0x66 (+8192 per nibble), 4 bytes of 0xAA (-8192), the
// marker, loop to the first 0x66 (its low nibble): a clipped triangle of 16 nibbles.
inline constexpr std::uint32_t TESTROM_SND_DPCM_LOOP = 0x002100;
inline constexpr std::uint32_t TESTROM_SND_DPCM_LOOP_LOOP = 0x002101;
inline constexpr std::uint32_t TESTROM_SND_DPCM_LOOP_END = 0x002109;

// 16-bit sine, amplitude 16384, 48 words a period: 1,000 Hz at pitch 0x10000 and 48,000 Hz.
// Word k = round(16384 x sin(2 pi k / 48)); a marker after the period loops to word 0.
inline constexpr std::uint32_t TESTROM_SND_SINE16 = 0x003000;
inline constexpr std::uint32_t TESTROM_SND_SINE16_LOOP = 0x003002;
inline constexpr std::uint32_t TESTROM_SND_SINE16_END = 0x003062;
inline constexpr int TESTROM_SND_SINE16_PERIOD = 48;
inline constexpr int TESTROM_SND_SINE16_AMPLITUDE = 16384;

// 8-bit sine, amplitude 100, 64 bytes a period (750 Hz at pitch 0x10000), looping.
inline constexpr std::uint32_t TESTROM_SND_SINE8 = 0x003100;
inline constexpr std::uint32_t TESTROM_SND_SINE8_LOOP = 0x003101;
inline constexpr std::uint32_t TESTROM_SND_SINE8_END = 0x003141;
inline constexpr int TESTROM_SND_SINE8_PERIOD = 64;
inline constexpr int TESTROM_SND_SINE8_AMPLITUDE = 100;

// 8-bit constant high in the ROM, so that all three start-address bytes matter: 0x30 for 64
// bytes, then a marker.
inline constexpr std::uint32_t TESTROM_SND_HIGH8 = 0x3F0100;
inline constexpr std::uint32_t TESTROM_SND_HIGH8_VALUE = 0x30;
inline constexpr std::uint32_t TESTROM_SND_HIGH8_END = TESTROM_SND_HIGH8 + 1 + 64;

// Waves for the music, 8-bit, 64 bytes a period (750 Hz at pitch 0x10000) after the unplayed
// start byte, a marker after the period, looping to the first byte of the period: a square of
// +-80, a saw from -80 to 80 and a pulse of a quarter period at 72 (-24 elsewhere).
inline constexpr std::uint32_t TESTROM_SND_SQUARE64 = 0x003200;
inline constexpr std::uint32_t TESTROM_SND_SAW64 = 0x003300;
inline constexpr std::uint32_t TESTROM_SND_PULSE64 = 0x003400;
inline constexpr int TESTROM_SND_WAVE_PERIOD = 64;

// One-shot sounds, 8-bit at 48,000 Hz, each from its unplayed start byte to a marker (stops):
// drums for the music and the effects of the buttons, the coins and the starts.
struct testrom_shot {
  std::uint32_t start;
  std::uint32_t length;  // bytes played
};
inline constexpr testrom_shot TESTROM_SND_KICK{0x010000, 7200};    // a falling thump
inline constexpr testrom_shot TESTROM_SND_SNARE{0x012000, 5760};   // noise and a low tone
inline constexpr testrom_shot TESTROM_SND_HAT{0x014000, 2400};     // a short hiss
inline constexpr testrom_shot TESTROM_SND_ZAP{0x015000, 12000};    // a falling square
inline constexpr testrom_shot TESTROM_SND_BELL{0x018000, 19200};   // two ringing sines
inline constexpr testrom_shot TESTROM_SND_BOOM{0x020100, 28800};   // a rumble of dark noise
inline constexpr testrom_shot TESTROM_SND_COIN{0x028000, 14400};   // two high notes
inline constexpr testrom_shot TESTROM_SND_START{0x02C000, 14400};  // a rising arpeggio

// Every 128 KB bank (the data port's unit) begins with 0xB5, bank, bank ^ 0xFF, 0x5B and ends
// with 0xE5, bank, bank ^ 0xFF, 0x5E.
inline constexpr std::uint32_t TESTROM_SND_BANK_SIZE = 0x20000;
inline constexpr int TESTROM_SND_BANKS = 32;

inline constexpr std::uint8_t testrom_bank_head(int bank, int k) {
  const std::uint8_t bytes[4] = {0xB5, std::uint8_t(bank), std::uint8_t(bank ^ 0xFF), 0x5B};
  return bytes[k];
}
inline constexpr std::uint8_t testrom_bank_tail(int bank, int k) {
  const std::uint8_t bytes[4] = {0xE5, std::uint8_t(bank), std::uint8_t(bank ^ 0xFF), 0x5E};
  return bytes[k];
}

// Writes the samples into a 4 MB sound ROM image.
void testrom_write_sound_rom(std::uint8_t* rom, std::uint32_t size);

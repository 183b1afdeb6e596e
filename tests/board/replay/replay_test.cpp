// A state saved in the middle of a game replays exactly: the same inputs after a load give the
// same memory, pictures and sound as the first time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/archive.h"
#include "board/adapter.h"
#include "board/machine.h"
#include "testrom/defs.h"

namespace {

// The input word of frame `n`: presses and releases that reach every player and the coins.
std::uint32_t inputs_of(int n) {
  std::uint32_t word = static_cast<std::uint32_t>(n * 0x9E3779B1u) & 0x00FFFFFF;
  if (n % 37 == 0) word |= ADAPTER_IN_COIN1;
  return word;
}

// A digest of everything a frame shows: RAM, sound memory, the EEPROM, the audio and, every
// tenth frame, the picture.
std::vector<std::uint32_t> play(int first, int count) {
  std::vector<std::uint32_t> digests;
  std::vector<std::int16_t> audio(2 * 1024);
  std::vector<std::uint32_t> picture(384 * 224);
  char err[256];
  for (int n = first; n < first + count; ++n) {
    adapter_set_inputs(inputs_of(n));
    std::int32_t frames = 0;
    EXPECT_EQ(adapter_run_frame(audio.data(), &frames, err, sizeof err), 0) << err;
    const machine* m = adapter_machine;
    std::uint32_t d = archive_crc32(0, m->main_ram, sizeof m->main_ram);
    d = archive_crc32(d, m->work_ram, sizeof m->work_ram);
    d = archive_crc32(d, m->z80_ram, sizeof m->z80_ram);
    d = archive_crc32(d, m->eeprom.data, sizeof m->eeprom.data);
    d = archive_crc32(d, &m->m68k, sizeof m->m68k);
    d = archive_crc32(d, audio.data(), sizeof(std::int16_t) * 2 * static_cast<std::size_t>(frames));
    if (n % 10 == 0) {
      adapter_render(picture.data());
      d = archive_crc32(d, picture.data(), picture.size() * sizeof picture[0]);
    }
    digests.push_back(d);
  }
  return digests;
}

TEST(Replay, StateSavedMidGameReplaysExactly) {
  char err[512] = "";
  ASSERT_EQ(adapter_load_rom(GORLUND_ROMSET_ARCHIVE, err, sizeof err), 1) << err;
  play(0, 100);

  std::size_t size = 0;
  std::uint8_t* blob = adapter_save_state(&size);
  ASSERT_NE(blob, nullptr);
  std::vector<std::uint32_t> first = play(100, 200);

  ASSERT_EQ(adapter_load_state(blob, size, err, sizeof err), 1) << err;
  std::vector<std::uint32_t> again = play(100, 200);
  EXPECT_EQ(first, again);

  // Saving again after the replay and loading that state also works.
  std::size_t size2 = 0;
  std::uint8_t* blob2 = adapter_save_state(&size2);
  ASSERT_NE(blob2, nullptr);
  EXPECT_EQ(size2, size);
  EXPECT_EQ(adapter_check_state(blob2, size2, err, sizeof err), 1) << err;
  std::free(blob);
  std::free(blob2);
  adapter_release_machine();
}

// A state saved while the tune plays, between two of its notes, replays the same: the same RAM,
// picture and sound, with effects played over the tune.
TEST(Replay, StateSavedMidTuneReplaysExactly) {
  char err[512] = "";
  ASSERT_EQ(adapter_load_rom(GORLUND_ROMSET_ARCHIVE, err, sizeof err), 1) << err;
  constexpr std::uint16_t music_on = TESTROM_Z80_MUSIC_ON - TESTROM_Z80_RAM,
                          music_tick = TESTROM_Z80_MUSIC_TICK - TESTROM_Z80_RAM;
  std::vector<std::int16_t> audio(2 * 1024);
  std::int32_t frames = 0;
  for (int n = 0; n < 200 && !adapter_machine->z80_ram[music_on]; ++n) {
    ASSERT_EQ(adapter_run_frame(audio.data(), &frames, err, sizeof err), 0) << err;
  }
  ASSERT_EQ(adapter_machine->z80_ram[music_on], 1);
  for (int n = 0; n < 100 || adapter_machine->z80_ram[music_tick] != 7;
       ++n) {  // halfway into a row
    ASSERT_EQ(adapter_run_frame(audio.data(), &frames, err, sizeof err), 0) << err;
  }
  std::size_t size = 0;
  std::uint8_t* blob = adapter_save_state(&size);
  ASSERT_NE(blob, nullptr);
  const std::vector<std::uint32_t> first = play(1000, 600);
  ASSERT_EQ(adapter_load_state(blob, size, err, sizeof err), 1) << err;
  EXPECT_EQ(play(1000, 600), first);
  EXPECT_EQ(adapter_machine->z80_ram[music_on], 1);
  std::free(blob);
  adapter_release_machine();
}

}  // namespace

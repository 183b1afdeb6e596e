// The adapter descriptor and its entry points.
#include <cstring>
#include <set>
#include <string>

#include "board/adapter.h"
#include "board/machine.h"
#include "tests/board/board_fixture.h"

namespace {

// Every test starts without a machine record and with the kept DIP byte at its initial value.
class Adapter : public testing::Test {
 protected:
  // Resetting both before and after keeps a machine record or DIP byte left by one test from
  // reaching the next, since both live in the adapter's globals.
  void SetUp() override { reset_adapter(); }
  void TearDown() override { reset_adapter(); }
  static void reset_adapter() {
    adapter_release_machine();
    // 0xE0 is the byte the descriptor's DIP defaults combine to, as
    // DipDefaultsMakeTheInitialDipByte checks.
    adapter_dips = 0xE0;
  }
  // Loads the set the build translated; a failure prints the adapter's error text.
  static void load() {
    char err[512] = "";
    ASSERT_EQ(adapter_load_rom(translated_set_path(), err, sizeof err), 1) << err;
  }
};

// Fixes the identity, picture size, timing and audio figures, and checks that every entry point
// except render16 is set.
TEST(AdapterDescriptor, IdentityPictureAndSound) {
  const adapter& a = adapter_gorlund;
  EXPECT_STREQ(a.id, "gorlundz");
  EXPECT_STREQ(a.title, "Gorlund");
  EXPECT_STREQ(a.subtitle, "native port");
  EXPECT_EQ(std::string(a.rom_archive), std::string(a.id) + ".zip");
  EXPECT_STREQ(a.profile_stem, a.id);
  EXPECT_STREQ(a.version, "0.1.0");
  EXPECT_EQ(a.width, 384);
  EXPECT_EQ(a.height, 224);
  EXPECT_DOUBLE_EQ(a.aspect, 4.0 / 3.0);
  EXPECT_DOUBLE_EQ(a.refresh_hz, 59.18560606060606);
  EXPECT_DOUBLE_EQ(a.sample_rate, 48000.0);
  EXPECT_EQ(a.max_audio_frames, 1024);
  EXPECT_EQ(a.dsw_count, 1);
  EXPECT_EQ(a.player_count, 3);
  EXPECT_EQ(a.render16, nullptr);
  // Each entry is cast to const void* so that function pointers of different signatures fit in one
  // initializer list.
  for (auto* entry :
       {reinterpret_cast<const void*>(a.check_rom), reinterpret_cast<const void*>(a.load_rom),
        reinterpret_cast<const void*>(a.unload), reinterpret_cast<const void*>(a.reset),
        reinterpret_cast<const void*>(a.set_dips), reinterpret_cast<const void*>(a.set_inputs),
        reinterpret_cast<const void*>(a.run_frame), reinterpret_cast<const void*>(a.render),
        reinterpret_cast<const void*>(a.save_state), reinterpret_cast<const void*>(a.check_state),
        reinterpret_cast<const void*>(a.load_state), reinterpret_cast<const void*>(a.fingerprint),
        reinterpret_cast<const void*>(a.nvram_get), reinterpret_cast<const void*>(a.nvram_set),
        reinterpret_cast<const void*>(a.nvram_dirty)})
    EXPECT_NE(entry, nullptr);
}

TEST(AdapterDescriptor, AboutTextHasThreeBlocksWithoutATrailingNewline) {
  std::string about = adapter_gorlund.about;
  ASSERT_FALSE(about.empty());
  EXPECT_NE(about.back(), '\n');
  // rfind with position 0 matches only at the start, so the text must begin with the title; "\n\n"
  // separates its blocks.
  EXPECT_EQ(about.rfind("Gorlund  (", 0), 0u);
  EXPECT_NE(about.find("\n\n"), std::string::npos);
  EXPECT_NE(about.find("0.1.0"), std::string::npos);
  EXPECT_NE(about.find("'gorlundz'"), std::string::npos);
}

// Input i owns bit i: bits 0-23 are eight per player, so i = 10 gives player 10 / 8 + 1 = 2; bits
// 24-26 are coins for players 1-3 (i - 23) and pulse for 5 frames; bits 27-29 belong to no player
// and no button.
TEST(AdapterDescriptor, InputsCoverTheInputWordOneBitEach) {
  const adapter& a = adapter_gorlund;
  ASSERT_EQ(a.input_count, 30);
  std::uint32_t all = 0;
  std::set<std::string> ids;
  for (int i = 0; i < a.input_count; ++i) {
    const adapter_input& in = a.inputs[i];
    EXPECT_EQ(in.bit, 1u << i) << in.id;  // a one-bit mask, in word order
    all |= in.bit;
    ids.insert(in.id);
    bool coin = i >= 24 && i <= 26;
    EXPECT_EQ(in.pulse_frames, coin ? 5 : 0) << in.id;
    int player = i < 24 ? i / 8 + 1 : coin ? i - 23 : 0;
    EXPECT_EQ(in.player, player) << in.id;
    if (i >= 27) {
      EXPECT_EQ(in.button, -1) << in.id;
    }
  }
  EXPECT_EQ(all, 0x3FFFFFFFu);  // bits 30 and 31 mean nothing
  EXPECT_EQ(ids.size(), 30u);
  EXPECT_STREQ(a.inputs[0].id, "p1_up");
  EXPECT_EQ(a.inputs[0].key, 82);
  EXPECT_EQ(a.inputs[0].alt_key, 26);
  EXPECT_STREQ(a.inputs[29].label, "Test / Service Mode");
  EXPECT_EQ(a.inputs[29].key, 59);
}

// Every DIP sits in bank 0 with two options whose values stay inside its mask, and OR-ing the
// defaults gives 0xE0.
TEST(AdapterDescriptor, DipDefaultsMakeTheInitialDipByte) {
  const adapter& a = adapter_gorlund;
  ASSERT_EQ(a.dip_count, 4);
  unsigned byte = 0;
  for (int i = 0; i < a.dip_count; ++i) {
    const adapter_dip& d = a.dips[i];
    EXPECT_EQ(d.bank, 0);
    EXPECT_EQ(d.option_count, 2);
    EXPECT_EQ(d.default_value & ~d.mask, 0);
    for (int k = 0; k < d.option_count; ++k) EXPECT_EQ(d.options[k].value & ~d.mask, 0) << d.id;
    byte |= d.default_value;
  }
  EXPECT_EQ(byte, 0xE0u);
  EXPECT_STREQ(a.dips[1].options[1].label, "On (not drawn flipped yet)");
  ASSERT_EQ(a.gadget_count, 2);
  EXPECT_STREQ(a.gadgets[0].id, "score_p1");
  EXPECT_STREQ(a.gadgets[1].label, "Score (Player 2)");
}

// With no machine record, getters return 0 or null, inputs are dropped, and reset and unload do
// nothing; nothing here creates the record.
TEST_F(Adapter, WithoutASetNothingIsTouched) {
  char err[64];
  std::strcpy(err, "untouched");
  EXPECT_EQ(adapter_fingerprint(), 0u);
  std::uint8_t image[4096];
  EXPECT_EQ(adapter_nvram_get(image, sizeof image), 0u);
  EXPECT_EQ(adapter_nvram_set(image, 128), 0);
  EXPECT_EQ(adapter_nvram_dirty(), 0);
  // A score is refused without writing to the buffer.
  EXPECT_FALSE(adapter_score_p1(err, sizeof err));
  EXPECT_STREQ(err, "untouched");
  adapter_set_inputs(0xFFFFFFFF);  // dropped: no record yet
  adapter_reset();
  adapter_unload();
  EXPECT_EQ(adapter_machine, nullptr);

  std::int16_t audio[2048];
  std::int32_t frames = -1;
  // run_frame still returns 1 here, reporting the missing set only through err and a frame count
  // of 0.
  EXPECT_EQ(adapter_run_frame(audio, &frames, err, sizeof err), 1);
  EXPECT_STREQ(err, "No ROM set is loaded.");
  EXPECT_EQ(frames, 0);
  std::strcpy(err, "untouched");
  EXPECT_EQ(adapter_check_state(image, 100, err, sizeof err), 0);
  EXPECT_STREQ(err, "No ROM set is loaded.");
  std::strcpy(err, "untouched");
  EXPECT_EQ(adapter_load_state(image, 100, err, sizeof err), 0);
  EXPECT_STREQ(err, "No ROM set is loaded.");
  std::size_t size = 99;
  EXPECT_EQ(adapter_save_state(&size), nullptr);
  EXPECT_EQ(size, 0u);

  // The picture starts all 0xFFFFFFFF so that any pixel render left unwritten would show; every
  // one must come out 0.
  std::vector<std::uint32_t> picture(384 * 224, 0xFFFFFFFF);
  adapter_render(picture.data());
  for (std::uint32_t p : picture) ASSERT_EQ(p, 0u);
  EXPECT_EQ(adapter_machine, nullptr);
  adapter_release_machine();  // the program's exit with no set ever loaded
}

// Checking a set neither creates the record nor writes err on success.
TEST_F(Adapter, CheckRomNeedsNoRecord) {
  char err[512] = "untouched";
  EXPECT_EQ(adapter_check_rom(translated_set_path(), err, sizeof err), 1);
  EXPECT_STREQ(err, "untouched");
  EXPECT_EQ(adapter_check_rom("/nonexistent.zip", err, sizeof err), 0);
  EXPECT_STREQ(err, "Cannot open '/nonexistent.zip' as a ZIP archive.");
  EXPECT_EQ(adapter_machine, nullptr);
}

// The check's message is cut to the caller's buffer, not to a smaller one of the adapter's.
TEST_F(Adapter, CheckRomMessageUsesTheWholeCallersBuffer) {
  // The path is over 1500 characters, so only a 4096-byte buffer takes the whole message; an
  // 8-byte buffer gets its first seven characters and a NUL, and a null buffer of size 0 is
  // accepted.
  std::string path = "/nonexistent/" + std::string(1500, 'r') + ".zip";
  std::vector<char> err(4096, 'z');
  EXPECT_EQ(adapter_check_rom(path.c_str(), err.data(), err.size()), 0);
  EXPECT_EQ(std::string(err.data()), "Cannot open '" + path + "' as a ZIP archive.");

  char small[8];
  EXPECT_EQ(adapter_check_rom(path.c_str(), small, sizeof small), 0);
  EXPECT_STREQ(small, "Cannot ");
  EXPECT_EQ(adapter_check_rom(path.c_str(), nullptr, 0), 0);
}

// A null path reads as an empty name in the message; a failed load still creates the record, with
// an empty rom_path and no set loaded.
TEST_F(Adapter, NoPathNamesNoArchive) {
  char err[128] = "";
  EXPECT_EQ(adapter_check_rom(nullptr, err, sizeof err), 0);
  EXPECT_STREQ(err, "Cannot open '' as a ZIP archive.");
  std::strcpy(err, "");
  EXPECT_EQ(adapter_load_rom(nullptr, err, sizeof err), 0);
  EXPECT_STREQ(err, "Cannot open '' as a ZIP archive.");
  EXPECT_EQ(adapter_loaded, 0);
  ASSERT_NE(adapter_machine, nullptr);
  EXPECT_STREQ(adapter_machine->rom_path, "");
}

// The kept byte is the first word AND 0xF0: 0x1234 gives 0x30 and 0xFF0F gives 0x00.
TEST_F(Adapter, DipWordKeepsBitsFourToSeven) {
  const struct {
    std::uint16_t word;
    std::uint8_t dips;
  } rows[] = {{0x00FF, 0xF0}, {0xFF0F, 0x00}, {0x00A5, 0xA0}, {0x1234, 0x30}};
  for (const auto& r : rows) {
    std::uint16_t words[2] = {r.word, 0xFFFF};  // a second word is never read
    adapter_set_dips(words);
    EXPECT_EQ(adapter_dips, r.dips) << r.word;
  }
}

// A DIP byte set before any load is kept and reaches the machine at load; later sets go straight
// in, and reset writes the kept byte back over whatever the machine held.
TEST_F(Adapter, DipsReachTheMachineAtLoadResetAndSet) {
  std::uint16_t word = 0x0050;
  adapter_set_dips(&word);  // before any load: kept only
  EXPECT_EQ(adapter_machine, nullptr);
  load();
  EXPECT_EQ(adapter_machine->dip_byte, 0x50);
  word = 0x0090;
  adapter_set_dips(&word);
  EXPECT_EQ(adapter_machine->dip_byte, 0x90);
  adapter_machine->dip_byte = 0x20;  // as a loaded state could leave it
  adapter_reset();
  EXPECT_EQ(adapter_machine->dip_byte, 0x90);
}

// Reloading keeps the same record, clears main RAM and gives the same fingerprint for the same
// archive; unloading frees prog_rom and zeroes the fingerprint but keeps the record, which still
// takes inputs.
TEST_F(Adapter, LoadUnloadAndReload) {
  adapter_set_inputs(0x55);
  load();
  machine* m = adapter_machine;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(adapter_loaded, 1);
  EXPECT_NE(adapter_fingerprint(), 0u);
  adapter_set_inputs(0x1234);
  EXPECT_EQ(m->input_word, 0x1234u);

  // A second load of the same archive releases and reloads every buffer and resets the machine.
  m->main_ram[0] = 0x77;
  std::uint32_t fingerprint = adapter_fingerprint();
  load();
  EXPECT_EQ(adapter_machine, m);  // the record is never replaced
  EXPECT_EQ(m->main_ram[0], 0);
  EXPECT_EQ(adapter_fingerprint(), fingerprint);

  adapter_unload();
  EXPECT_EQ(adapter_loaded, 0);
  EXPECT_EQ(adapter_machine, m);
  EXPECT_EQ(m->prog_rom, nullptr);
  EXPECT_EQ(adapter_fingerprint(), 0u);
  adapter_set_inputs(0x99);  // the record exists: stored whether or not a set is loaded
  EXPECT_EQ(m->input_word, 0x99u);
}

// A failed load after a good one releases the earlier set instead of keeping it.
TEST_F(Adapter, AFailedLoadLeavesNoSetLoaded) {
  load();
  char err[512] = "";
  EXPECT_EQ(adapter_load_rom("/nonexistent.zip", err, sizeof err), 0);
  EXPECT_STREQ(err, "Cannot open '/nonexistent.zip' as a ZIP archive.");
  EXPECT_EQ(adapter_loaded, 0);
  ASSERT_NE(adapter_machine, nullptr);
  EXPECT_EQ(adapter_machine->prog_rom, nullptr);
  EXPECT_EQ(adapter_fingerprint(), 0u);
}

// Get needs room for at least 128 bytes; a refused get leaves dirty set, and a full get copies 128
// bytes and clears it. Set takes exactly 128 bytes, refusing 129 and 127 without touching data or
// dirty.
TEST_F(Adapter, NvramCapacityLengthAndDirty) {
  load();
  std::uint8_t image[4096];
  adapter_machine->eeprom.dirty = 1;
  EXPECT_EQ(adapter_nvram_dirty(), 1);
  EXPECT_EQ(adapter_nvram_get(image, 127), 0u);
  EXPECT_EQ(adapter_nvram_dirty(), 1);  // untouched by the refused get
  EXPECT_EQ(adapter_nvram_get(image, sizeof image), 128u);
  EXPECT_EQ(std::memcmp(image, adapter_machine->eeprom.data, 128), 0);
  EXPECT_EQ(adapter_nvram_dirty(), 0);

  std::uint8_t next[129];
  std::memset(next, 0x42, sizeof next);
  adapter_machine->eeprom.dirty = 1;
  EXPECT_EQ(adapter_nvram_set(next, 129), 0);
  EXPECT_EQ(adapter_machine->eeprom.data[0], image[0]);
  EXPECT_EQ(adapter_nvram_dirty(), 1);
  EXPECT_EQ(adapter_nvram_set(next, 127), 0);
  adapter_machine->eeprom.state = EEPROM_READING;
  EXPECT_EQ(adapter_nvram_set(next, 128), 1);
  EXPECT_EQ(adapter_machine->eeprom.data[127], 0x42);
  EXPECT_EQ(adapter_nvram_dirty(), 0);
  EXPECT_EQ(adapter_machine->eeprom.state, EEPROM_READING);  // the protocol state is not touched
}

// P1's four bytes at main RAM 0x810 and P2's at 0x890 are read one nibble per decimal digit,
// weighted by position, so 00 00 00 0A gives 10; the value follows "1P " right-aligned in eight
// columns.
TEST_F(Adapter, ScoresReadDecimalDigitsFromMainRam) {
  load();
  const struct {
    std::uint8_t bytes[4];
    const char* p1;
  } rows[] = {
      {{0x00, 0x12, 0x34, 0x50}, "1P   123450"},
      {{0x00, 0x00, 0x00, 0x0A}, "1P       10"},  // a nibble above 9 counts with its value
      {{0x99, 0x99, 0x99, 0x99}, "1P 99999999"},
      {{0x00, 0x00, 0x00, 0x00}, "1P        0"},
  };
  for (const auto& r : rows) {
    std::memcpy(adapter_machine->main_ram + 0x810, r.bytes, 4);
    char text[32];
    ASSERT_TRUE(adapter_gorlund.gadgets[0].format(text, sizeof text));
    EXPECT_STREQ(text, r.p1);
  }
  const std::uint8_t p2[4] = {0x01, 0x00, 0x00, 0x07};
  std::memcpy(adapter_machine->main_ram + 0x890, p2, 4);
  char text[32];
  // 01 00 00 07 reads as 1000007, seven digits, so one space pads it to eight columns.
  ASSERT_TRUE(adapter_score_p2(text, sizeof text));
  EXPECT_STREQ(text, "2P  1000007");
}

TEST_F(Adapter, RunFrameReportsAnUntranslatedAddress) {
  load();  // this test binary carries no translated 68000 code at all
  std::int16_t audio[2048];
  std::int32_t frames = -1;
  char err[256] = "";
  // The message names the 68000's pc masked to 24 bits as six hex digits, and run_frame still
  // returns 1.
  EXPECT_EQ(adapter_run_frame(audio, &frames, err, sizeof err), 1);
  char expected[256];
  std::snprintf(
      expected, sizeof expected,
      "The 68000 program reached address %06X, which has no translated code in this build.",
      adapter_machine->m68k.pc & 0xFFFFFF);
  EXPECT_STREQ(err, expected);
}

}  // namespace

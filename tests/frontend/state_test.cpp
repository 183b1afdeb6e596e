/*
 * Tests the save-state container: how fe_state_build lays out its bytes, the order and wording of
 * the checks in fe_state_read, and the slot helpers that name, scan, save and load slot files.
 * Each test starts from StateTest::SetUp, which loads a fake ROM into the fake app and gives it a
 * 64×48 frame. Tests patch bytes of a built container and call reseal so that a later check, not
 * the CRC, is the one that fails. Slot tests go through the real files under data_home and read
 * results back from g_app's toast, message, log and slot table.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/files.h"
#include "frontend/rom.h"
#include "frontend/state.h"
#include "tests/frontend/frontend_test.h"

namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Little-endian read; the top byte is cast before shifting by 24, since a byte of 0x80 or more
  // promoted to int would overflow there.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void put_le32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Recomputes the trailing CRC-32 after a test changed the container.
void reseal(std::vector<std::uint8_t>& b) {
  put_le32(b, b.size() - 4,
           static_cast<std::uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size() - 4))));
}

class StateTest : public FrontendTest {
 protected:
  bool log_has_text(const std::string& text) const {
    return read_text(g_app.log_path).find(text) != std::string::npos;
  }
  void SetUp() override {
    FrontendTest::SetUp();
    use_fake_app();
    // Zeroed 64×48 frame of 32-bit pixels that the thumbnail is sampled from; freed in TearDown.
    g_app.frame32 = static_cast<std::uint32_t*>(std::calloc(64 * 48, 4));
    fake_write_rom(path("fakegame.zip"));
    // Every test needs a loaded ROM, since the id, fingerprint and slot folder come from it.
    ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
    g_app.running = 1;
  }
  void TearDown() override {
    std::free(g_app.frame32);
    g_app.frame32 = nullptr;
    FrontendTest::TearDown();
  }
  std::vector<std::uint8_t> build() {
    std::uint64_t length = 0;
    std::uint8_t* data = fe_state_build(&length);
    EXPECT_NE(data, nullptr);
    // Copies the container out and releases the built buffer, so callers own only the vector.
    std::vector<std::uint8_t> out(data, data + length);
    std::free(data);
    return out;
  }
  std::string check(const std::vector<std::uint8_t>& b, fe_slot_info* slot = nullptr) {
    char msg[200] = "";
    std::uint64_t blob_length = 0;
    const std::uint8_t* blob =
        fe_state_read(b.data(), b.size(), slot, &blob_length, msg, sizeof msg);
    // Returns "ok" when a blob comes back, otherwise the message fe_state_read wrote into msg.
    return blob ? "ok" : msg;
  }
};

}  // namespace

TEST_F(StateTest, ContainerByteLayout) {
  fake.counter = 77;
  // Bit 32 is set so the test can show that only the low 32 bits (5) are stored at offset 72.
  g_app.total_frames = 0x100000005ull;
  g_app.frame32[0] = 0xFF8040;           // row 0, column 0
  g_app.frame32[2] = 0x123456;           // row 0, column 2 -> thumbnail column 1
  g_app.frame32[64 * 2 + 0] = 0x00FF00;  // row 2 -> thumbnail row 1
  g_app.frame32[1] = 0xFFFFFF;           // odd column: not sampled
  // Taken before building, so the saved time must fall between this value and five seconds later.
  long long before = static_cast<long long>(time(nullptr));
  std::vector<std::uint8_t> b = build();
  // The thumbnail keeps every second row and column of the 64×48 frame, so it is 32×24 at two
  // bytes a pixel: t = 1536.
  const std::uint32_t tw = 32, th = 24, t = tw * th * 2;
  // 80 header bytes, t thumbnail bytes, a 4-byte blob length, the 16-byte fake blob and the 4-byte
  // CRC.
  ASSERT_EQ(b.size(), 88u + t + 16u);
  EXPECT_EQ(std::memcmp(b.data(), "FESTATE1", 8), 0);
  EXPECT_EQ(le32(b, 8), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 12), "fakegame");
  // The id field runs from 12 to 28; after the 8 bytes of "fakegame" the rest is zero padding.
  for (int i = 12 + 8; i < 28; ++i) EXPECT_EQ(b[i], 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 28), "9.9.9");
  EXPECT_EQ(le32(b, 60), fake.fingerprint);
  long long saved =
      static_cast<long long>(le32(b, 64) | static_cast<std::uint64_t>(le32(b, 68)) << 32);
  EXPECT_GE(saved, before);
  EXPECT_LE(saved, before + 5);
  EXPECT_EQ(le32(b, 72), 5u);  // low 32 bits of the frame count
  EXPECT_EQ(b[76] | b[77] << 8, 32);
  EXPECT_EQ(b[78] | b[79] << 8, 24);
  auto px = [&](int x, int y) {
    return b[80 + (y * tw + x) * 2] | b[80 + (y * tw + x) * 2 + 1] << 8;
  };
  EXPECT_EQ(px(0, 0), 0xFC08);  // 0xFF8040 in RGB565
  // 0x123456 keeps the top 5, 6 and 5 bits: 0x12>>3 = 2, 0x34>>2 = 13, 0x56>>3 = 10, giving 2<<11
  // | 13<<5 | 10 = 0x11AA.
  EXPECT_EQ(px(1, 0), 0x11AA);
  EXPECT_EQ(px(0, 1), 0x07E0);
  EXPECT_EQ(le32(b, 80 + t), 16u);
  // The blob begins with the fake adapter's own tag followed by its counter.
  EXPECT_EQ(std::memcmp(b.data() + 84 + t, "FKST", 4), 0);
  EXPECT_EQ(le32(b, 84 + t + 4), 77u);
  EXPECT_EQ(le32(b, b.size() - 4),
            static_cast<std::uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size() - 4))));
  EXPECT_EQ(check(b), "ok");
}

// Each row breaks one thing, so a row's message also shows that no earlier check rejected it.
TEST_F(StateTest, ChecksInOrderWithTheirMessages) {
  const std::vector<std::uint8_t> good = build();
  const std::size_t t = 32 * 24 * 2;
  struct row {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string want;
  };
  std::vector<row> rows;
  // 87 bytes is one short of the smallest container, which has 80 header bytes, a length and a
  // CRC.
  rows.push_back({"87 bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 87),
                  "file is truncated"});
  {
    auto b = good;
    b[0] = 'X';
    rows.push_back({"magic", b, "not a save state"});  // before the CRC
  }
  {
    auto b = good;
    b[200] ^= 1;
    rows.push_back({"flipped byte", b, "file is damaged (checksum mismatch)"});
  }
  {
    auto b = good;
    b.push_back(0);
    // The CRC is read from the last four bytes, so an extra byte shifts it and fails the checksum.
    rows.push_back({"extra byte", b, "file is damaged (checksum mismatch)"});
  }
  {
    auto b = good;
    put_le32(b, 8, 2);
    // Resealed so the CRC passes and the version check is the one that fails.
    reseal(b);
    rows.push_back({"version", b, "unsupported container version 2"});
  }
  {
    auto b = good;
    std::memset(b.data() + 12, 0, 16);
    std::memcpy(b.data() + 12, "othergame", 9);
    reseal(b);
    rows.push_back({"id", b, "state belongs to another game (othergame)"});
  }
  {
    auto b = good;
    put_le32(b, 60, fake.fingerprint ^ 1);
    reseal(b);
    rows.push_back({"fingerprint", b, "state was made with a different ROM revision"});
  }
  {
    auto b = good;
    b[76] = 0;
    b[77] = 0;
    reseal(b);
    // Width zero is rejected even though the rest of the file is consistent.
    rows.push_back({"zero width", b, "file is damaged (thumbnail)"});
  }
  {
    auto b = good;
    b[78] = 0x01;
    b[79] = 0x04;  // 1025
    reseal(b);
    rows.push_back({"tall thumbnail", b, "file is damaged (thumbnail)"});
  }
  {
    // The smallest possible size with zero dimensions still fails, so a 0×0 thumbnail is never
    // accepted.
    std::vector<std::uint8_t> b(good.begin(), good.begin() + 88);
    b[76] = b[77] = b[78] = b[79] = 0;
    reseal(b);
    rows.push_back({"88 bytes", b, "file is damaged (thumbnail)"});
  }
  {
    auto b = good;
    // One more than the 16 bytes actually present.
    put_le32(b, 80 + t, 17);
    reseal(b);
    rows.push_back({"blob length", b, "file is damaged (size mismatch)"});
  }
  {
    auto b = good;
    std::memcpy(b.data() + 84 + t, "NOPE", 4);
    reseal(b);
    // After the container checks pass, the adapter's own check runs and its message is returned
    // unchanged.
    rows.push_back({"adapter check", b, "not a fake state"});
  }
  for (const row& r : rows) EXPECT_EQ(check(r.bytes), r.want) << r.name;
}

TEST_F(StateTest, AnAdapterWithALongIdReadsItsOwnStates) {
  g_app.desc_copy.id = "averyveryverylonggameid";
  auto b = build();
  // The 16-byte id field holds 15 characters and a terminating zero.
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 12), "averyveryverylo");
  EXPECT_EQ(check(b), "ok");
  g_app.desc_copy.id = "averyveryverylonXgameid";  // differs only beyond what is stored
  // Only the stored 15 characters are compared, so a difference at the 16th character still
  // matches.
  EXPECT_EQ(check(b), "ok");
  g_app.desc_copy.id = "averyveryverylo";
  EXPECT_EQ(check(b), "ok");
  g_app.desc_copy.id = "averyveryveryl";
  // A current id shorter than the stored one does not match; the message names the id stored in
  // the file.
  EXPECT_EQ(check(b), "state belongs to another game (averyveryverylo)");
}

TEST_F(StateTest, SlotRecordTakesTheHeaderEvenWhenTheSizeIsWrong) {
  g_app.total_frames = 42;
  auto b = build();
  put_le32(b, 80 + 32 * 24 * 2, 99);
  reseal(b);
  fe_slot_info slot{};
  // The header fields are copied into the slot record before the size check rejects the file.
  EXPECT_EQ(check(b, &slot), "file is damaged (size mismatch)");
  EXPECT_EQ(slot.frames, 42u);
  EXPECT_EQ(slot.thumb_width, 32);
  EXPECT_EQ(slot.thumb_height, 24);
  EXPECT_EQ(slot.thumbnail, nullptr);  // no renderer
}

TEST_F(StateTest, SlotPathsAndScan) {
  char p[FE_PATH_SIZE];
  fe_slot_path(0, p, sizeof p);
  char folder[32];
  // The slot folder is the game id plus the ROM fingerprint in eight upper-case hex digits.
  std::snprintf(folder, sizeof folder, "fakegame-%08X", fake.fingerprint);
  EXPECT_EQ(std::string(p), data_home + "/states/" + folder + "/autosave.fest");
  fe_slot_path(7, p, sizeof p);
  EXPECT_EQ(std::string(p), data_home + "/states/" + folder + "/slot07.fest");
  fe_slot_path(10, p, sizeof p);
  EXPECT_EQ(std::string(p), data_home + "/states/" + folder + "/slot10.fest");
  // Asking for a slot path creates the slot folder.
  EXPECT_TRUE(exists(data_home + "/states/" + folder));

  g_app.total_frames = 300;
  fe_state_save_slot(3);
  EXPECT_STREQ(g_app.toast.text, "Saved to slot 3");
  EXPECT_EQ(g_app.slots_dirty, 1);
  fe_state_save_slot(0);
  EXPECT_TRUE(log_has(g_app.log_path,
                      "autosaved to " + data_home + "/states/" + folder + "/autosave.fest"));
  fe_slot_path(5, p, sizeof p);
  // Seven bytes: present but shorter than any container.
  write_text(p, "garbage");
  fe_slots_scan();
  // A scan clears the dirty flag that a save set.
  EXPECT_EQ(g_app.slots_dirty, 0);
  EXPECT_EQ(g_app.slots[0].exists, 1);
  EXPECT_EQ(g_app.slots[0].valid, 1);
  EXPECT_EQ(g_app.slots[3].valid, 1);
  EXPECT_EQ(g_app.slots[3].frames, 300u);
  EXPECT_EQ(g_app.slots[5].exists, 1);
  EXPECT_EQ(g_app.slots[5].valid, 0);
  EXPECT_STREQ(g_app.slots[5].error, "file is truncated");
  EXPECT_EQ(g_app.slots[4].exists, 0);
  // A missing slot has no error text.
  EXPECT_STREQ(g_app.slots[4].error, "");

  // A different ROM revision has its own folder.
  fake_write_rom(path("fakegame2.zip"), "v2");
  ASSERT_EQ(fe_rom_load(path("fakegame2.zip").c_str()), 1);
  fe_slots_scan();
  EXPECT_EQ(g_app.slots[3].exists, 0);
}

TEST_F(StateTest, SaveAndLoadSlotRoundTrip) {
  fake.counter = 123;
  fe_state_save_slot(4);
  fake.counter = 5;
  g_app.running = 0;
  g_app.pacing_acc_ms = 12;
  // Values the load is expected to reset.
  g_app.input_state.word = 0xFF;
  ASSERT_EQ(fe_state_load_slot(4), 1);
  EXPECT_EQ(fake.counter, 123u);
  EXPECT_EQ(g_app.running, 1);
  EXPECT_EQ(g_app.input_state.word, 0u);
  // After a load, input is cleared and held keys are ignored until released, so a button still
  // held from the menu does not act in the game.
  EXPECT_EQ(g_app.input_state.ignore_until_released, 1);
  EXPECT_EQ(g_app.input_state.prev[0], 1);
  EXPECT_EQ(g_app.pacing_acc_ms, 0);
  EXPECT_STREQ(g_app.toast.text, "Loaded slot 4");
  // The fake frame is derived from the counter, so this shows the picture was taken again from the
  // restored state.
  EXPECT_EQ(g_app.frame32[0], (123u * 0x010203u) & 0xFFFFFF);  // picture fetched

  fe_state_save_slot(0);
  ASSERT_EQ(fe_state_load_slot(0), 1);
  EXPECT_STREQ(g_app.toast.text, "Continued from autosave");
}

TEST_F(StateTest, LoadingEmptyOrDamagedSlots) {
  fake.counter = 9;
  EXPECT_EQ(fe_state_load_slot(4), 0);
  EXPECT_STREQ(g_app.toast.text, "Slot 4 is empty");
  EXPECT_EQ(fe_state_load_slot(0), 0);
  EXPECT_STREQ(g_app.toast.text, "No autosave yet");
  EXPECT_EQ(g_app.menu_open, 0);

  fe_state_save_slot(4);
  char p[FE_PATH_SIZE];
  fe_slot_path(4, p, sizeof p);
  auto b = read_bytes(p);
  // Offset 100 lies inside the thumbnail, so only the CRC catches the change.
  b[100] ^= 0xFF;
  write_bytes(p, b);
  fake.counter = 10;
  EXPECT_EQ(fe_state_load_slot(4), 0);
  // A failed load leaves the running game's state as it was.
  EXPECT_EQ(fake.counter, 10u);  // untouched
  EXPECT_STREQ(g_app.message.title, "Cannot load state");
  EXPECT_STREQ(g_app.message.text,
               "Slot 4 could not be loaded:\nfile is damaged (checksum mismatch)\n\nThe running "
               "game was not changed.");
  // The error goes to a message screen pushed on top of the opened menu, unlike the empty-slot
  // toasts above.
  EXPECT_EQ(g_app.menu_open, 1);
  EXPECT_EQ(g_app.screens.screens[g_app.screens.depth - 1], FE_SCREEN_MESSAGE);
}

// A slot file that is there but cannot be read is no empty slot: the scan lists it as unusable
// with the reason, and loading it says why (a file too large to be a container is not even read).
TEST_F(StateTest, ASlotFileThatCannotBeReadIsPresentAndUnusable) {
  struct unreadable_case {
    const char* kind;
    bool (*make)(const std::string& file);
    const char* reason;
  } cases[] = {
      {"too large", [](const std::string& f) { return truncate_to(f, FE_STATE_FILE_MAX + 1) == 0; },
       "file is too large to be a save state"},
      {"a folder", [](const std::string& f) { return fe_mkdir_p(f.c_str()); },
       "not a regular file"},
      {"a FIFO", [](const std::string& f) { return mkfifo(f.c_str(), 0600) == 0; },
       "not a regular file"},
      {"mode 0000",
       [](const std::string& f) {
         write_text(f, "a state the user may not read");
         return chmod(f.c_str(), 0) == 0;
       },
       "cannot read file: Permission denied"},
  };
  for (const unreadable_case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Root reads any file whatever its mode.
    if (std::string(c.kind) == "mode 0000" && geteuid() == 0) continue;
    char p[FE_PATH_SIZE];
    fe_slot_path(3, p, sizeof p);
    // Clears whatever the previous case left at the slot path.
    std::filesystem::remove_all(p);
    ASSERT_TRUE(c.make(p));
    fe_slots_scan();
    EXPECT_EQ(g_app.slots[3].exists, 1);
    EXPECT_EQ(g_app.slots[3].valid, 0);
    EXPECT_STREQ(g_app.slots[3].error, c.reason);
    EXPECT_EQ(g_app.slots[4].exists, 0);
    g_app.message.text[0] = '\0';
    EXPECT_EQ(fe_state_load_slot(3), 0);
    EXPECT_EQ(std::string(g_app.message.text), "Slot 3 could not be loaded:\n" +
                                                   std::string(c.reason) +
                                                   "\n\nThe running game was not changed.");
  }
}

TEST_F(StateTest, SlotPathsThatDoNotFitAreRefusedNeverCut) {
  // A states folder that fits, whose slot files do not: cut, the slots would all land in one
  // file (or in a file of another name) and each save would be reported.
  std::string folder = dir;
  // Builds a folder path of about 2025 characters from parts of at most 200 characters each.
  while (folder.size() < 2025)
    folder += "/" + std::string(std::min<std::size_t>(200, 2025 - folder.size()), 'd');
  ASSERT_TRUE(fe_mkdir_p(folder.c_str()));
  std::snprintf(g_app.states_dir, sizeof g_app.states_dir, "%s", folder.c_str());
  char p[FE_PATH_SIZE];
  // Refusal leaves an empty string in the buffer, not a shortened path.
  EXPECT_FALSE(fe_slot_path(1, p, sizeof p));
  EXPECT_STREQ(p, "");
  for (int slot : {1, 2, 0}) {
    g_app.toast.text[0] = '\0';
    fe_state_save_slot(slot);
    EXPECT_STREQ(g_app.toast.text, "Save failed: path too long") << slot;
  }
  EXPECT_FALSE(log_has_text("Saved to slot"));
  EXPECT_FALSE(log_has_text("autosaved to"));
  // No file was written for any of the three slots.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_EQ(fe_state_load_slot(1), 0);
  EXPECT_STREQ(g_app.toast.text, "Load failed: path too long");
}

TEST_F(StateTest, SaveFailuresAreReported) {
  char p[FE_PATH_SIZE];
  fe_slot_path(2, p, sizeof p);
  // A folder at the slot path makes the write fail.
  ASSERT_TRUE(fe_mkdir_p(p));  // a folder where the slot file should be
  fe_state_save_slot(2);
  EXPECT_EQ(std::string(g_app.toast.text),
            std::string("Save failed: cannot write ") + p + ": not a regular file");
  // An adapter whose save_state returns null stands for a game that cannot serialize.
  g_app.desc_copy.save_state = [](std::size_t*) -> std::uint8_t* { return nullptr; };
  fe_state_save_slot(1);
  EXPECT_STREQ(g_app.toast.text, "Save failed: could not serialize the game state");
}

// The Save State and Load State screens: slot labels, values and questions, the preview, and
// saving, overwriting, deleting and loading through the menus. Saved times are shown in UTC.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/frame.h"
#include "frontend/game.h"
#include "frontend/screens.h"
#include "frontend/state.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

enum : int { KEY_RETURN = 40, KEY_ESCAPE = 41, KEY_DELETE = 76, KEY_LEFT = 80 };

constexpr std::int64_t TIME_2020 = 1600000000;  // 2020-09-13 12:26:40 UTC
constexpr std::int64_t TIME_2023 = 1700000000;  // 2023-11-14 22:13:20 UTC

class SlotsTest : public PageTest {
 protected:
  // A window wide enough for the preview beside the list, unless the arguments name another.
  bool start(std::vector<std::string> args = {"--no-menu"}) {
    args.insert(args.begin(), {"--window", "640x480"});
    return PageTest::start(args);
  }

  void SetUp() override {
    PageTest::SetUp();
    const char* tz = std::getenv("TZ");
    old_tz = tz ? tz : "";
    had_tz = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (had_tz)
      setenv("TZ", old_tz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    PageTest::TearDown();
  }

  static std::string slot_file(int slot) {
    char p[FE_PATH_SIZE];
    fe_slot_path(slot, p, sizeof p);
    return p;
  }

  // Saves the running game into the slot and gives the file the saving time `saved_at`.
  static void save_at(int slot, std::int64_t saved_at) {
    fe_state_save_slot(slot);
    std::vector<std::uint8_t> bytes = read_bytes(slot_file(slot));
    auto t = static_cast<std::uint64_t>(saved_at);
    for (int i = 0; i < 8; ++i) bytes[64 + i] = static_cast<std::uint8_t>(t >> (8 * i));
    std::size_t body = bytes.size() - 4;
    uLong crc = crc32(0, bytes.data(), static_cast<uInt>(body));
    for (int i = 0; i < 4; ++i) bytes[body + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    write_bytes(slot_file(slot), bytes);
    g_app.slots_dirty = 1;
  }

  static void damage(int slot) {
    std::vector<std::uint8_t> bytes = read_bytes(slot_file(slot));
    bytes[100] ^= 0xFF;
    write_bytes(slot_file(slot), bytes);
    g_app.slots_dirty = 1;
  }

  // Slots of every kind: the autosave and slot 3 at known times, slot 2 at a time no calendar
  // holds, slot 5 damaged, slot 6 a file too large to be read, the rest empty; slot 3 is the
  // current one.
  void fill_slots() {
    save_at(0, TIME_2020);
    save_at(2, std::numeric_limits<std::int64_t>::max());
    save_at(3, TIME_2023);
    save_at(5, TIME_2020);
    damage(5);
    ASSERT_EQ(truncate_to(slot_file(6), FE_STATE_FILE_MAX + 1), 0);
    g_app.current_slot = 3;
  }

  // The line of time and frame count below the preview as the last pass drew it; empty when
  // there was none.
  std::string frames_line() const {
    for (const std::string& t : texts()) {
      if (t.find("frames played") != std::string::npos) return t;
    }
    return "";
  }

  // Opens the in-game menu and the slot screen on it.
  void open_slots(int screen) {
    fe_menu_open(FE_SCREEN_PAUSED);
    fe_screen_push(screen);
    pass();
  }

  std::string old_tz;
  bool had_tz = false;
};

}  // namespace

TEST_F(SlotsTest, LabelsValuesAndHelp) {
  ASSERT_TRUE(start());
  fill_slots();
  std::vector<page_row> load = {
      {"Autosave", "2020-09-13 12:26", "", 1},
      {"Slot 1", "Empty", "", 0},
      {"Slot 2", "unknown", "", 1},
      {"Slot 3  *", "2023-11-14 22:13", "", 1},
      {"Slot 4", "Empty", "", 0},
      {"Slot 5", "Unusable", "file is damaged (checksum mismatch)", 0},
      {"Slot 6", "Unusable", "file is too large to be a save state", 0},
  };
  for (int slot = 7; slot <= 10; ++slot)
    load.push_back({"Slot " + std::to_string(slot), "Empty", "", 0});
  std::vector<page_row> save(load.begin() + 1, load.end());
  for (page_row& r : save) r.enabled = 1;

  open_slots(FE_SCREEN_LOAD_STATE);
  EXPECT_EQ(rows(), load);
  EXPECT_TRUE(drew("Load State"));
  EXPECT_TRUE(drew("Thumbnails show the moment each slot was saved"));
  press(KEY_ESCAPE);
  EXPECT_EQ(top(), FE_SCREEN_PAUSED);

  open_slots(FE_SCREEN_SAVE_STATE);
  EXPECT_EQ(rows(), save);
  EXPECT_TRUE(drew("Save State"));
}

TEST_F(SlotsTest, Questions) {
  struct row {
    int screen;
    const char* label;
    int key;
    int action;  // -1: nothing is asked
    int argument;
    const char* question;
  } rows[] = {
      {FE_SCREEN_LOAD_STATE, "Slot 3  *", KEY_RETURN, FE_CONFIRM_LOAD_SLOT, 3,
       "Load Slot 3  *? Unsaved progress will be lost."},
      {FE_SCREEN_LOAD_STATE, "Slot 2", KEY_RETURN, FE_CONFIRM_LOAD_SLOT, 2,
       "Load Slot 2? Unsaved progress will be lost."},
      {FE_SCREEN_LOAD_STATE, "Autosave", KEY_RETURN, FE_CONFIRM_LOAD_SLOT, 0,
       "Load Autosave? Unsaved progress will be lost."},
      {FE_SCREEN_LOAD_STATE, "Slot 5", KEY_RETURN, -1, 0, nullptr},
      {FE_SCREEN_SAVE_STATE, "Slot 5", KEY_RETURN, FE_CONFIRM_OVERWRITE_SLOT, 5,
       "Overwrite slot 5 (saved Unusable)?"},
      {FE_SCREEN_LOAD_STATE, "Slot 6", KEY_RETURN, -1, 0, nullptr},
      {FE_SCREEN_SAVE_STATE, "Slot 6", KEY_RETURN, FE_CONFIRM_OVERWRITE_SLOT, 6,
       "Overwrite slot 6 (saved Unusable)?"},
      {FE_SCREEN_SAVE_STATE, "Slot 6", KEY_DELETE, FE_CONFIRM_DELETE_SLOT, 6, "Delete slot 6?"},
      {FE_SCREEN_SAVE_STATE, "Slot 3  *", KEY_RETURN, FE_CONFIRM_OVERWRITE_SLOT, 3,
       "Overwrite slot 3 (saved 2023-11-14 22:13)?"},
      {FE_SCREEN_LOAD_STATE, "Slot 5", KEY_DELETE, FE_CONFIRM_DELETE_SLOT, 5, "Delete slot 5?"},
      {FE_SCREEN_SAVE_STATE, "Slot 2", KEY_DELETE, FE_CONFIRM_DELETE_SLOT, 2, "Delete slot 2?"},
      {FE_SCREEN_LOAD_STATE, "Autosave", KEY_DELETE, -1, 0, nullptr},
      {FE_SCREEN_SAVE_STATE, "Slot 4", KEY_DELETE, -1, 0, nullptr},
  };
  ASSERT_TRUE(start());
  fill_slots();
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.label) + (r.key == KEY_DELETE ? " Delete" : " Enter"));
    open_slots(r.screen);
    select(r.label);
    pass();
    press(r.key);
    if (r.action < 0) {
      EXPECT_EQ(top(), r.screen);
      continue;
    }
    ASSERT_EQ(top(), FE_SCREEN_CONFIRM);
    EXPECT_EQ(g_app.confirm.action, r.action);
    EXPECT_EQ(g_app.confirm.argument, r.argument);
    EXPECT_STREQ(g_app.confirm.question, r.question);
    press(KEY_ESCAPE);
    EXPECT_EQ(top(), r.screen);
  }
}

TEST_F(SlotsTest, PreviewOfTheSelectedSlot) {
  // The word in the box is the one centred text at its size.
  auto box_word = [this]() -> std::string {
    for (const ui_trace_entry& e : entries()) {
      if (e.kind == ui_trace_entry::TEXT && e.align == UI_ALIGN_CENTRE && e.size == ui_pct(28))
        return e.text;
    }
    return "";
  };
  ASSERT_TRUE(start());
  for (int i = 0; i < 7; ++i) fe_run_frame();
  fill_slots();
  open_slots(FE_SCREEN_LOAD_STATE);
  select("Slot 3  *");
  pass();
  EXPECT_TRUE(drew("2023-11-14 22:13   -   7 frames played"));
  EXPECT_EQ(box_word(), "");  // the thumbnail

  select("Slot 5");
  pass();
  EXPECT_EQ(box_word(), "Unusable");
  EXPECT_TRUE(drew("file is damaged (checksum mismatch)"));

  select("Slot 4");
  pass();
  EXPECT_EQ(box_word(), "Empty");
  for (const std::string& t : texts()) EXPECT_EQ(t.find("frames played"), std::string::npos) << t;

  // A valid slot whose thumbnail could not be made: the dark box, and still its line.
  select("Slot 3  *");
  pass();
  SDL_DestroyTexture(g_app.slots[3].thumbnail);
  g_app.slots[3].thumbnail = nullptr;
  pass();
  EXPECT_EQ(box_word(), "Unusable");
  EXPECT_TRUE(drew("2023-11-14 22:13   -   7 frames played"));

  // The mouse moves onto a row above the selected one: each row is judged by the selection as it
  // stood before the row was drawn, so this pass previews neither; the next previews the new one.
  select("Slot 5");
  pass();
  int x = -1, y = -1;
  for (const ui_trace_entry& e : entries()) {
    if (e.kind == ui_trace_entry::ITEM && std::string(e.text) == "Autosave")
      x = e.x + 2, y = e.y + 2;
  }
  ASSERT_GE(y, 2);
  push_mouse_motion(1, 1);
  push_mouse_motion(x, y);
  pass();
  EXPECT_EQ(box_word(), "");
  EXPECT_FALSE(drew("file is damaged (checksum mismatch)"));
  EXPECT_FALSE(drew("2020-09-13 12:26   -   7 frames played"));
  pass();
  EXPECT_TRUE(drew("2020-09-13 12:26   -   7 frames played"));
}

// In the smallest windows the preview would lie over the slots' times: it is left out, and the
// rows keep their values.
TEST_F(SlotsTest, NoPreviewOverTheList) {
  ASSERT_TRUE(start({"--no-menu", "--window", "320x240"}));
  for (int i = 0; i < 7; ++i) fe_run_frame();
  fill_slots();
  open_slots(FE_SCREEN_LOAD_STATE);
  ASSERT_EQ(g_app.output_w, 320);
  select("Slot 3  *");
  pass();
  EXPECT_TRUE(drew("2023-11-14 22:13"));
  EXPECT_FALSE(drew("2023-11-14 22:13   -   7 frames played"));
  select("Slot 4");
  pass();
  for (const ui_trace_entry& e : entries())
    EXPECT_FALSE(e.kind == ui_trace_entry::TEXT && e.align == UI_ALIGN_CENTRE &&
                 e.size == ui_pct(28))
        << e.text;
}

TEST_F(SlotsTest, SaveIntoAnEmptySlotFromPausedReturnsToTheGame) {
  ASSERT_TRUE(start());
  press(KEY_ESCAPE);
  ASSERT_EQ(top(), FE_SCREEN_PAUSED);
  select("Save State");
  pass();
  press(KEY_RETURN);
  ASSERT_EQ(top(), FE_SCREEN_SAVE_STATE);
  pass();
  select("Slot 7");
  pass();
  int files = slot_files();
  press(KEY_RETURN);
  EXPECT_EQ(g_app.menu_open, 0);
  EXPECT_EQ(slot_files(), files + 1);
  EXPECT_TRUE(exists(slot_file(7)));
  EXPECT_EQ(g_app.current_slot, 7);
  EXPECT_STREQ(g_app.toast.text, "Saved to slot 7");
  std::uint64_t frames = g_app.total_frames;
  pass({}, 50);
  EXPECT_GT(g_app.total_frames, frames);
}

TEST_F(SlotsTest, SaveFromTheMainMenuStaysInTheMenu) {
  ASSERT_TRUE(start());
  fe_menu_open(FE_SCREEN_MAIN_MENU);
  pass();
  select("Save State");
  pass();
  press(KEY_RETURN);
  ASSERT_EQ(top(), FE_SCREEN_SAVE_STATE);
  pass();
  select("Slot 8");
  pass();
  press(KEY_RETURN);
  EXPECT_TRUE(exists(slot_file(8)));
  // The pass that saved still drew the whole page, with the preview of the slot as now saved.
  std::string line = frames_line();
  EXPECT_NE(line, "");
  EXPECT_EQ(line.find("Empty"), std::string::npos) << line;
  EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);
  EXPECT_EQ(g_app.running, 1);
}

TEST_F(SlotsTest, OverwriteAndDeleteOnYes) {
  ASSERT_TRUE(start());
  fill_slots();
  // Overwriting slot 5 from the in-game menu saves, makes it current and returns to the game.
  open_slots(FE_SCREEN_SAVE_STATE);
  select("Slot 5");
  pass();
  press(KEY_RETURN);
  press(KEY_LEFT);
  press(KEY_RETURN);
  EXPECT_EQ(g_app.menu_open, 0);
  EXPECT_EQ(g_app.current_slot, 5);
  EXPECT_EQ(g_app.slots[5].valid, 1);

  // Deleting slot 2 from Load State: the row reads "Empty" from the next pass on.
  open_slots(FE_SCREEN_LOAD_STATE);
  select("Slot 2");
  pass();
  press(KEY_DELETE);
  press(KEY_LEFT);
  press(KEY_RETURN);
  EXPECT_FALSE(exists(slot_file(2)));
  EXPECT_EQ(top(), FE_SCREEN_LOAD_STATE);
  pass();
  EXPECT_EQ(rows()[2], (page_row{"Slot 2", "Empty", "", 0}));
}

TEST_F(SlotsTest, LoadWithoutAGameStartsItFromTheSlot) {
  struct row {
    const char* label;
    int slot;
    int current_after;
  } rows[] = {
      {"Slot 2", 2, 2},  // its time cannot be shown, but it validated: it loads
      {"Autosave", 0, 7},
  };
  ASSERT_TRUE(start());
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    fe_game_start();
    for (int i = 0; i < 3; ++i) fe_run_frame();
    std::uint32_t counter = fake.counter;
    save_at(r.slot, r.slot ? std::numeric_limits<std::int64_t>::max() : TIME_2020);
    fe_game_stop(0);
    g_app.current_slot = 7;
    fe_menu_open(FE_SCREEN_MAIN_MENU);
    pass();
    select("Load State");
    pass();
    press(KEY_RETURN);
    ASSERT_EQ(top(), FE_SCREEN_LOAD_STATE);
    pass();
    select(r.label);
    pass();
    fake.counter = 0;
    press(KEY_RETURN);
    EXPECT_EQ(g_app.running, 1);
    EXPECT_EQ(g_app.menu_open, 0);
    EXPECT_NE(frames_line(), "");  // the page was whole in the pass that left it
    EXPECT_EQ(fake.counter, counter);
    EXPECT_EQ(g_app.current_slot, r.current_after);
  }
}

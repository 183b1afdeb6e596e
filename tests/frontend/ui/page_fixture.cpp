/*
 * Runs the program through its real start-up and main loop for the menu tests, and keeps what each
 * loop pass drew. begin_on builds a command line and starts the program. open stacks a screen on
 * Paused or the Main Menu. pass pushes keys, points the global UI trace at this fixture's buffer
 * for one pass, and splits the traced entries into rows and texts. select, press, step, row and
 * text_entry all read the last pass, so every query sees the state as last drawn.
 */
#include "frontend/screens.h"
#include "frontend/startup.h"
#include "tests/frontend/ui/page_fixture.h"

#include <algorithm>
#include <filesystem>

#include "frontend/game.h"
#include "frontend/screens.h"
#include "frontend/state.h"
#include "tests/frontend/fake_adapter.h"

std::ostream& operator<<(std::ostream& out, const page_row& row) {
  return out << "{\"" << row.label << "\", \"" << row.value << "\", \"" << row.help << "\", "
             << row.enabled << ", " << row.has_delta << "}";
}

void PageTest::SetUp() {
  PlayTest::SetUp();
  // The trace buffer holds 2048 entries, and pass hands exactly this size to each trace.
  buffer.assign(2048, ui_trace_entry{});
}

void PageTest::TearDown() {
  // The global pointer is cleared here too, so no trace keeps pointing into this fixture's buffer
  // after a test stops partway through a pass.
  g_ui_trace = nullptr;
  PlayTest::TearDown();
}

void PageTest::begin(bool game) { begin_on(&fake_adapter, path("fakegame.zip"), game); }

void PageTest::begin_on(const adapter* desc, const std::string& rom, bool game) {
  // 1280 wide and tall enough that every page shows all of its rows at once.
  std::vector<std::string> args = {"gorlund", "--window", "1280x1400"};
  // With an empty ROM no archive argument is passed, and start-up does its own search.
  if (!rom.empty()) args.push_back(rom);
  if (game) args.push_back("--no-menu");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  int status = 0;
  // The argv pointers point into the strings in args, so args must stay alive through this call.
  started = fe_startup(desc, static_cast<int>(argv.size()), argv.data(), &status);
  ASSERT_TRUE(started);
  // Fake time starts only after start-up, so each pass advances time by exactly the `ms` it is
  // given.
  use_fake_time();
  ASSERT_EQ(g_app.running, game ? 1 : 0);
}

void PageTest::open(int screen) {
  // Opens on Paused while a game runs, else on the Main Menu, so the pushed screen sits on a real
  // menu stack.
  fe_menu_open(g_app.running ? FE_SCREEN_PAUSED : FE_SCREEN_MAIN_MENU);
  fe_screen_push(screen);
  pass();
}

void PageTest::pass(std::initializer_list<int> keys, double ms) {
  for (int k : keys) push_key(k);
  // The count restarts at 0 each pass, so entries left in the buffer from earlier passes are never
  // read.
  trace = ui_trace{buffer.data(), static_cast<int>(buffer.size()), 0};
  g_ui_trace = &trace;
  pass_after(ms);
  g_ui_trace = nullptr;
  drawn_rows.clear();
  drawn_texts.clear();
  drawn_entries.assign(buffer.begin(), buffer.begin() + trace.count);
  for (int i = 0; i < trace.count; ++i) {
    const ui_trace_entry& e = buffer[i];
    if (e.kind == ui_trace_entry::ITEM)
      drawn_rows.push_back({e.text, e.value, e.help, e.enabled, e.has_delta});
    else
      drawn_texts.emplace_back(e.text);
  }
}

void PageTest::select(const std::string& label) {
  // The screen on top draws the last list of the pass (a screen beneath an overlay comes first).
  int own = static_cast<int>(drawn_rows.size()) - g_app.layout.item_count;
  for (int i = static_cast<int>(drawn_rows.size()) - 1; i >= own && i >= 0; --i)
    if (drawn_rows[i].label == label) {
      // The selection is stored relative to the top screen's own list: a match at row 10 selects
      // item 2.
      g_app.screens.selected[top()] = i - own;
      return;
    }
  ADD_FAILURE() << "no row " << label;
}

void PageTest::press(const std::string& label, int key) {
  // The row is found in a fresh pass (rows come and go with the state), brought into view by a
  // second one, and found again in case that changed the list.
  pass();
  select(label);
  pass();
  select(label);
  pass({key});
}

void PageTest::press(int scancode, Uint16 mod) {
  push_key(scancode, false, mod);
  pass();
}

void PageTest::push_mouse_motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void PageTest::push_click(int x, int y, int button) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = static_cast<Uint8>(button);
  e.button.state = SDL_PRESSED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

std::string PageTest::step(const std::string& label, int key) {
  press(label, key);
  // This extra pass draws the row after the key's change has taken effect, so the value returned
  // is the new one.
  pass();
  const page_row* r = row(label);
  // A row that vanished, as Rewind History does when Rewind goes Off, gives "(no row)" and so a
  // readable mismatch.
  return r ? r->value : "(no row)";
}

const page_row* PageTest::row(const std::string& label) const {
  // The search runs from the end, so the last match wins and the top screen's row beats one drawn
  // beneath it.
  auto it = std::find_if(drawn_rows.rbegin(), drawn_rows.rend(),
                         [&](const page_row& r) { return r.label == label; });
  return it == drawn_rows.rend() ? nullptr : &*it;
}

std::vector<std::string> PageTest::labels() const {
  std::vector<std::string> out;
  for (const page_row& r : drawn_rows) out.push_back(r.label);
  return out;
}

bool PageTest::drew(const std::string& text) const { return text_entry(text) != nullptr; }

const ui_trace_entry* PageTest::text_entry(const std::string& text) const {
  auto it = std::find_if(
      drawn_entries.rbegin(), drawn_entries.rend(),
      [&](const ui_trace_entry& e) { return e.kind == ui_trace_entry::TEXT && text == e.text; });
  return it == drawn_entries.rend() ? nullptr : &*it;
}

int PageTest::top() { return g_app.menu_open ? fe_screen_current() : -1; }

int PageTest::slot_files() {
  char path[FE_PATH_SIZE];
  fe_slot_path(1, path, sizeof path);
  int n = 0;
  std::error_code ec;
  // With an error code, a missing folder yields no entries and a count of 0 instead of throwing.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(path).parent_path(), ec)) {
    (void)entry;
    ++n;
  }
  return n;
}

/*
 * Wraps each main-loop pass in a UI trace and reads back what that pass drew. pass() points the
 * global g_ui_trace at a trace backed by the fixture's buffer, clears its count, runs the loop,
 * then detaches it. The readers only look at the first trace.count entries of the buffer. select
 * and press are built on pass, so each query sees the latest pass. The mouse helpers only queue
 * SDL events, which the next pass consumes.
 */
#include "tests/frontend/ui/menu_play_fixture.h"

#include <filesystem>
#include <ostream>

#include "frontend/state.h"

// Printed as a brace literal, so a failed row comparison shows both rows in the form the tests
// write them.
std::ostream& operator<<(std::ostream& out, const menu_row& row) {
  return out << "{\"" << row.label << "\", \"" << row.value << "\", " << row.enabled << ", \""
             << row.help << "\"}";
}

void MenuPlayTest::SetUp() {
  PlayTest::SetUp();
  // The trace holds the buffer's data pointer, so the buffer must not be resized after this point.
  buffer.resize(1024);
  trace = {buffer.data(), static_cast<int>(buffer.size()), 0};
}

void MenuPlayTest::TearDown() {
  // Detached so the global no longer refers to this fixture's buffer once the fixture is
  // destroyed.
  g_ui_trace = nullptr;
  PlayTest::TearDown();
}

void MenuPlayTest::pass(double ms) {
  // Resetting the count makes the readers see this pass alone. Passes run directly through
  // pass_after record nothing, because the trace is detached afterwards.
  trace.count = 0;
  g_ui_trace = &trace;
  pass_after(ms);
  g_ui_trace = nullptr;
}

std::vector<menu_row> MenuPlayTest::drawn_rows() const {
  std::vector<menu_row> out;
  for (int i = 0; i < trace.count; ++i) {
    const ui_trace_entry& e = buffer[i];
    if (e.kind == ui_trace_entry::ITEM) out.push_back({e.text, e.value, e.enabled, e.help});
  }
  return out;
}

std::vector<std::string> MenuPlayTest::texts() const {
  std::vector<std::string> out;
  for (int i = 0; i < trace.count; ++i) {
    if (buffer[i].kind == ui_trace_entry::TEXT) out.push_back(buffer[i].text);
  }
  return out;
}

std::vector<ui_trace_entry> MenuPlayTest::entries() const {
  return std::vector<ui_trace_entry>(buffer.begin(), buffer.begin() + trace.count);
}

bool MenuPlayTest::drew(const std::string& text) const { return text_entry(text) != nullptr; }

// Keeps scanning to the end, so the last matching entry wins over earlier ones.
const ui_trace_entry* MenuPlayTest::text_entry(const std::string& text) const {
  const ui_trace_entry* found = nullptr;
  for (int i = 0; i < trace.count; ++i) {
    if (buffer[i].kind == ui_trace_entry::TEXT && text == buffer[i].text) found = &buffer[i];
  }
  return found;
}

int MenuPlayTest::top() {
  const fe_screen_stack& s = g_app.screens;
  if (!g_app.menu_open) return -1;
  // An open menu with an empty stack is reported as the Main Menu.
  return s.depth > 0 ? s.screens[s.depth - 1] : FE_SCREEN_MAIN_MENU;
}

void MenuPlayTest::select(const std::string& label) {
  std::vector<menu_row> r = drawn_rows();
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i].label == label) {
      // The selection is the row's position in the order the last pass drew the rows.
      g_app.screens.selected[top()] = static_cast<std::int32_t>(i);
      pass();  // the footer scrolls it into view
      return;
    }
  }
  ADD_FAILURE() << "no row " << label;
}

void MenuPlayTest::press(int scancode, Uint16 mod) {
  push_key(scancode, false, mod);
  pass();
}

void MenuPlayTest::push_mouse_motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void MenuPlayTest::push_click(int x, int y, int button) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = static_cast<Uint8>(button);
  e.button.state = SDL_PRESSED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

// Counts every entry in the folder holding slot 1's file. If the folder cannot be opened, ec is
// set, the iterator is already at its end, and the count is 0.
int MenuPlayTest::slot_files() {
  char path[FE_PATH_SIZE];
  fe_slot_path(1, path, sizeof path);
  int n = 0;
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(path).parent_path(), ec)) {
    (void)entry;
    ++n;
  }
  return n;
}

#include "frontend/frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/archive.h"
#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/files.h"
#include "frontend/input.h"
#include "frontend/movie.h"
#include "frontend/notify.h"
#include "frontend/rom.h"

namespace {

constexpr int SNAPSHOT_LEVEL = 1;  // fast: a snapshot every fourth frame
constexpr int ERROR_SIZE = 300;

// What the game writes to the error stream while a frame runs (the board's report on reaching
// untranslated code: the address, the last program addresses, the registers) is caught here, so
// that it reaches the log as well.
char frame_report[8192];

std::FILE* report_stream() {
  static std::FILE* stream = fmemopen(frame_report, sizeof frame_report, "w");
  return stream;
}

// The caught text of the frame: into the log line by line when the game stopped, else on to the
// error stream as it came.
void pass_on_report(bool stopped, std::FILE* out) {
  std::FILE* stream = report_stream();
  std::fflush(stream);
  long length = std::ftell(stream);
  if (length <= 0) return;
  std::size_t n = static_cast<std::size_t>(length) < sizeof frame_report
                      ? static_cast<std::size_t>(length)
                      : sizeof frame_report - 1;
  frame_report[n] = '\0';
  if (!stopped) {
    std::fputs(frame_report, out);
  } else {
    for (char* line = frame_report; *line;) {
      char* end = std::strchr(line, '\n');
      if (end) *end = '\0';
      if (*line) fe_log("%s", line);
      if (!end) break;
      line = end + 1;
    }
  }
  std::rewind(stream);
}

std::uint8_t* entry_data(fe_rewind_entry* e) {
  return reinterpret_cast<std::uint8_t*>(e) + sizeof *e;
}

void remove_slot(int slot) {
  fe_rewind_ring& r = g_app.rewind_ring;
  r.bytes -= r.sizes[slot];
  std::free(r.entries[slot]);
  r.entries[slot] = nullptr;
  r.sizes[slot] = 0;
  --r.count;
}

void drop_oldest() {
  fe_rewind_ring& r = g_app.rewind_ring;
  remove_slot(r.head);
  r.head = (r.head + 1) % r.capacity;
}

int newest_slot() {
  const fe_rewind_ring& r = g_app.rewind_ring;
  return (r.head + r.count - 1) % r.capacity;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rewind history

void fe_rewind_free() {
  fe_rewind_ring& r = g_app.rewind_ring;
  if (r.entries)
    for (int i = 0; i < r.capacity; ++i) std::free(r.entries[i]);
  std::free(r.entries);
  std::free(r.sizes);
  r.entries = nullptr;
  r.sizes = nullptr;
  r.capacity = 0;
  r.head = 0;
  r.count = 0;
  r.bytes = 0;
  r.budget = 0;
}

void fe_rewind_reset() {
  fe_rewind_free();
  if (!g_app.settings.rewind) return;
  fe_rewind_ring& r = g_app.rewind_ring;
  r.entries = static_cast<fe_rewind_entry**>(std::calloc(FE_REWIND_CAPACITY, sizeof *r.entries));
  r.sizes = static_cast<std::uint64_t*>(std::calloc(FE_REWIND_CAPACITY, sizeof *r.sizes));
  if (!r.entries || !r.sizes) {
    // Both or neither: without either array the history stays off.
    fe_rewind_free();
    return;
  }
  r.capacity = FE_REWIND_CAPACITY;
  fe_rewind_budget_update();
}

void fe_rewind_follow_setting() {
  if (g_app.running)
    fe_rewind_reset();
  else
    fe_rewind_free();
}

void fe_rewind_budget_update() {
  fe_rewind_ring& r = g_app.rewind_ring;
  if (r.entries) r.budget = static_cast<std::uint64_t>(g_app.settings.rewind_mb) << 20;
}

void fe_rewind_follow_run() {
  fe_rewind_ring& r = g_app.rewind_ring;
  if (g_app.running && !r.game_seen) fe_rewind_reset();
  r.game_seen = g_app.running;
}

void fe_rewind_insert(fe_rewind_entry* entry, std::uint64_t size) {
  fe_rewind_ring& r = g_app.rewind_ring;
  if (!r.entries) {
    std::free(entry);
    return;
  }
  if (r.count == r.capacity) drop_oldest();
  int slot = (r.head + r.count) % r.capacity;
  r.entries[slot] = entry;
  r.sizes[slot] = size;
  r.bytes += size;
  ++r.count;
  while (r.bytes > r.budget && r.count >= 2) drop_oldest();
}

void fe_rewind_capture() {
  const adapter* d = g_app.desc;
  if (!g_app.rewind_ring.entries || !d->save_state) return;
  std::size_t raw = 0;
  std::uint8_t* blob = d->save_state(&raw);
  if (!blob) return;
  // Compressed into a scratch block first, then kept at its packed size: the budget counts what
  // the history really holds.
  std::size_t packed = archive_compress_bound(raw);
  auto* scratch = static_cast<std::uint8_t*>(std::malloc(packed));
  fe_rewind_entry* entry = nullptr;
  if (scratch && raw <= 0xFFFFFFFFu &&
      archive_compress(scratch, &packed, blob, raw, SNAPSHOT_LEVEL)) {
    entry = static_cast<fe_rewind_entry*>(std::malloc(sizeof(fe_rewind_entry) + packed));
    if (entry) {
      entry->raw_length = static_cast<std::uint32_t>(raw);
      entry->packed_length = static_cast<std::uint32_t>(packed);
      std::memcpy(entry_data(entry), scratch, packed);
    }
  }
  std::free(scratch);
  std::free(blob);
  if (entry) fe_rewind_insert(entry, sizeof(fe_rewind_entry) + entry->packed_length);
}

bool fe_rewind_step_back() {
  fe_rewind_ring& r = g_app.rewind_ring;
  if (!r.entries || r.count < 2) return false;
  int slot = newest_slot();
  fe_rewind_entry* e = r.entries[slot];
  bool loaded = false;
  auto* raw = static_cast<std::uint8_t*>(std::malloc(e->raw_length ? e->raw_length : 1));
  std::size_t raw_length = e->raw_length;
  if (raw && archive_uncompress(raw, &raw_length, entry_data(e), e->packed_length) &&
      raw_length == e->raw_length && g_app.desc->load_state) {
    char reason[128];
    loaded = g_app.desc->load_state(raw, raw_length, reason, sizeof reason) != 0;
  }
  std::free(raw);
  remove_slot(slot);
  // The game went back in time: a recording could no longer replay what was played, and a
  // playback's remaining words belong to the frames that were undone.
  if (loaded) fe_movie_stop();
  return loaded;
}

// ---------------------------------------------------------------------------------------------
// One frame

void fe_run_frame() {
  const adapter* d = g_app.desc;

  std::uint32_t word = 0;
  if (!fe_movie_next_word(&word)) word = fe_input_word_build(SDL_GetKeyboardState(nullptr));
  fe_movie_record_word(word);
  g_app.input_state.word = word;
  if (d->set_inputs) d->set_inputs(word);

  char error[ERROR_SIZE] = "";
  std::int32_t frames = 0;
  std::uint64_t start = fe_now();
  std::FILE* error_stream = stderr;
  if (report_stream()) stderr = report_stream();
  int status = d->run_frame(g_app.audio_buffer, &frames, error, sizeof error);
  stderr = error_stream;
  std::uint64_t end = fe_now();
  if (report_stream()) pass_on_report(status != 0, error_stream);
  double elapsed = g_app.perf_freq ? static_cast<double>(end - start) * 1000.0 /
                                         static_cast<double>(g_app.perf_freq)
                                   : 0;
  g_app.frame_ms = g_app.frame_ms * 0.95 + elapsed * 0.05;
  ++g_app.total_frames;
  ++g_app.fps_window_frames;

  if (status != 0) {
    g_app.running = 0;
    fe_message_box("The game stopped",
                   "%s\n\nThe native translation does not interpret instructions, so it stops "
                   "instead of guessing. "
                   "Your autosave and slots are unaffected. The log has details:\n%s",
                   error, g_app.log_path);
    return;
  }
  if (frames > 0) fe_audio_queue(g_app.audio_buffer, frames);
  if (g_app.total_frames % FE_REWIND_EVERY == 0) fe_rewind_capture();
  // While saves fail, the next one waits its turn (fe_nvram_save sets the wait).
  bool nvram_due =
      g_app.nvram_backoff ? --g_app.nvram_wait <= 0 : g_app.total_frames % FE_NVRAM_EVERY == 0;
  if (nvram_due) fe_nvram_save();
}

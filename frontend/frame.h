// One game frame (input word, run, sound, rewind capture, EEPROM autosave) and the rewind
// history: a ring of compressed snapshots within a memory budget.
#pragma once

#include <cstdint>

// One compressed snapshot in one heap block: this header, then packed_length bytes of zlib data.
struct fe_rewind_entry {
  std::uint32_t raw_length;
  std::uint32_t packed_length;
};

struct fe_rewind_ring {
  fe_rewind_entry** entries;  // none while the history is off
  std::uint64_t* sizes;       // block size of each entry
  std::int32_t capacity;
  std::int32_t head;  // oldest entry
  std::int32_t count;
  std::uint64_t bytes;
  std::uint64_t budget;
  std::int32_t rewinding;
  std::int32_t game_seen;  // a game ran at the previous check: every new run restarts the history
};

enum : int {
  FE_REWIND_CAPACITY = 4096,  // entries; one every 4 frames
  FE_REWIND_EVERY = 4,        // frames between snapshots
  FE_NVRAM_EVERY = 120,       // frames between EEPROM saves
  // A minute: the longest wait between two tries of an EEPROM save that keeps failing.
  FE_NVRAM_WAIT_MAX = 30 * FE_NVRAM_EVERY,
};

// Runs one frame of the game: the input word (a playing movie's, else the bindings'), the
// adapter's frame, its sound, the movie's recording, a rewind snapshot and the EEPROM autosave.
void fe_run_frame();

// Empties the history, and sizes it anew for the rewind setting (none while it is off).
void fe_rewind_reset();
// Frees the history.
void fe_rewind_free();

// Stores a snapshot of the running game in the history (when the history is on).
void fe_rewind_capture();

// Adds an entry of `size` bytes (header and packed data) to the history, which takes it over,
// dropping the oldest entries beyond the capacity or the budget (the newest always stays).
void fe_rewind_insert(fe_rewind_entry* entry, std::uint64_t size);

// One step back: loads the newest snapshot when at least two are held, and removes it whether
// or not the load succeeded. Returns true when a snapshot was loaded.
bool fe_rewind_step_back();

// The history's byte budget follows the `rewind_mb` setting at once; a shrunk budget drops the
// oldest entries as the next snapshot comes in. Nothing while no history is held.
void fe_rewind_budget_update();

// After the `rewind` switch changed, a running game's history starts anew under it (none when
// it went off); without a game any history is simply dropped, and the next start builds one.
void fe_rewind_follow_setting();

// A game that starts running by whatever means (a start, a state load, --state, a movie) begins
// with an empty history. Called by the main loop before the game step of every pass.
void fe_rewind_follow_run();

// Input movies (FEMOVIE1): a save-state container of the starting point followed by the input
// word of every frame after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "frontend/files.h"
#include "frontend/state_file.h"

enum : std::uint32_t { FE_MOVIE_HEADER_SIZE = 12 };  // magic "FEMOVIE1", container length

// Largest movie read: its starting state and a whole day of input words at 60 frames a second.
constexpr std::uint64_t FE_MOVIE_FILE_MAX =
    FE_MOVIE_HEADER_SIZE + FE_STATE_FILE_MAX + std::uint64_t{4} * 60 * 60 * 60 * 24;

struct fe_movie_state {
  std::FILE* recording;
  std::uint8_t* playback;
  std::uint64_t playback_size;
  std::uint64_t playback_pos;
  char recording_path[FE_PATH_SIZE];
  // Bytes of the recording known to be in its file: the header, the starting state and every
  // whole word written so far. A failed write cuts the file back to this.
  std::uint64_t recorded_bytes;
};

// The length of the longest name of a movie file.
std::size_t fe_movie_name_max();

// Ends a recording (its file closed, "Recording saved") or a playback ("Playback finished"), and
// clears the status line.
void fe_movie_stop();

// Starts recording the running game from this moment. Returns 1 when a recording started.
int fe_movie_record_start();

// The input word of this frame from a playing movie: true while a playback supplies it (the
// frame the playback ends in gets 0), false when no movie plays.
bool fe_movie_next_word(std::uint32_t* word);

// Appends the frame's word to a running recording. A failed write or flush ends the recording
// there: the file keeps the words before it, and the player is told once.
void fe_movie_record_word(std::uint32_t word);

// Finds, checks and starts the newest movie. Returns 1 when a playback started.
int fe_movie_play_latest();

// Checks a whole movie file (a heap block, which this takes over) and starts playing it, with the
// notices and the message box of a refusal (a file whose words do not end at its end is refused);
// `name` is the file's name for the status line. Returns 1 when a playback started.
int fe_movie_play(std::uint8_t* data, std::uint64_t length, const char* name);

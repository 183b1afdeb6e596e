// Input movies (FEMOVIE1): a save-state container of the starting point followed by the input
// word of every frame after it.
#pragma once

#include <cstdint>

enum : std::uint32_t { FE_MOVIE_HEADER_SIZE = 12 };  // magic "FEMOVIE1", container length

// Starts recording the running game from this moment. Returns 1 when a recording started.
int fe_movie_record_start();

// Closes a running recording with its notice (a state load or a rewind step ends it: the file
// could no longer replay what was played).
void fe_movie_stop_recording();

// The input word of this frame from a playing movie: true while a playback supplies it (the
// frame the playback ends in gets 0), false when no movie plays.
bool fe_movie_next_word(std::uint32_t* word);

// Appends the frame's word to a running recording.
void fe_movie_record_word(std::uint32_t word);

// Finds, checks and starts the newest movie. Returns 1 when a playback started.
int fe_movie_play_latest();

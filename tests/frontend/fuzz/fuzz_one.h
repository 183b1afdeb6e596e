// One input of each frontend fuzz target, shared with the test that replays the inputs kept in
// tests/frontend/fuzz/regressions/: the settings store, the game profile reader and the movie
// reader. Each returns an empty text, or what went wrong (the fuzz target then aborts).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/archive.h"
#include "frontend/app.h"
#include "frontend/ini.h"
#include "frontend/movie.h"
#include "frontend/profile.h"
#include "tests/frontend/fake_adapter.h"
#include "tests/fuzz/memory_file.h"

// settings.ini: the text loads, and what the store writes of it loads back to the very same text.
inline std::string fuzz_ini_one(fuzz_memory_file& file, const std::uint8_t* data,
                                std::size_t size) {
  if (!file.put(data, size)) return "cannot stage the input";
  std::string problem;
  fe_ini first{}, second{};
  std::size_t length = 0, again_length = 0;
  char* text = nullptr;
  char* again = nullptr;
  if (fe_ini_load(&first, file.path) != 1) {
    problem = "the file did not load";
  } else if (!(text = fe_ini_format(&first, &length))) {
    problem = "the store could not be written";
  } else if (!file.put(reinterpret_cast<const std::uint8_t*>(text), length) ||
             fe_ini_load(&second, file.path) != 1) {
    problem = "the written text did not load";
  } else if (second.count != first.count) {
    problem = "the written text holds another number of entries";
  } else if (!(again = fe_ini_format(&second, &again_length)) || again_length != length ||
             std::memcmp(text, again, length) != 0) {
    problem = "the written text does not load back to itself";
  }
  for (int i = 0; problem.empty() && i < first.count; ++i) {
    const char* v = fe_ini_get(&second, fe_ini_section(&first, i), fe_ini_key(&first, i));
    if (!v || std::strcmp(v, fe_ini_value(&first, i)) != 0)
      problem = "an entry changed on the way through the file";
  }
  std::free(text);
  std::free(again);
  fe_ini_free(&first);
  fe_ini_free(&second);
  return problem;
}

// A game profile: accepted or refused with a reason, and an accepted one within its limits.
inline std::string fuzz_profile_one(const std::uint8_t* data, std::size_t size) {
  // An exact copy: the reader must stay within the length it is given.
  auto* text = static_cast<char*>(std::malloc(size ? size : 1));
  if (!text) return "";
  if (size) std::memcpy(text, data, size);
  fe_profile p;
  int ok = fe_profile_parse(&p, text, size);
  std::free(text);
  auto terminated = [](const char* s, std::size_t n) { return std::memchr(s, 0, n) != nullptr; };
  if (!terminated(p.id, sizeof p.id) || !terminated(p.title, sizeof p.title) ||
      !terminated(p.subtitle, sizeof p.subtitle) ||
      !terminated(p.manufacturer, sizeof p.manufacturer) || !terminated(p.year, sizeof p.year) ||
      !terminated(p.rom_hint, sizeof p.rom_hint) || !terminated(p.error, sizeof p.error))
    return "a text field is not terminated";
  if (ok != p.ok) return "the result and the record disagree";
  if (!ok) return p.error[0] ? "" : "a refusal without a reason";
  if (p.players < 0 || p.players > 8) return "players out of range";
  if (!(p.aspect >= 0 && p.aspect <= 4.0)) return "aspect out of range";
  return "";
}

// The frontend as the movie reader needs it: the fake game loaded, its files in a temporary folder.
inline void fuzz_movie_setup(const std::string& folder) {
  std::memset(&g_app, 0, sizeof g_app);
  g_app.desc_copy = fake_adapter;
  g_app.desc = &g_app.desc_copy;
  g_app.perf_freq = 1000;
  std::snprintf(g_app.movies_dir, FE_PATH_SIZE, "%s", folder.c_str());
  std::string rom = folder + "/fakegame.zip";
  fake_write_rom(rom);
  char message[256];
  fake_adapter.load_rom(rom.c_str(), message, sizeof message);
}

// A movie file: refused, or played to its end word by word, never reading past the file. An input
// starting with 'C' is a movie whose container checksum is made right first (and whose 'C' is an
// 'F' again), so that crafted values reach the checks behind the checksum.
inline std::string fuzz_movie_one(const std::uint8_t* data, std::size_t size) {
  auto* copy = static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
  if (!copy) return "";
  if (size) std::memcpy(copy, data, size);
  if (size >= FE_MOVIE_HEADER_SIZE && copy[0] == 'C') {
    copy[0] = 'F';
    std::uint64_t n =
        copy[8] | copy[9] << 8 | copy[10] << 16 | static_cast<std::uint64_t>(copy[11]) << 24;
    if (n >= 4 && FE_MOVIE_HEADER_SIZE + n <= size) {
      std::uint8_t* container = copy + FE_MOVIE_HEADER_SIZE;
      std::uint32_t crc = archive_crc32(0, container, n - 4);
      for (int i = 0; i < 4; ++i) container[n - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
  }
  g_app.menu_open = 0;
  g_app.screens.depth = 0;
  g_app.running = 0;
  std::string problem;
  if (fe_movie_play(copy, size, "fuzz.femv")) {
    if (!g_app.movie.playback || g_app.movie.playback_pos > size)
      problem = "the playback starts past the file";
    std::uint64_t words = 0;
    std::uint32_t word = 0;
    while (problem.empty() && g_app.movie.playback && fe_movie_next_word(&word)) {
      if (++words > size / 4 + 1) problem = "the playback gives more words than the file holds";
    }
  } else if (g_app.movie.playback) {
    problem = "a refused movie plays";
  }
  fe_movie_stop();
  return problem;
}

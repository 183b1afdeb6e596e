// A fresh temporary folder as HOME and XDG_DATA_HOME with SDL's dummy drivers, for the frontend
// benchmarks; removed again at the end.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/startup.h"

struct temp_home {
  std::string dir;
  temp_home() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "fe_bench_XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    dir = mkdtemp(buf.data()) ? buf.data() : "/tmp";
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  ~temp_home() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Starts the program with these arguments (the program's name first); true when a game runs.
inline bool bench_game_start(const adapter* desc, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  int status = 0;
  return fe_startup(desc, static_cast<int>(argv.size()), argv.data(), &status) && g_app.running;
}

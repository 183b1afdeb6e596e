// The picture command: one PNG of every menu screen and of the gadgets over the game, at
// 1280 x 720, 480 x 270 and 320 x 240, on the ROM set the build translates. Usage:
//   gorlund_screens [OUT_DIR] [--rom PATH] [--frames N] [--opengl]
// writes OUT_DIR/<width>x<height>/NN_<screen>.png (OUT_DIR defaults to "screens") and the
// program's log to OUT_DIR/screens.log. With --opengl the pictures are drawn in a window on the X
// display by the default (OpenGL) renderer, as players see them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/screenshot.h"
#include "tests/frontend/ui/screens/screens.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::string out_dir = "screens", rom = GORLUND_ROMSET_ARCHIVE;
  int frames = 300;
  bool opengl = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rom") == 0 && i + 1 < argc) {
      rom = argv[++i];
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--opengl") == 0) {
      opengl = true;
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "usage: %s [OUT_DIR] [--rom PATH] [--frames N] [--opengl]\n", argv[0]);
      return 2;
    } else {
      out_dir = argv[i];
    }
  }
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  fs::path log = fs::path(out_dir) / "screens.log";
  // The program logs every step to the standard error stream: into a file of its own here.
  if (!std::freopen(log.c_str(), "w", stderr)) {
    std::printf("cannot write %s\n", log.c_str());
    return 1;
  }
  const int sizes[][2] = {{1280, 720}, {480, 270}, {320, 240}};
  for (const auto& size : sizes) {
    std::string name = std::to_string(size[0]) + "x" + std::to_string(size[1]);
    fs::path folder = fs::path(out_dir) / name;
    fs::path work =
        fs::temp_directory_path() / ("gorlund_screens_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(work, ec);
    fs::create_directories(folder, ec);
    std::vector<screens_picture> pictures;
    std::string error;
    bool ok =
        screens_render({rom, work.string(), size[0], size[1], frames, opengl}, &pictures, &error);
    fs::remove_all(work, ec);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const screens_picture& p = pictures[i];
      char number[8];
      std::snprintf(number, sizeof number, "%02zu_", i + 1);
      fs::path file = folder / (number + p.name + ".png");
      if (!fe_png_write(file.c_str(), p.rgb.data(), p.width, p.height)) {
        std::printf("cannot write %s\n", file.c_str());
        return 1;
      }
    }
    std::printf("%s: %zu pictures in %s\n", name.c_str(), pictures.size(), folder.c_str());
    if (!ok) {
      std::printf("%s: %s (log: %s)\n", name.c_str(), error.c_str(), log.c_str());
      return 1;
    }
  }
  return 0;
}

// Every screen seen: the program started on a ROM set under SDL's dummy video driver and software
// renderer (or on an X display with the default renderer), taken through each menu screen and the
// gadgets over the game, one picture each. Used by the picture command and by the test that keeps
// a few of the pictures' checksums.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct screens_picture {
  std::string name;  // "main_menu", "main_menu_game", ... (the pictures come in a fixed order)
  int width, height;
  std::vector<std::uint8_t> rgb;  // packed RGB, row by row
};

struct screens_request {
  std::string rom;   // the ROM archive the program starts on
  std::string work;  // an empty folder for the data folder, home and the folder ROM Selection shows
  int width, height;
  int frames;  // game frames run before the pictures with the game
  // Through the renderer players get by default (OpenGL on an X display) instead of the software
  // renderer without a display.
  bool opengl = false;
};

// Draws every picture in order. False with a reason when the program could not start or a
// picture could not be read back.
bool screens_render(const screens_request& request, std::vector<screens_picture>* out,
                    std::string* error);

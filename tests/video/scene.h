// Video test scenes: a video block set up by direct register and memory writes, the board
// test set's graphics decoded once, and the tools to check a picture (pixel probes, a CRC-32
// of the whole picture, and a PNG written on request).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "video/video.h"

// The decoded test graphics: tiles with the fifth plane, sprite cells, at the real counts.
const video_graphics* scene_graphics();

// Palette fixture: colour n is red 0x08 + 0x10 x bits 7-10 of n, green 0x08 + 0x10 x bits
// 3-6, blue 0x10 + 0x20 x bits 0-2, so a pixel tells its colour index (scene_colour_index)
// and neighbouring pens look different.
uint32_t scene_colour(uint32_t n);
int scene_colour_index(uint32_t pixel);  // -1 when the pixel is no palette fixture colour

struct scene {
  std::unique_ptr<video_state> v;
  std::vector<uint32_t> picture;

  // Reset, fixture palette, background 0x000000, gate open with every layer and sprites.
  scene();

  void reg(unsigned r, uint16_t value) { tessel_write_reg(v.get(), r, value, 0xFFFF); }
  void prl(unsigned r, uint8_t value) { v->priorel_regs[r] = value; }
  void blnd(unsigned r, uint16_t value) { v->blendel_regs[r] = value; }
  void background(uint32_t rgb);
  // Layer L's rectangle in the page grid: first column and row, columns and rows (1-4).
  void layout(int layer, int x, int y, int w, int h);
  void cell(int page, int row, int column, uint16_t attr, uint16_t code);
  void fill_page(int page, uint16_t attr, uint16_t code);
  // Sprite s's eight words.
  void sprite(int s, std::initializer_list<uint16_t> words);

  const std::vector<uint32_t>& render();
  uint32_t at(int x, int y) const { return picture[static_cast<size_t>(y) * VIDEO_WIDTH + x]; }
  int index_at(int x, int y) const { return scene_colour_index(at(x, y)); }
  uint32_t crc() const;
  // With GORLUND_VIDEO_PNG set to a folder, writes the picture there as <name>.png.
  void save_png(const std::string& name) const;
};

// Writes pixels (0x00RRGGBB) as an 8-bit RGB PNG; false on failure.
bool scene_write_png(const std::string& path, const uint32_t* pixels, int width, int height);

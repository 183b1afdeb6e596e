// Fixture of the menu tests: the software renderer on a surface (dummy video driver, no window),
// the fake adapter's descriptor in a zeroed application record, pixel read-back and the trace of
// drawn texts and rows.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontend/app.h"
#include "frontend/ui/ui.h"
#include "tests/frontend/frontend_test.h"

class UiTest : public FrontendTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh surface and renderer of this output size; the UI unit follows it as in a pass.
  void output(int w, int h);
  // The pixel at x, y as 0xRRGGBB (the surface is opaque).
  std::uint32_t pixel(int x, int y) const;
  // The first and last lit (non-black) column of row y within [x0, x1); -1, -1 when dark.
  std::pair<int, int> lit_span(int y, int x0, int x1) const;
  // Fills the whole output with one colour 0xRRGGBB.
  void clear(std::uint32_t rgb);
  // Writes the output as a PNG (for looking at it).
  void save_png(const std::string& file) const;

  // Starts recording drawn texts and rows; the entries recorded since.
  void trace_on();
  std::vector<ui_trace_entry> traced() const;
  // The texts drawn since trace_on, in order.
  std::vector<std::string> texts() const;

  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;

 private:
  // Frees the font, the textures the window keeps, the renderer and the surface.
  void release();

  std::vector<ui_trace_entry> trace_buffer;
  ui_trace trace{};
};

// The menus' drawing cost with the software renderer at 1280 x 720: one menu pass over a running
// game with something changed (the window composition with the ambient glow border, the dimmed
// picture and the panel, then a page of a header, 12 rows with values and the footer), an idle
// menu's pass (the Paused screen over the held game, nothing changing), and the font's creation
// at start-up (inflating the atlas and uploading the texture).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "frontend/app.h"
#include "frontend/loop.h"
#include "frontend/ui/ui.h"
#include "tests/frontend/fake_adapter.h"

namespace {

constexpr int OUTPUT_W = 1280, output_h = 720;

struct scene {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;

  bool open() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    std::memset(&g_app, 0, sizeof g_app);
    g_app.desc_copy = fake_adapter;
    g_app.desc = &g_app.desc_copy;
    g_app.perf_freq = SDL_GetPerformanceFrequency();
    surface = SDL_CreateRGBSurfaceWithFormat(0, OUTPUT_W, output_h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) return false;
    g_app.renderer = renderer;
    return true;
  }

  void close() {
    ui_font_destroy();
    for (SDL_Texture* t : {g_app.game_texture, g_app.glow_texture, g_app.backdrop_texture})
      if (t) SDL_DestroyTexture(t);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    std::memset(&g_app, 0, sizeof g_app);
    SDL_Quit();
  }
};

// A game picture of colour bars, so the glow has something to average.
SDL_Texture* game_picture(SDL_Renderer* r, int w, int h) {
  SDL_Texture* t =
      SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!t) return nullptr;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels[static_cast<std::size_t>(y) * w + x] = 0xff000000u | (x * 8 / w * 0x1f3d5b) | y;
  SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
  return t;
}

// The median of the samples, in milliseconds, as the counter median_ms.
double report_median(benchmark::State& state, std::vector<double>& samples) {
  std::sort(samples.begin(), samples.end());
  double median = samples.empty() ? 0 : samples[samples.size() / 2];
  state.counters["median_ms"] = median;
  return median;
}

// A settings page's rows: labels, values that change with left and right, one disabled row.
void page() {
  static const char* const labels[12] = {
      "Scaling",       "Aspect ratio",  "Filter",     "VSync", "Pacing", "Scanlines",
      "Phosphor mask", "Mask strength", "Brightness", "Gamma", "Border", "Accent colour"};
  ui_header("Display", "Changes apply at once");
  for (int i = 0; i < 12; ++i) {
    std::int32_t delta;
    char value[32];
    std::snprintf(value, sizeof value, "%d%%", 50 + i * 5);
    ui_item(labels[i], value, i != 7, &delta, "Left and right change the value.");
  }
  ui_footer();
}

// Passes of the whole window as the main loop draws it, the Paused screen open over the held
// game with the ambient glow border. A busy pass has something new to show: the game's picture
// (so the border, the dimmed picture and the panel are composed again rather than copied from
// the last pass) and a settings page over the Paused screen. An idle one has nothing changed.
void menu_passes(benchmark::State& state, bool busy) {
  scene s;
  if (!s.open() || !ui_font_create(s.renderer)) {
    state.SkipWithError("no software renderer");
    s.close();
    return;
  }
  g_app.game_texture = game_picture(s.renderer, fake_adapter.width, fake_adapter.height);
  g_app.settings.border = 2;  // ambient glow
  g_app.running = 1;
  g_app.menu_open = 1;
  g_app.screens.screens[0] = FE_SCREEN_PAUSED;
  g_app.screens.depth = 1;
  if (busy) g_app.screens.selected[FE_SCREEN_PAUSED] = 3;
  std::vector<double> samples;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    g_app.menu_input = fe_menu_input{};
    if (busy) ++g_app.picture_serial;
    fe_draw_window();
    if (busy) page();
    SDL_RenderFlush(s.renderer);
    samples.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  // The share of one core at 60 passes a second.
  state.counters["core_at_60hz"] = report_median(state, samples) * 60 / 1000;
  s.close();
}

void BM_MenuPass(benchmark::State& state) { menu_passes(state, true); }
BENCHMARK(BM_MenuPass)->Unit(benchmark::kMillisecond);

void BM_IdleMenuPass(benchmark::State& state) { menu_passes(state, false); }
BENCHMARK(BM_IdleMenuPass)->Unit(benchmark::kMillisecond);

void BM_FontCreate(benchmark::State& state) {
  scene s;
  if (!s.open()) {
    state.SkipWithError("no software renderer");
    s.close();
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bool ok = ui_font_create(s.renderer);
    samples.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (!ok) {
      state.SkipWithError("font creation failed");
      break;
    }
    ui_font_destroy();
  }
  report_median(state, samples);
  s.close();
}
BENCHMARK(BM_FontCreate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// video_render on a busy picture (four scrolling layers with line scroll and blending, 256
// zoomed sprites with shadows) and on the heaviest picture we can build (every layer blended
// over the whole screen, 256 sprites each covering the screen with a normal and a shadow pass).
// Both also with the inner loops of each build (plain, SSE2; the unsuffixed figures use the
// widest the processor has).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "tests/video/test_graphics.h"
#include "video/render_internal.h"
#include "video/video.h"

namespace {

const video_graphics* graphics() { return test_graphics(); }

void write(video_state* v, unsigned reg, uint16_t value) {
  tessel_write_reg(v, reg, value, 0xFFFF);
}

// Common set-up: palette, four layers of 2 x 2 pages full of tiles, line-scroll tables.
std::unique_ptr<video_state> layered_state() {
  auto v = std::make_unique<video_state>();
  video_reset(v.get());
  for (int n = 0; n < 4096; n++) v->palette[n] = static_cast<uint16_t>(n * 0x9E37);
  v->blendel_regs[0] = 0x20;
  v->blendel_regs[1] = 0x4060;
  v->blendel_regs[15] = 1;
  v->priorel_regs[45] = 0x1F;
  write(v.get(), 3, 0x40);
  write(v.get(), 1, 0xFF);
  for (int l = 0; l < 4; l++) {
    write(v.get(), 8 + l, static_cast<uint16_t>((l & 2) << 3 | 1));   // rows 0-1 or 2-3
    write(v.get(), 12 + l, static_cast<uint16_t>((l & 1) << 4 | 1));  // columns 0-1 or 2-3
    write(v.get(), 16 + l, static_cast<uint16_t>(-37 * (l + 1)));
    write(v.get(), 20 + l, static_cast<uint16_t>(91 * l - 20));
    v->priorel_regs[23 + l] = static_cast<uint8_t>(l);
  }
  v->priorel_regs[7] = 0x30;
  v->priorel_regs[10] = 0x28;
  v->priorel_regs[13] = 0x18;
  v->priorel_regs[14] = 0x08;
  for (int p = 0; p < 16; p++) {
    for (int i = 0; i < 2048; i++) {
      v->vram[p * 4096 + 2 * i] = static_cast<uint16_t>((i * 13 + p * 7) & 0xFF);
      v->vram[p * 4096 + 2 * i + 1] = static_cast<uint16_t>((i * 5 + p) % 40);
    }
  }
  write(v.get(), 24, 0x1B);  // line-scroll tables in page 15
  return v;
}

std::unique_ptr<video_state> busy_state() {
  auto v = layered_state();
  write(v.get(), 5, 0x0060);  // layers 0 and 1 per line, 2 per band, 3 whole
  for (int e = 0; e < 2048; e++) {
    v->vram[15 * 4096 + 2 * e + 1] =
        static_cast<uint16_t>((e % 64 < 32 ? e % 64 : 64 - e % 64) + e / 512 * 100);
  }
  v->priorel_regs[33] = 0x44;  // layers 1 and 3 blended
  v->blendel_regs[13] = 0x10;
  v->blendel_regs[14] = 0x2500;
  v->blendel_regs[2] = 0x1E0;  // shadow groups 0-2 active
  v->blendel_regs[6] = 0x020;
  v->blendel_regs[10] = 0x1C0;
  v->priorel_regs[37] = 0x10;
  v->priorel_regs[38] = 0x20;
  v->priorel_regs[39] = 0x30;
  for (int s = 0; s < 256; s++) {
    uint16_t* w = &v->sprite_ram[8 * s];
    w[0] = static_cast<uint16_t>(0x8000 | ((s % 3) << 8) | ((s % 2) << 10) | ((s & 3) << 12) |
                                 (s * 7 & 0xFF));
    w[1] = static_cast<uint16_t>(s * 64 + s % 64);
    w[2] = static_cast<uint16_t>((1001 - 16 - (s * 37) % 224) & 0x3FF);
    w[3] = static_cast<uint16_t>((40 + (s * 91) % 384 - 962) & 0x3FF);
    w[4] = static_cast<uint16_t>(40 + s % 60);
    w[5] = static_cast<uint16_t>(50 + s % 50);
    w[6] = static_cast<uint16_t>((s & 31) | ((s % 8) << 5) | ((s % 4) << 10) |
                                 (s % 16 == 5 ? 0x300 : 0));
  }
  return v;
}

std::unique_ptr<video_state> worst_state() {
  auto v = layered_state();
  write(v.get(), 5, 0x0000);  // every layer scrolled per line
  for (int e = 0; e < 2048; e++) v->vram[15 * 4096 + 2 * e + 1] = static_cast<uint16_t>(e * 3);
  for (int p = 0; p < 16; p++) {
    for (int i = 0; i < 2048; i++)
      v->vram[p * 4096 + 2 * i + 1] = static_cast<uint16_t>(8 + i % 30);  // no holes
  }
  v->priorel_regs[33] = 0x55;  // every layer blended
  v->blendel_regs[13] = 0x10;
  for (int g = 0; g < 3; g++) v->blendel_regs[2 + 3 * g] = 0x1C0;
  v->priorel_regs[37] = 0x40;  // shadow passes behind the sprites' own passes: each one shades
  v->sprigg_wregs[6] = 0x20;   // shadows at the sprites' own priorities, all different
  for (int s = 0; s < 256; s++) {
    uint16_t* w = &v->sprite_ram[8 * s];
    w[0] =
        static_cast<uint16_t>(0x8000 | 0x0F00 | (255 - s));  // 8 x 8 cells, later sprites in front
    w[1] = static_cast<uint16_t>(64 + s * 64);               // odd blocks: pen 15 patches
    w[2] = static_cast<uint16_t>((1001 - 128) & 0x3FF);
    w[3] = static_cast<uint16_t>((232 - 962) & 0x3FF);
    w[4] = 12;  // cells of about 85 pixels: the 8 x 8 block covers the screen
    w[5] = 12;
    w[6] = static_cast<uint16_t>((s & 31) | ((s % 8) << 5) | (2 << 10));  // code 2: normal + shadow
  }
  return v;
}

// Variations of a picture.
void as_built(video_state*) {}
void layers_only(video_state* v) { v->priorel_regs[45] = 0x0F; }
void sprites_only(video_state* v) { v->priorel_regs[45] = 0x10; }
void sprites_without_shadows(video_state* v) {
  sprites_only(v);
  v->blendel_regs[2] = v->blendel_regs[6] = v->blendel_regs[10] = 0;
}

void BM_VideoRender(benchmark::State& state, std::unique_ptr<video_state> (*make)(),
                    void (*vary)(video_state*), render_path path) {
  if (!render_use_path(path)) {
    state.SkipWithError("this build or processor lacks the path");
    return;
  }
  auto v = make();
  vary(v.get());
  std::vector<uint32_t> pixels(VIDEO_WIDTH * VIDEO_HEIGHT);
  video_render_frame(v.get(), graphics(), pixels.data());  // shadow tables built once
  for (auto _ : state) {
    video_render_frame(v.get(), graphics(), pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  render_use_path(render_widest_path());
}
const render_path widest = render_widest_path();
BENCHMARK_CAPTURE(BM_VideoRender, busy, busy_state, as_built, widest)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_VideoRender, busy_layers, busy_state, layers_only, widest)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_VideoRender, busy_sprites, busy_state, sprites_only, widest)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_VideoRender, busy_sprites_unshadowed, busy_state, sprites_without_shadows,
                  widest)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_VideoRender, worst_case, worst_state, as_built, widest)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_VideoRender, busy_sse2, busy_state, as_built, render_path::sse2)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_VideoRender, busy_plain, busy_state, as_built, render_path::plain)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_VideoRender, worst_case_sse2, worst_state, as_built, render_path::sse2)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_VideoRender, worst_case_plain, worst_state, as_built, render_path::plain)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The busy picture while the shadow deltas change every call: three table rebuilds a call.
void BM_VideoRenderBusyShadowRebuild(benchmark::State& state) {
  auto v = busy_state();
  std::vector<uint32_t> pixels(VIDEO_WIDTH * VIDEO_HEIGHT);
  uint16_t k = 0;
  for (auto _ : state) {
    for (int g = 0; g < 3; g++)
      v->blendel_regs[2 + 3 * g] = static_cast<uint16_t>(0x1C0 + (k & 15));
    k++;
    video_render_frame(v.get(), graphics(), pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_VideoRenderBusyShadowRebuild)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

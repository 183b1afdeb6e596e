// Picture composition: colours, the Priorel painting order, the output crop and the
// register dump.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "video/render_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Allocated once for the process; nothing but the shadow tables' cache carries over.
render_work g_work;

// Set by render_use_path, or on the first frame to the widest path when nothing chose one.
const render_kernels* g_kernels = nullptr;  // chosen at the first picture

// A 9-bit two's-complement value: 0x0FF gives 255, 0x100 gives -256 and 0x1FF gives -1.
int32_t shadow_delta(uint16_t reg) {
  const int32_t d = reg & 0x1FF;
  return (d & 0x100) ? d - 512 : d;
}

uint32_t shadow_channel(uint32_t c5, int32_t delta, bool wrap) {
  // The 5-bit channel widens to 8 bits by repeating its top bits (31 gives 255, 16 gives 132).
  // Adding the delta then either wraps (250 + 10 gives 4) or clamps to 0..255.
  const int32_t c = static_cast<int32_t>((c5 << 3) | (c5 >> 2)) + delta;
  if (wrap) return static_cast<uint32_t>(c) & 0xFF;
  return static_cast<uint32_t>(std::clamp(c, 0, 255));
}

void rebuild_shadow_table(render_shadow_table* t) {
  // Each channel depends on its own five bits only: three small tables, then every entry.
  const bool wrap = t->wrap != 0;
  uint32_t red[32], green[32], blue[32];
  for (uint32_t c = 0; c < 32; c++) {
    red[c] = shadow_channel(c, t->red, wrap) << 16;
    green[c] = shadow_channel(c, t->green, wrap) << 8;
    blue[c] = shadow_channel(c, t->blue, wrap);
  }
  // Index bits 10-14 are red, bits 5-9 green and bits 0-4 blue; each entry is 0xRRGGBB.
  for (uint32_t i = 0; i < 32768; i++)
    t->colour[i] = red[i >> 10] | green[(i >> 5) & 31] | blue[i & 31];
}

// The keys of the three tables, and their colours where the kernels read them.
void update_shadow_tables(render_work* w, const render_kernels* k, const video_state* v) {
  const int32_t wrap = v->blendel_regs[15] & 0x20;
  for (int g = 0; g < 3; g++) {
    int32_t d[3];
    bool active = false;
    for (int c = 0; c < 3; c++) {
      d[c] = shadow_delta(v->blendel_regs[2 + 3 * g + c]);
      // A group counts as active only when some delta exceeds 7 either way; add_sprite_passes adds
      // no shadow pass for an inactive group. Clamping only moves -256 to -255.
      if (d[c] < -7 || d[c] > 7) active = true;
      d[c] = std::clamp(d[c], -255, 255);
    }
    w->shadow_active[g] = active;
    render_shadow_table* t = &w->shadow[g];
    const bool same_key = t->red == d[0] && t->green == d[1] && t->blue == d[2] && t->wrap == wrap;
    // The 32768-entry rebuild is skipped when the key is unchanged and the table is either already
    // built or the kernels never read its colours.
    if (same_key && (t->valid || !k->shadow_colours)) continue;
    t->red = d[0];
    t->green = d[1];
    t->blue = d[2];
    t->wrap = wrap;
    t->valid = k->shadow_colours;
    if (t->valid) rebuild_shadow_table(t);
  }
}

void add_entry(render_work* w, uint32_t key, int32_t sprite, uint32_t code, uint32_t colour) {
  // Four layers plus at most two passes for each of 256 sprites make 516 entries, so
  // build_draw_list stays under the 518 limit.
  if (w->count >= RENDER_MAX_ENTRIES) return;
  w->entries[w->count] = render_draw_entry{key, sprite, code, colour};
  w->count++;
}

void add_sprite_passes(render_work* w, const video_state* v, uint32_t s) {
  const uint16_t* spr = &v->sprite_ram[8 * s];
  if (!(spr[0] & 0x8000)) return;
  const uint16_t wreg6 = v->sprigg_wregs[6];
  // The order byte is inverted when bit 4 of Sprigg write register 6 is set, which reverses how
  // sprites rank within one priority.
  const uint32_t order = (spr[0] & 0xFF) ^ ((wreg6 & 0x10) ? 0xFF : 0);
  const uint16_t w6 = spr[6];
  const bool blended = (w6 & 0x300) == 0x300;
  // When both word-6 bits 8 and 9 are set, the sprite is blended at priority 28 with blend
  // selector 3; otherwise bits 5-7 give priority 0, 8, ... 56.
  const uint32_t pri = blended ? 28 : ((w6 >> 5) & 7) * 8;
  const uint32_t shadow_code = (w6 >> 10) & 3;
  const uint32_t colour =
      ((w6 & 0x1Fu) | (static_cast<uint32_t>(v->priorel_regs[27]) << 4)) | (blended ? 3u << 16 : 0);
  // A shadow pass takes the sprite's own priority when bit 5 of Sprigg write register 6 is set;
  // otherwise it takes Priorel register 37 + group.
  auto shadow_pri = [&](uint32_t g) { return (wreg6 & 0x20) ? pri : v->priorel_regs[37 + g]; };
  // The key holds priority in bits 24-31, order in 16-23, sprite number in 8-15, mode in 4-7 and
  // group in 0-3, so the sort ranks by priority, then order, then sprite.
  auto add = [&](uint32_t p, uint32_t mode, uint32_t group) {
    add_entry(w, p << 24 | order << 16 | s << 8 | mode << 4 | group, static_cast<int32_t>(8 * s),
              spr[1], colour);
  };

  // Code 0 adds one colour pass. Code 1 with Sprigg register 5 bit 5 clear adds only a group-0
  // shadow pass (nothing for a blended sprite). Any other code adds a colour pass, plus a shadow
  // pass in group code - 1 when unblended and that group is active.
  if (shadow_code == 0) {
    add(pri, blended ? 2 : 0, 0);
  } else if (shadow_code == 1 && !(v->sprigg_regs[5] & 0x20)) {
    if (!blended && w->shadow_active[0]) add(shadow_pri(0), 5, 0);
  } else {
    const uint32_t g = shadow_code - 1;
    add(pri, blended ? 3 : 1, 0);
    if (!blended && w->shadow_active[g]) add(shadow_pri(g), 4, g);
  }
}

// Painter's order: descending key; equal keys in the reverse of the order they were added.
void build_draw_list(render_work* w, const video_state* v) {
  w->count = 0;
  static constexpr int kLayerPriorityReg[4] = {7, 10, 13, 14};
  // Ascending priority byte, equal bytes by ascending layer number (an insertion sort).
  int layers[4] = {0, 1, 2, 3};
  // The sort is stable: with registers 7, 10, 13 and 14 holding 2, 1, 2 and 0, the layers come out
  // as 3, 1, 0, 2.
  for (int i = 1; i < 4; i++) {
    const int l = layers[i];
    int j = i;
    for (; j > 0 && v->priorel_regs[kLayerPriorityReg[layers[j - 1]]] >
                        v->priorel_regs[kLayerPriorityReg[l]];
         j--) {
      layers[j] = layers[j - 1];
    }
    layers[j] = l;
  }
  for (int l : layers) {
    // A layer key carries only its priority byte, so a sprite pass with that priority and zero
    // lower fields ties with it.
    add_entry(w, static_cast<uint32_t>(v->priorel_regs[kLayerPriorityReg[l]]) << 24, -1,
              static_cast<uint32_t>(l), 0);
  }
  for (uint32_t s = 0; s < 256; s++) add_sprite_passes(w, v, s);

  for (int i = 0; i < w->count; i++) {
    // The entry number in the low half breaks ties: after the descending sort, equal keys run from
    // the last added to the first.
    w->order[i] = static_cast<uint64_t>(w->entries[i].key) << 32 | static_cast<uint32_t>(i);
  }
  std::sort(w->order, w->order + w->count, [](uint64_t a, uint64_t b) { return a > b; });
}

bool layer_filtered_out(int layer) {
  const char* filter = std::getenv("GR_LAYERS");
  // When GR_LAYERS is set, only layers whose digit appears in it are drawn; for example, "02"
  // draws layers 0 and 2.
  return filter && !std::strchr(filter, '0' + layer);
}

void paint_draw_list(render_work* w, const render_kernels* k, const video_state* v,
                     const video_graphics* gfx) {
  // Bits 0-3 enable layers 0-3 and bit 4 enables every sprite pass.
  const uint8_t enables = v->priorel_regs[45];
  const uint8_t r33 = v->priorel_regs[33];
  for (int i = 0; i < w->count; i++) {
    const render_draw_entry* e = &w->entries[static_cast<uint32_t>(w->order[i])];
    if (e->sprite < 0) {
      const int layer = static_cast<int>(e->code);
      if (!(enables & (1u << layer))) continue;
      if (layer_filtered_out(layer)) continue;
      // 0xFF forces selector 0, which means no blending, for every layer; otherwise each layer has
      // two bits, such as bits 4-5 for layer 2.
      const unsigned selector = r33 == 0xFF ? 0 : (r33 >> (2 * layer)) & 3;
      const uint32_t alpha = render_blend_level(v, selector);
      // A layer at level 0 would leave the picture unchanged, so it is skipped.
      if (alpha == 0) continue;
      render_layer(w, k, v, gfx, layer, alpha);
    } else if (enables & 0x10) {
      render_sprite_pass(w, k, v, gfx, e);
    }
  }
}

// The visible window of the working picture in one colour, four pixels a store where the
// build has SSE2 (the compiler would store them one by one).
void fill_picture(render_work* w, uint32_t colour) {
  // Only the visible window is filled; the border of the working picture is never cleared here.
  for (int y = RENDER_TOP; y < RENDER_BOTTOM; y++) {
#if defined(__SSE2__)
    static_assert((RENDER_RIGHT - RENDER_LEFT) % 4 == 0);
    const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
    for (int x = RENDER_LEFT; x < RENDER_RIGHT; x += 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&w->frame[y][x]), c);
    }
#else
    std::fill(&w->frame[y][RENDER_LEFT], &w->frame[y][RENDER_RIGHT], colour);
#endif
  }
}

// The visible window is copied row by row into a tightly packed VIDEO_WIDTH by VIDEO_HEIGHT
// buffer.
void output_picture(const render_work* w, uint32_t* pixels) {
  for (int i = 0; i < VIDEO_HEIGHT; i++) {
    std::memcpy(pixels + i * VIDEO_WIDTH, &w->frame[RENDER_TOP + i][RENDER_LEFT],
                VIDEO_WIDTH * sizeof(uint32_t));
  }
}

}  // namespace

render_path render_widest_path() {
  // AVX2 is preferred, then SSE2; plain is the fallback, since render_kernels_of always has it.
  for (render_path p : {render_path::avx2, render_path::sse2}) {
    if (render_kernels_of(p)) return p;
  }
  return render_path::plain;
}

bool render_use_path(render_path path) {
  const render_kernels* k = render_kernels_of(path);
  if (!k) return false;
  g_kernels = k;
  return true;
}

// Selector 0 gives 255. Selectors 1-3 take six bits from Blendel register 13, the high byte of
// register 14 or the low byte of register 14.
uint32_t render_blend_level(const video_state* v, unsigned selector) {
  uint32_t code;
  switch (selector & 3) {
    case 1: code = v->blendel_regs[13] & 0x3F; break;
    case 2: code = (v->blendel_regs[14] >> 8) & 0x3F; break;
    case 3: code = v->blendel_regs[14] & 0x3F; break;
    default: return 255;
  }
  return video_blend_level(code);
}

uint32_t video_blend_level(uint32_t code) {
  const uint32_t a = code & 31;
  uint32_t p;
  // With bit 5 clear, the level falls as the code rises (code 10 gives p = 21). With bit 5 set,
  // only 0 and 31 are full or none, and every other code is half.
  if (!(code & 0x20))
    p = 31 - a;
  else if (a == 0)
    p = 31;
  else if (a == 31)
    p = 0;
  else
    p = 16;
  // This scales 0..31 onto 0..255: 31 gives 248 + 7 = 255, 21 gives 173 and 16 gives 132.
  return p * 8 + p / 4;
}

size_t video_format_dump(const video_state* v, char* buf, size_t size) {
  size_t n = 0;
  auto put = [&](const char* fmt, auto... args) {
    // When the text is cut short, n still grows by the full length snprintf reports, so the result
    // can exceed size and callers must clamp it, as video_render_frame does.
    const int k = std::snprintf(buf + n, n < size ? size - n : 0, fmt, args...);
    if (k > 0) n += static_cast<size_t>(k);
  };
  if (size) buf[0] = '\0';
  put("tessel:");
  for (uint16_t r : v->tessel_regs) put(" %04X", r);
  put("\nregsb: %04X %04X %04X %04X assoc=%d\nprl:", v->tessel_regsb[0], v->tessel_regsb[1],
      v->tessel_regsb[2], v->tessel_regsb[3], static_cast<int>(v->association));
  for (int i = 0; i < 48; i++) put(" %02X", v->priorel_regs[i]);
  put("\nblnd:");
  for (uint16_t r : v->blendel_regs) put(" %04X", r);
  put("\npages:");
  for (int p = 0; p < 16; p++) {
    put(" %d/%d", static_cast<int>(v->page_layer[p]), static_cast<int>(v->page_enable[p]));
  }
  put("\n");
  return n;
}

void video_render_frame(const video_state* v, const video_graphics* gfx, uint32_t* pixels) {
  render_work* w = &g_work;
  if (std::getenv("GR_VDUMP")) {
    char text[VIDEO_DUMP_SIZE];
    const size_t n = video_format_dump(v, text, sizeof text);
    // The write is clamped because the returned length counts text that did not fit.
    std::fwrite(text, 1, std::min(n, sizeof text - 1), stderr);
  }

  if (!gfx || !gfx->tiles || !gfx->sprites || gfx->tile_count == 0 || gfx->sprite_count == 0) {
    // Without decoded graphics the frame is black, and the palette and draw list are left
    // untouched.
    std::fill(pixels, pixels + VIDEO_WIDTH * VIDEO_HEIGHT, 0u);  // nothing to draw from
    return;
  }

  for (int n = 0; n < 2048; n++) {
    // The low byte of word 2n becomes bits 16-23, and word 2n + 1 supplies bits 0-15.
    w->palette[n] = static_cast<uint32_t>(v->palette[2 * n] & 0xFF) << 16 | v->palette[2 * n + 1];
  }
  const uint32_t background =
      static_cast<uint32_t>(v->blendel_regs[0] & 0xFF) << 16 | v->blendel_regs[1];
  fill_picture(w, background);

  // Layers and sprites are drawn only when some enable bit is set and bit 0 of Blendel register 15
  // is set; otherwise the frame is the background alone.
  if (v->priorel_regs[45] != 0 && (v->blendel_regs[15] & 1)) {
    // All-ones marks make the first sprite pass at each pixel pass the order <= mark test.
    std::memset(w->sprite_pri, 0xFF, sizeof w->sprite_pri);
    std::memset(w->shadow_pri, 0xFF, sizeof w->shadow_pri);
    if (!g_kernels) g_kernels = render_kernels_of(render_widest_path());
    // The tables must come before the draw list, because add_sprite_passes reads shadow_active.
    update_shadow_tables(w, g_kernels, v);
    build_draw_list(w, v);
    paint_draw_list(w, g_kernels, v, gfx);
  }
  output_picture(w, pixels);
}

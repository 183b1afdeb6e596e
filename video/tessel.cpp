// Tessel tilemap chip registers, the page layout derived from them, and the validity check of
// a restored video block.
#include <cstdio>
#include <cstring>

#include "video/video.h"

namespace {

// Register 0 bit 1 maps the line-RAM page into the window; otherwise register 25 picks one
// of the 16 tilemap pages with its bits 0-1 and 3-4 (bit 2 plays no part).
void update_vram_page(video_state* v) {
  if (v->tessel_regs[0] & 2) {
    v->vram_page = VIDEO_LINE_RAM_PAGE;
  } else {
    const uint32_t r25 = v->tessel_regs[25];
    // For example, register 25 = 0x1B gives 3 | 0xC = page 15.
    v->vram_page = (r25 & 3) | ((r25 >> 1) & 0xC);
  }
}

void update_tile_rom_bank(video_state* v) {
  const uint32_t bank = static_cast<uint32_t>(v->tessel_regs[27]) * 65536u + v->tessel_regs[26];
  // Registers 27 and 26 form one 32-bit number, reduced into 0-767 as video_check_state requires.
  v->tile_rom_bank = bank % VIDEO_TILE_BANKS;
}

}  // namespace

void tessel_update_page_enables(video_state* v) {
  // Pages with no owner keep their last enable.
  for (int p = 0; p < 16; p++) {
    if (v->page_layer[p] >= 0) v->page_enable[p] = v->layer_enable[v->page_layer[p]];
  }
}

void tessel_update_page_layout(video_state* v) {
  // If any layer covers the whole grid from page 0, every assigned page goes to active_layer;
  // otherwise to the covering layer, later layers overwriting earlier ones where they overlap.
  v->association = 1;
  for (int n = 0; n < 4; n++) {
    if (v->layer_x[n] == 0 && v->layer_y[n] == 0 && v->layer_w[n] == 3 && v->layer_h[n] == 3) {
      v->association = 0;
    }
  }
  for (int p = 0; p < 16; p++) v->page_layer[p] = -1;
  for (int n = 0; n < 4; n++) {
    const int32_t owner = v->association ? n : static_cast<int32_t>(v->active_layer);
    for (int r = 0; r <= v->layer_h[n]; r++) {
      for (int c = 0; c <= v->layer_w[n]; c++) {
        // Coverage wraps: first column 3 with w = 1 covers columns 3 and 0.
        v->page_layer[((v->layer_y[n] + r) & 3) * 4 + ((v->layer_x[n] + c) & 3)] = owner;
      }
    }
  }
  tessel_update_page_enables(v);
}

void video_reset(video_state* v) {
  // After zeroing, each layer covers page 0 alone, so layer 3 owns it and the rest have no owner.
  std::memset(v, 0, sizeof *v);
  for (uint32_t& e : v->layer_enable) e = 1;
  for (uint32_t& e : v->page_enable) e = 1;
  tessel_update_page_layout(v);
  update_vram_page(v);
  tessel_update_page_enables(v);
  update_tile_rom_bank(v);
}

void tessel_write_reg(video_state* v, unsigned reg, uint16_t value, uint16_t mask) {
  const unsigned r = reg & 31;
  // Only the bits in mask are written, and an unchanged register triggers no update.
  const uint16_t changed = static_cast<uint16_t>((v->tessel_regs[r] ^ value) & mask);
  if (changed == 0) return;
  const uint16_t now = v->tessel_regs[r] ^ changed;
  v->tessel_regs[r] = now;

  switch (r) {
    case 0:
      if (changed & 2) {
        update_vram_page(v);
        tessel_update_page_enables(v);
      }
      break;
    case 4:
      for (int n = 0; n < 4; n++) {
        if (!(changed & (1u << n))) continue;
        // Holds the bit itself, e.g. 4 for layer 2, not 1.
        v->layer_enable[n] = now & (1u << n);
        for (int p = 0; p < 16; p++) {
          if (v->page_layer[p] == n) v->page_enable[p] = v->layer_enable[n];
        }
      }
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: {
      // 8-11: a layer's first page row and rows; 12-15: its first page column and columns.
      const unsigned n = r & 3;
      const bool rows = r < 12;
      (rows ? v->layer_y : v->layer_x)[n] = (now >> 3) & 3;
      (rows ? v->layer_h : v->layer_w)[n] = now & 3;
      v->active_layer = n;
      tessel_update_page_layout(v);
      break;
    }
    case 16:
    case 17:
    case 18:
    case 19: v->scroll_y[r - 16] = static_cast<int16_t>(now); break;
    case 20:
    case 21:
    case 22:
    case 23: v->scroll_x[r - 20] = static_cast<int16_t>(now); break;
    case 25:
      update_vram_page(v);
      tessel_update_page_enables(v);
      break;
    case 26:
    case 27: update_tile_rom_bank(v); break;
    default: break;  // stored only
  }
}

int video_check_state(const video_state* v, char* msg, size_t msg_size) {
  const char* bad = nullptr;
  // Stops at the first field out of range; the message is written only into a non-null, non-empty
  // buffer and is cut to its size.
  if (v->vram_page > VIDEO_LINE_RAM_PAGE) bad = "VRAM page";
  for (int n = 0; n < 4 && !bad; n++) {
    if (v->layer_x[n] < 0 || v->layer_x[n] > 3 || v->layer_y[n] < 0 || v->layer_y[n] > 3 ||
        v->layer_w[n] < 0 || v->layer_w[n] > 3 || v->layer_h[n] < 0 || v->layer_h[n] > 3) {
      bad = "layer geometry";
    }
  }
  if (!bad && v->active_layer > 3) bad = "active layer";
  if (!bad && v->association > 1) bad = "page association";
  for (int p = 0; p < 16 && !bad; p++) {
    if (v->page_layer[p] < -1 || v->page_layer[p] > 3) bad = "page owner";
  }
  if (!bad && v->tile_rom_bank >= VIDEO_TILE_BANKS) bad = "tile ROM bank";
  if (!bad) return 1;
  if (msg && msg_size)
    std::snprintf(msg, msg_size, "The saved video state has an invalid %s.", bad);
  return 0;
}

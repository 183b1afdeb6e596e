/*
 * Test scenes build on one reset video_state that has a fixture palette and an open gate, and
 * tests change it by writing registers, VRAM cells and sprite words directly. scene::render draws
 * the state with the shared test graphics into a picture of VIDEO_WIDTH x VIDEO_HEIGHT pixels. The
 * picture is then checked by pixel probes, by a CRC-32 of its bytes, or as a PNG. scene_write_png
 * filters and compresses the rows with zlib and frames the signature, IHDR, IDAT and IEND chunks
 * through put_chunk.
 */
#include "tests/video/scene.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/video/test_graphics.h"

namespace {

// Writes the most significant byte first, the byte order PNG uses.
void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; i--) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The length field counts only the body. The CRC covers the tag and the body but not the length,
// which is why start is taken after the length is written.
void put_chunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body) {
  put_be32(out, static_cast<uint32_t>(body.size()));
  const size_t start = out.size();
  out.insert(out.end(), tag, tag + 4);
  out.insert(out.end(), body.begin(), body.end());
  put_be32(out, static_cast<uint32_t>(
                    crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

const video_graphics* scene_graphics() { return test_graphics(); }

// For example, n = 9 has bits 7-10 = 0, giving red 0x08; bits 3-6 = 1, giving green 0x18; and bits
// 0-2 = 1, giving blue 0x30. The result is 0x081830.
uint32_t scene_colour(uint32_t n) {
  return (0x08 + 0x10 * ((n >> 7) & 15)) << 16 | (0x08 + 0x10 * ((n >> 3) & 15)) << 8 |
         (0x10 + 0x20 * (n & 7));
}

int scene_colour_index(uint32_t pixel) {
  const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  // A non-zero top byte, or low bits that differ from the fixture's 8, 8 and 0x10, mark a colour
  // that no palette entry produces.
  if (pixel >> 24 || (r & 15) != 8 || (g & 15) != 8 || (b & 31) != 0x10) return -1;
  // Inverts scene_colour: 0x081830 gives 0 << 7 | 1 << 3 | 1 = 9.
  return static_cast<int>((r >> 4) << 7 | (g >> 4) << 3 | b >> 5);
}

scene::scene() : v(std::make_unique<video_state>()), picture(VIDEO_WIDTH * VIDEO_HEIGHT) {
  video_reset(v.get());
  // Each colour takes two words: red in the low byte of the first word, green and blue in the
  // second word.
  for (uint32_t n = 0; n < 2048; n++) {
    const uint32_t c = scene_colour(n);
    v->palette[2 * n] = static_cast<uint16_t>(0xA500 | (c >> 16));  // high byte is ignored
    v->palette[2 * n + 1] = static_cast<uint16_t>(c);
  }
  blnd(15, 1);
  prl(45, 0x1F);
}

void scene::background(uint32_t rgb) {
  blnd(0, static_cast<uint16_t>(rgb >> 16));
  blnd(1, static_cast<uint16_t>(rgb));
}

void scene::layout(int layer, int x, int y, int w, int h) {
  // For example, layout(0, 0, 0, 2, 1) writes 0 to register 8 and 1 to register 12.
  reg(8 + layer, static_cast<uint16_t>(y << 3 | (h - 1)));
  reg(12 + layer, static_cast<uint16_t>(x << 3 | (w - 1)));
}

void scene::cell(int page, int row, int column, uint16_t attr, uint16_t code) {
  // A page holds 32 rows of 64 cells, each cell an attribute word and a code word. Row 1, column 2
  // starts 2 x 66 = 132 words into the page.
  uint16_t* c = &v->vram[page * VIDEO_PAGE_WORDS + 2 * (row * 64 + column)];
  c[0] = attr;
  c[1] = code;
}

void scene::fill_page(int page, uint16_t attr, uint16_t code) {
  for (int r = 0; r < 32; r++) {
    for (int c = 0; c < 64; c++) cell(page, r, c, attr, code);
  }
}

void scene::sprite(int s, std::initializer_list<uint16_t> words) {
  int i = 0;
  // Words not listed keep their values.
  for (uint16_t w : words) v->sprite_ram[8 * s + i++] = w;
}

const std::vector<uint32_t>& scene::render() {
  video_render_frame(v.get(), scene_graphics(), picture.data());
  return picture;
}

uint32_t scene::crc() const {
  // The sum covers the pixels as raw bytes in memory order, so the value depends on the host's
  // byte order.
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(picture.data()),
                                     static_cast<uInt>(picture.size() * 4)));
}

void scene::save_png(const std::string& name) const {
  const char* dir = std::getenv("GORLUND_VIDEO_PNG");
  // With the variable unset, nothing is written and the test passes as before.
  if (!dir) return;
  const std::string path = std::string(dir) + "/" + name + ".png";
  // GORLUND_VIDEO_PNG_SCALE enlarges the picture for a closer look.
  const char* scale_text = std::getenv("GORLUND_VIDEO_PNG_SCALE");
  // atoi reads non-numeric text as 0, which the clamp lifts to 1.
  const int scale = scale_text ? std::clamp(std::atoi(scale_text), 1, 8) : 1;
  std::vector<uint32_t> big(picture.size() * scale * scale);
  for (int y = 0; y < VIDEO_HEIGHT * scale; y++) {
    for (int x = 0; x < VIDEO_WIDTH * scale; x++) {
      // Nearest-neighbour enlargement: each output pixel copies picture pixel (x / scale, y /
      // scale).
      big[static_cast<size_t>(y) * VIDEO_WIDTH * scale + x] = at(x / scale, y / scale);
    }
  }
  EXPECT_TRUE(scene_write_png(path, big.data(), VIDEO_WIDTH * scale, VIDEO_HEIGHT * scale)) << path;
}

bool scene_write_png(const std::string& path, const uint32_t* pixels, int width, int height) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * width));
  for (int y = 0; y < height; y++) {
    // Filter byte 0 starts each row, and the top byte of each pixel is dropped.
    raw.push_back(0);
    for (int x = 0; x < width; x++) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      raw.push_back(static_cast<uint8_t>(p >> 16));
      raw.push_back(static_cast<uint8_t>(p >> 8));
      raw.push_back(static_cast<uint8_t>(p));
    }
  }
  // compressBound sizes the buffer for the worst case, and compress shrinks packed_size to the
  // bytes it actually wrote.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
    return false;
  packed.resize(packed_size);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put_be32(header, static_cast<uint32_t>(width));
  put_be32(header, static_cast<uint32_t>(height));
  // Bit depth 8, colour type 2 (RGB), and compression, filter and interlace all 0.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", packed);
  put_chunk(png, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // A failed fclose also counts as failure, so a write that fails only on the final flush still
  // returns false.
  return std::fclose(f) == 0 && ok;
}

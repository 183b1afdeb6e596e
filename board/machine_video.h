// The video functions that work on the whole machine record: the graphics ROM windows of the
// 68000 memory map, the decoding of the graphics ROMs and the picture.
#pragma once

#include <cstdint>

struct machine;

// Word index 0-0xFFF of the tile ROM window (0x310000-0x311FFF).
uint16_t tessel_rom_read(const machine* m, unsigned index);
// Word index 0-7 of the sprite ROM window (0x244000-0x24400F).
uint16_t sprigg_rom_read(const machine* m, unsigned index);

// Allocates (with malloc) and fills the machine's decoded tiles and sprites from its tile and
// sprite ROMs. 1 on success, 0 when memory runs out (pointers already stored, for release).
int video_decode_graphics(machine* m);

// Composes the 384 x 224 picture (0x00RRGGBB, row by row) into pixels from the machine's video
// block and decoded graphics (see video_render_frame).
void video_render(const machine* m, uint32_t* pixels);

// The video functions that work on the whole machine record: its graphics ROM buffers and
// their decoded forms.
#include "board/machine_video.h"

#include <cstdlib>

#include "board/machine.h"
#include "video/video.h"

uint16_t tessel_rom_read(const machine* m, unsigned index) {
  // With no tile ROM, the window reads all ones, as unmapped device space does.
  if (!m->tile_rom) return 0xFFFF;
  return video_tile_rom_read(&m->video, m->tile_rom, index);
}

uint16_t sprigg_rom_read(const machine* m, unsigned index) {
  if (!m->sprite_rom) return 0xFFFF;
  return video_sprite_rom_read(&m->video, m->sprite_rom, index);
}

int video_decode_graphics(machine* m) {
  m->tile_count = VIDEO_TILE_COUNT;
  // Each tile takes 64 bytes and each sprite cell 256. Both buffers are allocated before either is
  // checked, so a failed call still leaves any buffer it got stored for machine_free_roms.
  m->tiles = static_cast<uint8_t*>(std::malloc(size_t{VIDEO_TILE_COUNT} * 64));
  m->sprite_count = VIDEO_SPRITE_COUNT;
  m->sprites = static_cast<uint8_t*>(std::malloc(size_t{VIDEO_SPRITE_COUNT} * 256));
  if (!m->tiles || !m->sprites) return 0;
  video_decode_tiles(m->tile_rom, m->tile_count, m->tiles);
  video_decode_sprites(m->sprite_rom, m->sprite_count, m->sprites);
  return 1;
}

void video_render(const machine* m, uint32_t* pixels) {
  // A null buffer is paired with a count of 0, so the frame composer never gets a count without
  // its data.
  const video_graphics gfx{m->tiles, m->tiles ? m->tile_count : 0, m->sprites,
                           m->sprites ? m->sprite_count : 0};
  video_render_frame(&m->video, &gfx, pixels);
}

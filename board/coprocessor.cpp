// The coprocessor's three commands. Arguments come from its registers at the moment the
// command runs; memory is reached through the 68000 memory map, so the commands see and change
// exactly what the 68000 would.
#include "board/coprocessor.h"

#include <cmath>

#include "board/machine.h"
#include "board/memory_map.h"

namespace {

// Set while a command runs, so that its own writes to register 0 do not start another.
bool running;

uint32_t reg_pair(const uint16_t* r, int high) { return uint32_t(r[high]) << 16 | r[high + 1]; }

int32_t read_signed(uint32_t address) { return int16_t(m68k_map_read16(address)); }

void write_byte(uint32_t address, uint8_t value) {
  if (address & 1)
    m68k_map_write16(address, value, 0x00FF);
  else
    m68k_map_write16(address, uint32_t(value) << 8, 0xFF00);
}

// Fill: writes register 13 (read again for each word) from the start address up to the end,
// start + (n + 1) x the block length, all in 32 bits: an end that wraps below the start writes
// nothing, and addresses past 0xFFFFFF reach the space again from 0 through the map. A start
// that steps past 0xFFFFFFFF never reaches the end; the write limit stops it.
void fill(const uint16_t* r, uint32_t n) {
  uint32_t start = reg_pair(r, 7);
  const uint32_t end = start + (n + 1) * reg_pair(r, 10);
  for (uint64_t writes = 0; start < end && writes < COPROC_WRITE_LIMIT; start += 2, writes++)
    m68k_map_write16(start, r[13], 0xFFFF);
}

struct axis_box {
  int32_t centre;
  int32_t half;
};

axis_box read_axis(uint32_t object, int axis) {
  uint32_t a = object + uint32_t(axis) * 6;
  return {read_signed(a) + read_signed(a + 2), read_signed(a + 4)};
}

bool overlaps(const axis_box& a, const axis_box& b) {
  int64_t distance = int64_t(b.centre) - a.centre;
  if (distance < 0) distance = -distance;
  return distance < int64_t(a.half) + b.half;
}

// Collision over objects 0..n at base + k x d: each object's result bytes (from offset h to
// the end of the object) are cleared, then byte h + (j - i - 1) of object i is set to 0x80 for
// every later object j whose box overlaps it on all three axes.
void collide(const uint16_t* r, uint32_t n) {
  uint64_t base = reg_pair(r, 2);
  uint64_t d = reg_pair(r, 5);
  uint64_t h = r[1] >> 7;
  if (n == 0 || d == 0 || base + n * d > 0xFFFFFFFF) return;
  uint64_t writes = 0;
  for (uint32_t i = 0; i < n; i++) {
    uint32_t e = uint32_t(base + i * d);
    axis_box own[3];
    for (int axis = 0; axis < 3; axis++) own[axis] = read_axis(e, axis);
    for (uint64_t k = h; k < d; k++) {
      if (writes++ == COPROC_WRITE_LIMIT) return;
      write_byte(uint32_t(e + k), 0);
    }
    for (uint32_t j = i + 1; j <= n; j++) {
      uint32_t f = uint32_t(base + j * d);
      bool hit = true;
      for (int axis = 0; axis < 3 && hit; axis++) hit = overlaps(own[axis], read_axis(f, axis));
      if (hit) {
        if (writes++ == COPROC_WRITE_LIMIT) return;
        write_byte(uint32_t(e + h + (j - i - 1)), 0x80);
      }
    }
  }
}

// Angle of (dx, dy) as a direction 0-255: 0 for (0, +), 64 for (-, 0), 128 for (0, -), 192 for
// (+, 0). (0, 0) draws a byte from the random generator.
void angle(machine* m, uint16_t* r) {
  int32_t dx = int16_t(r[12]);
  int32_t dy = int16_t(r[13]);
  uint32_t result;
  if (dx != 0 && dy != 0) {
    int32_t t = int32_t(std::atan(double(dy) / double(dx)) * 128.0 / 3.141592653589793);
    result = uint32_t(t + (dx >= 0 ? 128 : 0) + 64) & 0xFF;
  } else if (dx != 0) {
    result = dx > 0 ? 192 : 64;
  } else if (dy != 0) {
    result = dy > 0 ? 0 : 128;
  } else {
    m->rng_seed = m->rng_seed * 1103515245u + 12345u;
    result = (m->rng_seed >> 16) & 0xFF;
  }
  r[16] = uint16_t(result);
}

}  // namespace

void coproc_command(machine* m) {
  if (running) return;
  running = true;
  uint16_t* r = m->video.coproc_regs;
  uint32_t n = r[0] & 0xFF;
  switch (r[0] >> 8) {
    case 0x97:
    case 0x9F: fill(r, n); break;
    case 0xA0: collide(r, n); break;
    case 0xC0: angle(m, r); break;
    default: break;
  }
  running = false;
}

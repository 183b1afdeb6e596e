// The supported ROM set: the names, sizes and roles of its 12 members, and the first program
// ROM of each other revision. The CRC-32 of each member is not here: the build takes it from the
// set whose programs it translates (see romset.h, romset_file).
#pragma once

#include <cstdint>

inline constexpr int ROMSET_FILE_COUNT = 12;
inline constexpr int ROMSET_VARIANT_COUNT = 6;

// Rows of the member table.
enum romset_row : int {
  ROMSET_PROG_ODD = 0,  // 68000 program, odd bytes
  ROMSET_PROG_EVEN,     // 68000 program, even bytes
  ROMSET_Z80,           // Z80 program
  ROMSET_TILE0,         // tile graphics, first half of each group
  ROMSET_TILE1,         // tile graphics, second half of each group
  ROMSET_SPRITE0,       // sprite graphics 0-3
  ROMSET_SPRITE1,
  ROMSET_SPRITE2,
  ROMSET_SPRITE3,
  ROMSET_SOUND0,  // sound samples, lower half
  ROMSET_SOUND1,  // sound samples, upper half
  ROMSET_EEPROM,  // default EEPROM image
};

struct romset_member {
  const char* name;
  std::uint32_t size;
  const char* role;
};

inline constexpr romset_member romset_members[ROMSET_FILE_COUNT] = {
    {"zk4_prg_o.u44", 524288, "68000 program, odd bytes"},
    {"zk4_prg_e.u43", 524288, "68000 program, even bytes"},
    {"gz_snd.u18", 131072, "Z80 program"},
    {"gz_tile0.u91", 2097152, "tile graphics, first half of each group"},
    {"gz_tile1.u92", 2097152, "tile graphics, second half of each group"},
    {"gz_obj0.u101", 2097152, "sprite graphics 0"},
    {"gz_obj1.u102", 2097152, "sprite graphics 1"},
    {"gz_obj2.u103", 2097152, "sprite graphics 2"},
    {"gz_obj3.u104", 2097152, "sprite graphics 3"},
    {"gz_pcm0.u55", 2097152, "sound samples, lower half"},
    {"gz_pcm1.u56", 2097152, "sound samples, upper half"},
    {"gorlundz.nv", 128, "default EEPROM image"},
};

// Another revision: the member name of its first program ROM and its description (set name,
// then the revision label in parentheses).
struct romset_variant_row {
  const char* name;
  const char* description;
};

inline constexpr romset_variant_row romset_variant[ROMSET_VARIANT_COUNT] = {
    {"zk3_prg_o.u44", "gorlundz3 (ver ZK3)"}, {"zu3_prg_o.u44", "gorlundu (ver ZU3)"},
    {"zu2_prg_o.u44", "gorlundu2 (ver ZU2)"}, {"zj2_prg_o.u44", "gorlundj (ver ZJ2)"},
    {"za3_prg_o.u44", "gorlunda (ver ZA3)"},  {"zt1_prg_o.u44", "gorlundt (ver ZT1)"},
};

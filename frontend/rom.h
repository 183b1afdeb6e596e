// Loading and switching ROM archives, and the EEPROM file of each game and ROM set.
#pragma once

#include <cstddef>

// The largest EEPROM image an adapter hands over, and so the largest EEPROM file read.
enum : int { FE_NVRAM_MAX = 65536 };

int fe_rom_load(const char* path);
void fe_rom_switch(const char* path);
// The EEPROM image's file; false, and an empty path, when it does not fit.
bool fe_nvram_path(char* out, std::size_t size);
// Whether a file of the EEPROM folder has the name of an EEPROM file of this game.
bool fe_nvram_is_name(const char* name);
// The length of the name of the game's EEPROM file (of any ROM set) in the nvram folder.
std::size_t fe_nvram_name_max();
void fe_nvram_save();

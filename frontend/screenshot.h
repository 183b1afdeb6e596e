// Screenshots: the current picture as the board rendered it, written as a PNG file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// The PNG file bytes (signature, IHDR, one IDAT, IEND) of an RGB image in a new heap buffer, or
// null. The caller frees it.
std::uint8_t* fe_png_encode(const std::uint8_t* rgb, int width, int height, std::size_t* length);

// Writes an RGB image as a PNG file (replacing the file whole). 1 on success, 0 otherwise (why
// the file could not be written is logged).
int fe_png_write(const char* path, const std::uint8_t* rgb, int width, int height);

// The file name of a screenshot taken at `when` at the given frame count: with `copy` 1 the plain
// name, with a later number (2 to 99) that name with the number added, for a name already taken.
void fe_screenshot_name(char* out, std::size_t size, std::time_t when, std::uint64_t total_frames,
                        int copy);
// Whether a file of the screenshots folder has the name of a screenshot.
bool fe_screenshot_is_name(const char* name);
// The length of the longest name of a screenshot.
std::size_t fe_screenshot_name_max();

// frame32 (0x00RRGGBB, before any correction) as packed RGB bytes in a new heap buffer, or null.
std::uint8_t* fe_frame_rgb();

// Writes a screenshot of the current picture into the screenshots folder, under a name no file
// has yet, and tells the user.
void fe_screenshot_take();

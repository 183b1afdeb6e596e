#include "frontend/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "archive/archive.h"
#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/notify.h"

namespace {

const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int COMPRESSION_LEVEL = 6;

// A screenshot's name: the local time (strftime), then the frame count within 1000, and for a
// later shot whose name was taken (the same second and frame, another instance, a clock set
// back) a copy number.
constexpr char TIME_FORMAT[] = "shot-%Y%m%d-%H%M%S";
constexpr char FRAME_FORMAT[] = "-%03u.png";
constexpr char COPY_FORMAT[] = "-%03u_%02u.png";
constexpr unsigned FRAME_NUMBERS = 1000;
constexpr int FIRST_COPY = 2;  // copy 1 has the plain name
constexpr int LAST_COPY = 99;

void put32be(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// Writes one chunk (length, type, data, CRC of type and data) at p; returns the byte after it.
std::uint8_t* put_chunk(std::uint8_t* p, const char* type, const std::uint8_t* data,
                        std::uint32_t length) {
  put32be(p, length);
  std::memcpy(p + 4, type, 4);
  if (length && data != p + 8) std::memcpy(p + 8, data, length);
  put32be(p + 8 + length, archive_crc32(0, p + 4, 4 + length));
  return p + 12 + length;
}

}  // namespace

std::uint8_t* fe_png_encode(const std::uint8_t* rgb, int width, int height, std::size_t* length) {
  if (width <= 0 || height <= 0) return nullptr;
  std::size_t row = static_cast<std::size_t>(width) * 3;
  std::size_t raw_size = (row + 1) * static_cast<std::size_t>(height);
  if (raw_size > 0xFFFFFFFFu / 2) return nullptr;
  auto* raw = static_cast<std::uint8_t*>(std::malloc(raw_size));
  if (!raw) return nullptr;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = raw + static_cast<std::size_t>(y) * (row + 1);
    out[0] = 0;  // filter type: none
    std::memcpy(out + 1, rgb + static_cast<std::size_t>(y) * row, row);
  }
  std::size_t packed = archive_compress_bound(raw_size);
  auto* file = static_cast<std::uint8_t*>(std::malloc(57 + packed));
  if (!file) {
    std::free(raw);
    return nullptr;
  }
  // The zlib stream goes straight into its place in the IDAT chunk.
  std::uint8_t* idat = file + 8 + 25 + 8;
  int packed_ok = archive_compress(idat, &packed, raw, raw_size, COMPRESSION_LEVEL);
  std::free(raw);
  if (!packed_ok) {
    std::free(file);
    return nullptr;
  }
  std::memcpy(file, signature, 8);
  std::uint8_t ihdr[13];
  put32be(ihdr, static_cast<std::uint32_t>(width));
  put32be(ihdr + 4, static_cast<std::uint32_t>(height));
  ihdr[8] = 8;   // bit depth
  ihdr[9] = 2;   // truecolour RGB
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering
  ihdr[12] = 0;  // no interlace
  std::uint8_t* p = put_chunk(file + 8, "IHDR", ihdr, sizeof ihdr);
  p = put_chunk(p, "IDAT", idat, static_cast<std::uint32_t>(packed));  // data already in place
  p = put_chunk(p, "IEND", nullptr, 0);
  *length = static_cast<std::size_t>(p - file);
  return file;
}

int fe_png_write(const char* path, const std::uint8_t* rgb, int width, int height) {
  std::size_t length = 0;
  std::uint8_t* file = fe_png_encode(rgb, width, height, &length);
  if (!file) return 0;
  char reason[96];
  bool ok = fe_write_atomic(path, file, length, reason, sizeof reason);
  std::free(file);
  if (!ok) fe_log_cannot_write(path, reason);
  return ok ? 1 : 0;
}

void fe_screenshot_name(char* out, std::size_t size, std::time_t when, std::uint64_t total_frames,
                        int copy) {
  char stem[64], frame[32];
  std::tm local{};
  localtime_r(&when, &local);
  std::strftime(stem, sizeof stem, TIME_FORMAT, &local);
  auto number = static_cast<unsigned>(total_frames % FRAME_NUMBERS);
  if (copy < FIRST_COPY)
    std::snprintf(frame, sizeof frame, FRAME_FORMAT, number);
  else
    std::snprintf(frame, sizeof frame, COPY_FORMAT, number, static_cast<unsigned>(copy));
  std::snprintf(out, size, "%s%s", stem, frame);
}

std::size_t fe_screenshot_name_max() {
  // The name with a copy number, the longer one.
  return fe_time_name_max(TIME_FORMAT) +
         static_cast<std::size_t>(
             std::snprintf(nullptr, 0, COPY_FORMAT, FRAME_NUMBERS - 1, unsigned{LAST_COPY}));
}

bool fe_screenshot_is_name(const char* name) {
  const char* frame = fe_name_match(name, TIME_FORMAT, nullptr);
  if (!frame) return false;
  if (fe_name_fits(frame, FRAME_FORMAT, nullptr)) return true;
  if (!fe_name_fits(frame, COPY_FORMAT, nullptr)) return false;
  // Only the copy numbers a screenshot is given.
  int copy = std::atoi(std::strrchr(frame, '_') + 1);
  return copy >= FIRST_COPY && copy <= LAST_COPY;
}

std::uint8_t* fe_frame_rgb() {
  const adapter* d = g_app.desc;
  if (!g_app.frame32 || d->width <= 0 || d->height <= 0) return nullptr;
  std::size_t pixels = static_cast<std::size_t>(d->width) * static_cast<std::size_t>(d->height);
  auto* rgb = static_cast<std::uint8_t*>(std::malloc(pixels * 3));
  if (!rgb) return nullptr;
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint32_t p = g_app.frame32[i];
    rgb[i * 3] = static_cast<std::uint8_t>(p >> 16);
    rgb[i * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
    rgb[i * 3 + 2] = static_cast<std::uint8_t>(p);
  }
  return rgb;
}

void fe_screenshot_take() {
  std::uint8_t* rgb = fe_frame_rgb();
  if (!rgb) return;
  std::size_t length = 0;
  std::uint8_t* png = fe_png_encode(rgb, g_app.desc->width, g_app.desc->height, &length);
  std::free(rgb);
  // The first name not taken yet: a file there is never replaced, whoever made it.
  std::time_t now = std::time(nullptr);
  char name[96], path[FE_PATH_SIZE], reason[96] = "could not encode the picture";
  bool ok = false;
  for (int copy = 1; copy <= LAST_COPY; ++copy) {
    fe_screenshot_name(name, sizeof name, now, g_app.total_frames, copy);
    if (!fe_data_file(path, sizeof path, g_app.screenshots_dir, name)) {
      std::free(png);
      fe_toast("Screenshot failed: path too long");
      return;
    }
    ok = png && fe_write_exclusive(path, png, length, reason, sizeof reason);
    if (ok || !png || errno != EEXIST) break;
  }
  std::free(png);
  if (ok) {
    fe_toast("Screenshot saved: %s", name);
    return;
  }
  fe_log_cannot_write(path, reason);
  fe_toast("Screenshot failed: %s", path);
}

/*
 * Gives read-only access to ZIP members through libzip, and wraps zlib's CRC-32 and one-shot
 * compression. archive_open stores the libzip handle that locate, stat and extract then use.
 * archive_extract takes the size and CRC from archive_stat, reads exactly that many bytes and
 * checks them against both before handing over the block.
 */
#include "archive/archive.h"

#include <zip.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>

int archive_open(archive* ar, const char* path) {
  // Cleared first so that a failed open leaves the archive not open, which archive_close then
  // skips.
  ar->handle = nullptr;
  int error = 0;
  zip_t* z = zip_open(path, ZIP_RDONLY, &error);
  if (!z) return 0;
  ar->handle = z;
  return 1;
}

void archive_close(archive* ar) {
  if (!ar->handle) return;
  // zip_discard closes without writing anything back, which fits the read-only open.
  zip_discard(ar->handle);
  ar->handle = nullptr;
}

std::int64_t archive_locate(const archive* ar, const char* name) {
  if (!ar->handle || !name) return -1;
  return zip_name_locate(ar->handle, name, ZIP_FL_NOCASE);
}

int archive_stat(const archive* ar, std::int64_t index, std::uint64_t* size, std::uint32_t* crc) {
  if (!ar->handle || index < 0) return 0;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(ar->handle, static_cast<zip_uint64_t>(index), 0, &st) != 0) return 0;
  // Both fields must be valid, because archive_extract sizes its block and checks its data with
  // them.
  if ((st.valid & (ZIP_STAT_SIZE | ZIP_STAT_CRC)) != (ZIP_STAT_SIZE | ZIP_STAT_CRC)) return 0;
  *size = st.size;
  *crc = st.crc;
  return 1;
}

std::uint8_t* archive_extract(const archive* ar, std::int64_t index, std::size_t* size) {
  std::uint64_t expected_size = 0;
  std::uint32_t expected_crc = 0;
  if (!archive_stat(ar, index, &expected_size, &expected_crc)) return nullptr;
  // Keeps the recorded size within size_t before the cast below.
  if (expected_size > SIZE_MAX - 1) return nullptr;
  zip_file_t* f = zip_fopen_index(ar->handle, static_cast<zip_uint64_t>(index), 0);
  if (!f) return nullptr;
  auto n = static_cast<std::size_t>(expected_size);
  // An empty member still gets a one-byte block, so a null return only ever means failure.
  auto* data = static_cast<std::uint8_t*>(std::malloc(n > 0 ? n : 1));
  std::size_t got = 0;
  bool ok = data != nullptr;
  while (ok && got < n) {
    zip_int64_t r = zip_fread(f, data + got, n - got);
    // A zero read ends the loop early, and the length check below then rejects the short data: a
    // member recorded as 10 bytes that yields 8 fails on 8 != 10.
    if (r < 0)
      ok = false;
    else if (r == 0)
      break;
    else
      got += static_cast<std::size_t>(r);
  }
  // A further byte shows a member whose data runs on past its recorded size.
  std::uint8_t beyond;
  if (ok && got == n && zip_fread(f, &beyond, 1) != 0) ok = false;
  zip_fclose(f);
  if (ok && (got != n || archive_crc32(0, data, n) != expected_crc)) ok = false;
  if (!ok) {
    std::free(data);
    return nullptr;
  }
  *size = n;
  return data;
}

std::uint32_t archive_crc32(std::uint32_t crc, const void* data, std::size_t size) {
  uLong c = crc;
  auto* p = static_cast<const Bytef*>(data);
  while (size > 0) {
    // zlib's crc32 takes a uInt length, so blocks larger than UINT_MAX are fed in pieces, each
    // continuing the running value.
    uInt chunk = size > UINT_MAX ? UINT_MAX : static_cast<uInt>(size);
    c = crc32(c, p, chunk);
    p += chunk;
    size -= chunk;
  }
  return static_cast<std::uint32_t>(c);
}

std::size_t archive_compress_bound(std::size_t size) {
  return static_cast<std::size_t>(compressBound(static_cast<uLong>(size)));
}

int archive_compress(std::uint8_t* dst, std::size_t* dst_size, const std::uint8_t* src,
                     std::size_t src_size, int level) {
  uLongf out = static_cast<uLongf>(*dst_size);
  if (compress2(dst, &out, src, static_cast<uLong>(src_size), level) != Z_OK) return 0;
  *dst_size = static_cast<std::size_t>(out);
  return 1;
}

int archive_uncompress(std::uint8_t* dst, std::size_t* dst_size, const std::uint8_t* src,
                       std::size_t src_size) {
  uLongf out = static_cast<uLongf>(*dst_size);
  uLong in = static_cast<uLong>(src_size);
  // uncompress2 also reports the input it consumed in `in`, which is not used here.
  if (uncompress2(dst, &out, src, &in) != Z_OK) return 0;
  *dst_size = static_cast<std::size_t>(out);
  return 1;
}

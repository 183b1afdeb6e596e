// Reading ZIP archives, zlib-format compression and CRC-32: the one module through which the
// board and the frontend reach libzip and zlib.
#pragma once

#include <cstddef>
#include <cstdint>

struct zip;

// An open archive, read-only. Zero-initialise before archive_open.
struct archive {
  zip* handle;
};

// Opens the ZIP file at `path`. A file that is not a readable ZIP archive (including an empty
// file) fails. Returns 1 or 0.
int archive_open(archive* ar, const char* path);

// Closes an archive opened with archive_open; does nothing for one that is not open.
void archive_close(archive* ar);

// Index of the member with exactly this name, letter case not significant, or -1. A member
// inside a folder matches only its whole path, never its bare file name.
std::int64_t archive_locate(const archive* ar, const char* name);

// Uncompressed size and CRC-32 of a member, as the central directory records them. Returns 1
// or 0 (no such member, or the directory entry is unreadable).
int archive_stat(const archive* ar, std::int64_t index, std::uint64_t* size, std::uint32_t* crc);

// Extracts a member whole into a new heap block of exactly its size (free() it) and stores the
// size. Fails (null) when the member cannot be read, when its data is shorter or longer than the
// directory says, or when the data's CRC-32 differs from the directory's.
std::uint8_t* archive_extract(const archive* ar, std::int64_t index, std::size_t* size);

// CRC-32 (zlib's polynomial), continuing from `crc` (0 to start).
std::uint32_t archive_crc32(std::uint32_t crc, const void* data, std::size_t size);

// Largest zlib-format stream that compressing `size` bytes can produce.
std::size_t archive_compress_bound(std::size_t size);

// Compresses `src` into a zlib-format stream at `level` (0-9). On entry *dst_size is the room at
// `dst`; on success it becomes the stream's length. Returns 1 or 0.
int archive_compress(std::uint8_t* dst, std::size_t* dst_size, const std::uint8_t* src,
                     std::size_t src_size, int level);

// Inflates a complete zlib-format stream into `dst`. On entry *dst_size is the room at `dst`; on
// success it becomes the number of bytes produced. Fails when the stream is damaged or incomplete
// or does not fit. Returns 1 or 0.
int archive_uncompress(std::uint8_t* dst, std::size_t* dst_size, const std::uint8_t* src,
                       std::size_t src_size);

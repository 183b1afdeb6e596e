// A file in memory for the fuzz targets: each input is written to it and read back through its
// path, as the code under test reads its files.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct fuzz_memory_file {
  int fd = -1;
  char path[64] = "";
  bool put(const std::uint8_t* data, std::size_t size) {
    if (fd < 0) {
      fd = memfd_create("fuzz", 0);
      if (fd < 0) return false;
      std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    }
    return ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size);
  }
};

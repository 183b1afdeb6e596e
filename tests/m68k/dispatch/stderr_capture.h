// Collects what is written to the standard error stream between construction and finish().
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

class stderr_capture {
 public:
  // Flushes before redirecting so that text still buffered goes to the old stream, and keeps a
  // duplicate of descriptor 2 so that finish() can restore it.
  stderr_capture() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  ~stderr_capture() {
    if (file_) finish();
  }
  stderr_capture(const stderr_capture&) = delete;
  stderr_capture& operator=(const stderr_capture&) = delete;

  // Flushes into the file, puts descriptor 2 back, then reads the file from its start. Setting
  // file_ to null stops the destructor from finishing a second time.
  std::string finish() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    std::string text;
    std::rewind(file_);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    std::fclose(file_);
    file_ = nullptr;
    return text;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

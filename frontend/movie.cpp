#include "frontend/movie.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/files.h"
#include "frontend/input.h"
#include "frontend/notify.h"
#include "frontend/state_file.h"

namespace {

const char magic[8] = {'F', 'E', 'M', 'O', 'V', 'I', 'E', '1'};
constexpr int MAX_SUFFIX = 99;  // recordings started within one second: _02 to _99
// A movie's name: the local time (strftime), then ".femv", or "_NN.femv" for the later
// recordings of one second.
constexpr char MOVIE_STEM_FORMAT[] = "movie-%Y%m%d-%H%M%S";
constexpr char MOVIE_FORMAT[] = "%s.femv";
constexpr char MOVIE_SUFFIX_FORMAT[] = "%s_%02u.femv";
// Bytes of one frame's input word.
constexpr std::uint32_t WORD_SIZE = 4;

void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool is_movie_name(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot && std::strcmp(dot, ".femv") == 0;
}

// Opens a new movie file named from the local time; never replaces an existing one. Names made
// within the same second get a suffix that sorts after the plain name, so the greatest name
// stays the newest movie.
std::FILE* create_movie(char* path, std::size_t path_size, char* name, std::size_t name_size) {
  char stem[48];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stem, sizeof stem, MOVIE_STEM_FORMAT, &local);
  for (int n = 1; n <= MAX_SUFFIX; ++n) {
    if (n == 1)
      std::snprintf(name, name_size, MOVIE_FORMAT, stem);
    else
      std::snprintf(name, name_size, MOVIE_SUFFIX_FORMAT, stem, static_cast<unsigned>(n) % 100u);
    if (!fe_data_file(path, path_size, g_app.movies_dir, name)) {
      errno = ENAMETOOLONG;
      return nullptr;
    }
    int fd = fe_create_new(path);
    if (fd >= 0) {
      std::FILE* f = fdopen(fd, "wb");
      if (!f) {
        int error = errno;
        close(fd);
        fe_remove(path);
        errno = error;
      }
      return f;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// A recording that could not be written (`error`): the notice names the file, the log says why.
void cannot_write(const char* path, int error) {
  fe_log_cannot_write(path, std::strerror(error));
  fe_toast("Cannot write %s", path);
}

void stop_playback() {
  fe_movie_state& m = g_app.movie;
  if (!m.playback) return;
  std::free(m.playback);
  m.playback = nullptr;
  m.playback_size = 0;
  m.playback_pos = 0;
  fe_toast("Playback finished");
  g_app.status_line[0] = '\0';
}

void stop_recording() {
  fe_movie_state& m = g_app.movie;
  if (!m.recording) return;
  bool ok = std::fclose(m.recording) == 0;
  int error = errno;
  m.recording = nullptr;
  if (ok)
    fe_toast("Recording saved");
  else
    cannot_write(m.recording_path, error);
  g_app.status_line[0] = '\0';
}

// A write or flush of the recording failed (`error`): the recording ends here. The file is cut
// back to its last whole word, and what the failed write left in the stream's buffer is dropped,
// so the file holds exactly the frames recorded before the error and nothing after it.
void stop_recording_after_error(int error) {
  fe_movie_state& m = g_app.movie;
  char shown[FE_LOG_PATH_SIZE];
  fe_path_short(m.recording_path, shown, sizeof shown);
  __fpurge(m.recording);
  if (ftruncate(fileno(m.recording), static_cast<off_t>(m.recorded_bytes)) != 0)
    fe_log("%s could not be cut back to its last whole word: %s", shown, std::strerror(errno));
  std::fclose(m.recording);
  m.recording = nullptr;
  g_app.status_line[0] = '\0';
  fe_toast("Recording stopped: cannot write %s: %s", fe_path_basename(m.recording_path),
           std::strerror(error));
}

}  // namespace

std::size_t fe_movie_name_max() {
  // The name with a suffix, the longer one.
  return fe_time_name_max(MOVIE_STEM_FORMAT) +
         static_cast<std::size_t>(std::snprintf(nullptr, 0, MOVIE_SUFFIX_FORMAT, "", MAX_SUFFIX));
}

void fe_movie_stop() {
  stop_recording();
  stop_playback();
  g_app.status_line[0] = '\0';
}

int fe_movie_record_start() {
  fe_movie_stop();
  if (!g_app.running) return 0;
  std::uint64_t length = 0;
  std::uint8_t* container = fe_state_build(&length);
  if (!container || length > 0xFFFFFFFFu) {
    std::free(container);
    fe_toast("Cannot start recording");
    return 0;
  }
  fe_movie_state& m = g_app.movie;
  char name[96];
  std::FILE* f = create_movie(m.recording_path, sizeof m.recording_path, name, sizeof name);
  if (!f) {
    int error = errno;
    std::free(container);
    if (error == ENAMETOOLONG)
      fe_toast("Cannot start recording: path too long");
    else
      cannot_write(m.recording_path, error);
    return 0;
  }
  std::uint8_t header[FE_MOVIE_HEADER_SIZE];
  std::memcpy(header, magic, 8);
  put32(header + 8, static_cast<std::uint32_t>(length));
  // On the disk at once, and every word after it as it comes: a recording cut short by a kill
  // or a crash still plays what it holds.
  bool ok = std::fwrite(header, sizeof header, 1, f) == 1 &&
            std::fwrite(container, length, 1, f) == 1 && std::fflush(f) == 0;
  std::free(container);
  if (!ok) {
    int error = errno;
    std::fclose(f);
    fe_remove(m.recording_path);
    cannot_write(m.recording_path, error);
    return 0;
  }
  m.recording = f;
  m.recorded_bytes = sizeof header + length;
  std::snprintf(g_app.status_line, sizeof g_app.status_line, "REC %s", name);
  fe_toast("Recording inputs to %s", name);
  return 1;
}

bool fe_movie_next_word(std::uint32_t* word) {
  fe_movie_state& m = g_app.movie;
  if (!m.playback) return false;
  if (m.playback_pos + WORD_SIZE > m.playback_size) {
    stop_playback();
    *word = 0;
    return true;
  }
  *word = get32(m.playback + m.playback_pos);
  m.playback_pos += WORD_SIZE;
  return true;
}

void fe_movie_record_word(std::uint32_t word) {
  fe_movie_state& m = g_app.movie;
  if (!m.recording) return;
  std::uint8_t bytes[WORD_SIZE];
  put32(bytes, word);
  if (std::fwrite(bytes, sizeof bytes, 1, m.recording) != 1 || std::fflush(m.recording) != 0) {
    stop_recording_after_error(errno);
    return;
  }
  m.recorded_bytes += WORD_SIZE;
}

namespace {

int compare_names_newest_first(const void* a, const void* b) {
  return std::strcmp(static_cast<const fe_dir_entry*>(b)->name,
                     static_cast<const fe_dir_entry*>(a)->name);
}

}  // namespace

int fe_movie_play_latest() {
  fe_movie_stop();
  fe_dir_entry* entries = nullptr;
  int count = fe_list_dir(g_app.movies_dir, &entries);
  int movies = 0;
  for (int i = 0; i < count; ++i)
    if (!entries[i].is_dir && is_movie_name(entries[i].name)) entries[movies++] = entries[i];
  if (movies == 0) {
    std::free(entries);
    fe_toast("No recorded movies yet");
    return 0;
  }
  // The greatest name is the newest movie; it is the one played or refused, never an older one.
  std::qsort(entries, static_cast<std::size_t>(movies), sizeof *entries,
             compare_names_newest_first);
  char name[sizeof entries->name];
  std::snprintf(name, sizeof name, "%s", entries[0].name);
  std::free(entries);
  char path[FE_PATH_SIZE];
  std::uint64_t length = 0;
  std::uint8_t* data = fe_path_join(path, sizeof path, g_app.movies_dir, name)
                           ? fe_read_file(path, &length, FE_MOVIE_FILE_MAX)
                           : nullptr;
  if (!data) {
    fe_toast("Movie file is not valid");
    return 0;
  }
  return fe_movie_play(data, length, name);
}

int fe_movie_play(std::uint8_t* data, std::uint64_t length, const char* name) {
  if (length < FE_MOVIE_HEADER_SIZE || std::memcmp(data, magic, 8) != 0) {
    std::free(data);
    fe_toast("Movie file is not valid");
    return 0;
  }
  std::uint64_t n = get32(data + 8);
  if (FE_MOVIE_HEADER_SIZE + n > length) {
    std::free(data);
    fe_toast("Movie file is truncated");
    return 0;
  }
  char reason[200] = "";
  std::uint64_t blob_length = 0;
  const std::uint8_t* blob =
      fe_state_read(data + FE_MOVIE_HEADER_SIZE, n, nullptr, &blob_length, reason, sizeof reason);
  bool ok = blob && g_app.desc->load_state &&
            g_app.desc->load_state(blob, blob_length, reason, sizeof reason);
  if (!ok) {
    std::free(data);
    fe_message_box("Cannot play movie", "%s", reason);
    return 0;
  }
  fe_movie_state& m = g_app.movie;
  m.playback = data;
  m.playback_size = length;
  m.playback_pos = FE_MOVIE_HEADER_SIZE + n;
  g_app.running = 1;
  fe_inputs_release();
  fe_audio_flush();
  std::snprintf(g_app.status_line, sizeof g_app.status_line, "PLAY %.120s", name);
  return 1;
}

#include <sys/resource.h>
#include <zlib.h>

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/frame.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/movie.h"
#include "frontend/picture.h"
#include "frontend/screenshot.h"
#include "frontend/startup.h"
#include "frontend/state.h"
#include "tests/frontend/play_fixture.h"

namespace {

// A frame whose outcome depends on the inputs, so that a replay with other inputs would differ.
int input_driven_frame(std::int16_t*, std::int32_t* frames, char*, std::size_t) {
  fake.counter = fake.counter * 33u + fake.inputs + 1u;
  *frames = 0;
  return 0;
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class MovieTest : public PlayTest {
 protected:
  std::string movies() const { return pref() + "movies/"; }

  // A movie file of the running game's present state followed by `words`.
  std::vector<std::uint8_t> movie_bytes(const std::vector<std::uint32_t>& words) {
    std::uint64_t n = 0;
    std::uint8_t* container = fe_state_build(&n);
    EXPECT_NE(container, nullptr);
    std::vector<std::uint8_t> b(12 + n + 4 * words.size());
    std::memcpy(b.data(), "FEMOVIE1", 8);
    put32(b, 8, static_cast<std::uint32_t>(n));
    std::memcpy(b.data() + 12, container, n);
    std::free(container);
    for (std::size_t i = 0; i < words.size(); ++i) put32(b, 12 + n + 4 * i, words[i]);
    return b;
  }

  std::string recording_name() const {
    std::string line = g_app.status_line;
    return line.rfind("REC ", 0) == 0 ? line.substr(4) : "";
  }
};

}  // namespace

TEST_F(MovieTest, RecordingHoldsTheStartAndEveryWord) {
  ASSERT_TRUE(start());
  for (int i = 0; i < 3; ++i) fe_run_frame();
  ASSERT_EQ(fe_movie_record_start(), 1);
  std::string name = recording_name();
  ASSERT_EQ(name.rfind("movie-", 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 5), ".femv");
  EXPECT_EQ(std::string(g_app.toast.text), "Recording inputs to " + name);
  for (int i = 0; i < 600; ++i) fe_run_frame();
  fe_movie_stop();
  EXPECT_STREQ(g_app.toast.text, "Recording saved");
  EXPECT_STREQ(g_app.status_line, "");

  std::vector<std::uint8_t> b = read_bytes(movies() + name);
  ASSERT_GE(b.size(), 12u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "FEMOVIE1");
  std::uint32_t n = b[8] | b[9] << 8 | b[10] << 16 | static_cast<std::uint32_t>(b[11]) << 24;
  EXPECT_EQ(b.size(), 12u + n + 2400);
  std::uint64_t blob_length = 0;
  char reason[200] = "";
  const std::uint8_t* blob =
      fe_state_read(b.data() + 12, n, nullptr, &blob_length, reason, sizeof reason);
  ASSERT_NE(blob, nullptr) << reason;
  std::uint32_t counter;
  std::memcpy(&counter, blob + 4, 4);
  EXPECT_EQ(counter, 3u);  // the fake game's state when the recording began
}

TEST_F(MovieTest, ReplayReachesTheSameStateAndPicture) {
  ASSERT_TRUE(start());
  attach_pad();
  fe_scan_controllers();
  ASSERT_EQ(g_app.pad_count, 1);
  g_app.desc_copy.run_frame = input_driven_frame;
  for (int i = 0; i < 5; ++i) fe_run_frame();
  ASSERT_EQ(fe_movie_record_start(), 1);
  std::vector<std::uint32_t> played;
  for (int f = 0; f < 60; ++f) {
    // Attack (button A of player 1) held in frames 10-19 and 30-34.
    pad_button(0, SDL_CONTROLLER_BUTTON_A, (f >= 10 && f < 20) || (f >= 30 && f < 35));
    fe_run_frame();
    played.push_back(fake.inputs);
  }
  pad_button(0, SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(played[15], 0x10u);
  std::uint32_t end_state = fake.counter;
  fe_picture_fetch();
  std::uint8_t* shot = fe_frame_rgb();
  std::vector<std::uint8_t> end_picture(shot, shot + 64 * 48 * 3);
  std::free(shot);
  fe_movie_stop();
  for (int i = 0; i < 10; ++i) fe_run_frame();  // play on: the game moves away

  ASSERT_EQ(fe_movie_play_latest(), 1);
  EXPECT_EQ(g_app.status_line, "PLAY " + std::string(g_app.status_line).substr(5));
  pad_button(0, SDL_CONTROLLER_BUTTON_A, true);  // the bindings are not read while a movie plays
  std::vector<std::uint32_t> replayed;
  for (int f = 0; f < 60; ++f) {
    fe_run_frame();
    replayed.push_back(fake.inputs);
  }
  EXPECT_EQ(replayed, played);
  EXPECT_EQ(fake.counter, end_state);
  fe_picture_fetch();
  shot = fe_frame_rgb();
  EXPECT_EQ(std::vector<std::uint8_t>(shot, shot + 64 * 48 * 3), end_picture);
  std::free(shot);
  // The next frame ends the playback with an empty word; live control follows.
  fe_run_frame();
  EXPECT_EQ(fake.inputs, 0u);
  EXPECT_EQ(g_app.movie.playback, nullptr);
  EXPECT_STREQ(g_app.toast.text, "Playback finished");
  EXPECT_STREQ(g_app.status_line, "");
}

TEST_F(MovieTest, BytesAfterTheLastWholeWordAreIgnored) {
  ASSERT_TRUE(start());
  const std::vector<std::uint8_t> whole = movie_bytes({1, 2, 3});
  for (std::size_t stray : {0u, 1u, 2u, 3u}) {
    std::vector<std::uint8_t> b = whole;
    b.insert(b.end(), stray, 0xAA);
    write_bytes(movies() + "movie-20240101-000000.femv", b);
    ASSERT_EQ(fe_movie_play_latest(), 1) << stray;
    for (std::uint32_t w : {1u, 2u, 3u}) {
      fe_run_frame();
      EXPECT_EQ(fake.inputs, w) << stray;
    }
    fe_run_frame();
    EXPECT_EQ(fake.inputs, 0u) << stray;
    EXPECT_EQ(g_app.movie.playback, nullptr) << stray;
    EXPECT_STREQ(g_app.toast.text, "Playback finished");
  }
}

TEST_F(MovieTest, TheGreatestNameIsTheNewestMovie) {
  ASSERT_TRUE(start());
  std::vector<std::uint8_t> b = movie_bytes({7});
  write_bytes(movies() + "movie-20231231-235959.femv", b);
  write_bytes(movies() + "movie-20240102-000000.femv", b);
  write_bytes(movies() + "movie-20240102-000000_02.femv", b);  // a second one in that second
  write_bytes(movies() + "movie-20250101-000000.femv.bak", b);
  std::filesystem::create_directories(movies() + "movie-20260101-000000.femv");
  ASSERT_EQ(fe_movie_play_latest(), 1);
  EXPECT_STREQ(g_app.status_line, "PLAY movie-20240102-000000_02.femv");
}

TEST_F(MovieTest, BadMoviesAreRefused) {
  ASSERT_TRUE(start());
  EXPECT_EQ(fe_movie_play_latest(), 0);
  EXPECT_STREQ(g_app.toast.text, "No recorded movies yet");

  std::vector<std::uint8_t> good = movie_bytes({1});
  write_bytes(movies() + "movie-20240101-000001.femv", {'F', 'E', 'M', 'O', 'V', 'I', 'E'});
  EXPECT_EQ(fe_movie_play_latest(), 0);
  EXPECT_STREQ(g_app.toast.text, "Movie file is not valid");
  std::vector<std::uint8_t> wrong = good;
  wrong[7] = '2';
  write_bytes(movies() + "movie-20240101-000002.femv", wrong);
  EXPECT_EQ(fe_movie_play_latest(), 0);
  EXPECT_STREQ(g_app.toast.text, "Movie file is not valid");
  std::vector<std::uint8_t> cut(good.begin(), good.end() - 10);
  write_bytes(movies() + "movie-20240101-000003.femv", cut);
  EXPECT_EQ(fe_movie_play_latest(), 0);
  EXPECT_STREQ(g_app.toast.text, "Movie file is truncated");

  // A container of another ROM revision, with its checksum made right.
  std::vector<std::uint8_t> other = good;
  std::uint32_t n = good.size() - 12 - 4;
  put32(other, 12 + 60, fake.fingerprint ^ 1u);
  put32(other, 12 + n - 4, static_cast<std::uint32_t>(crc32(0, other.data() + 12, n - 4)));
  write_bytes(movies() + "movie-20240101-000004.femv", other);
  EXPECT_EQ(fe_movie_play_latest(), 0);
  EXPECT_STREQ(g_app.message.title, "Cannot play movie");
  EXPECT_STREQ(g_app.message.text, "state was made with a different ROM revision");
  EXPECT_EQ(g_app.movie.playback, nullptr);
}

TEST_F(MovieTest, ARecordingIsOnTheDiskAsItGrows) {
  // Killed now, the file must already hold the whole starting state and every word so far.
  ASSERT_TRUE(start());
  ASSERT_EQ(fe_movie_record_start(), 1);
  std::string file = movies() + recording_name();
  std::vector<std::uint8_t> b = read_bytes(file);
  ASSERT_GE(b.size(), 12u);
  std::uint64_t n = b[8] | b[9] << 8 | b[10] << 16 | static_cast<std::uint64_t>(b[11]) << 24;
  EXPECT_EQ(b.size(), 12 + n);
  for (std::uint32_t w : {5u, 6u, 7u}) fe_movie_record_word(w);
  EXPECT_EQ(read_bytes(file).size(), 12 + n + 12);
}

// The newest movie is the one played; when it cannot be, its fault is shown and no older one
// plays in its place.
TEST_F(MovieTest, ANewestMovieThatCannotBePlayedIsRefusedNotPassedOver) {
  ASSERT_TRUE(start());
  std::vector<std::uint8_t> good = movie_bytes({1, 2});
  write_bytes(movies() + "movie-20240101-000001.femv", good);
  const std::string text(70, 'x');
  struct newest_case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* toast;
  };
  const newest_case cases[] = {
      {"a text", std::vector<std::uint8_t>(text.begin(), text.end()), "Movie file is not valid"},
      {"cut inside its starting state",
       std::vector<std::uint8_t>(good.begin(), good.begin() + (good.size() - 8) / 2),
       "Movie file is truncated"},
  };
  for (const newest_case& c : cases) {
    write_bytes(movies() + "movie-20240101-000002.femv", c.bytes);
    EXPECT_EQ(fe_movie_play_latest(), 0) << c.what;
    EXPECT_STREQ(g_app.toast.text, c.toast) << c.what;
    EXPECT_EQ(g_app.movie.playback, nullptr) << c.what;
    EXPECT_STREQ(g_app.status_line, "") << c.what;
  }
  // Cut at a word's end, the newest plays what it holds.
  write_bytes(movies() + "movie-20240101-000002.femv",
              std::vector<std::uint8_t>(good.begin(), good.end() - 4));
  ASSERT_EQ(fe_movie_play_latest(), 1);
  EXPECT_STREQ(g_app.status_line, "PLAY movie-20240101-000002.femv");
  std::uint32_t word = 0;
  ASSERT_TRUE(fe_movie_next_word(&word));
  EXPECT_EQ(word, 1u);
  fe_movie_next_word(&word);
  EXPECT_EQ(g_app.movie.playback, nullptr);  // the word cut off is not played
}

TEST_F(MovieTest, RecordingsNeverReplaceAnotherFile) {
  ASSERT_TRUE(start());
  // Whatever second the recording starts in, its plain name is taken.
  std::time_t now = std::time(nullptr);
  std::vector<std::string> taken;
  for (std::time_t t = now; t <= now + 2; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char name[64];
    std::strftime(name, sizeof name, "movie-%Y%m%d-%H%M%S.femv", &local);
    write_text(movies() + name, "keep");
    taken.push_back(name);
  }
  ASSERT_EQ(fe_movie_record_start(), 1);
  std::string name = recording_name();
  EXPECT_EQ(name.substr(name.size() - 8), "_02.femv");
  fe_movie_stop();
  for (const std::string& t : taken) EXPECT_EQ(read_text(movies() + t), "keep");
}

TEST_F(MovieTest, AFailedWriteIsNotReportedAsSaved) {
  ASSERT_TRUE(start());
  fe_movie_state& m = g_app.movie;
  m.recording = std::fopen("/dev/full", "wb");
  ASSERT_NE(m.recording, nullptr);
  std::snprintf(m.recording_path, sizeof m.recording_path, "%s", "/dev/full");
  fe_movie_record_word(0x12345678);
  EXPECT_EQ(m.recording, nullptr);
  EXPECT_STREQ(g_app.toast.text, "Recording stopped: cannot write full: No space left on device");
  for (int i = 0; i < 5000; ++i) fe_movie_record_word(0x12345678);
  fe_movie_stop();
  EXPECT_STREQ(g_app.toast.text, "Recording stopped: cannot write full: No space left on device");
}

// A disk that fills while recording: the write of one word fails part-way. The recording ends at
// the last whole word, the player is told once, and the movie plays exactly the frames before it.
TEST_F(MovieTest, AWriteThatFailsPartWayEndsTheRecordingAtItsLastWholeWord) {
  ASSERT_TRUE(start());
  attach_pad();
  fe_scan_controllers();
  ASSERT_EQ(fe_movie_record_start(), 1);
  const std::string name = recording_name();
  const std::string file = movies() + name;
  // Longer than the log, so that only the movie reaches the size limit below.
  std::vector<std::uint32_t> played;
  while (read_bytes(file).size() < read_bytes(log()).size() + 4096) {
    pad_button(0, SDL_CONTROLLER_BUTTON_A, played.size() % 3 == 0);
    fe_run_frame();
    played.push_back(fake.inputs);
  }
  const std::uint64_t whole = read_bytes(file).size();

  // Room for half a word more. Start-up ignores SIGXFSZ: the write fails with EFBIG instead.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = {static_cast<rlim_t>(whole + 2), saved.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  fe_run_frame();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

  EXPECT_EQ(g_app.movie.recording, nullptr);
  EXPECT_STREQ(g_app.status_line, "");
  const std::string told = "Recording stopped: cannot write " + name + ": " + std::strerror(EFBIG);
  EXPECT_EQ(std::string(g_app.toast.text), told);
  EXPECT_EQ(read_bytes(file).size(), whole);
  // The disk has room again: nothing recorded after the error reaches the file.
  for (int i = 0; i < 30; ++i) fe_run_frame();
  fe_movie_stop();
  EXPECT_EQ(read_bytes(file).size(), whole);
  int told_lines = 0;
  for (const std::string& l : log_lines(log()))
    told_lines += l.rfind("Recording stopped: ", 0) == 0;
  EXPECT_EQ(told_lines, 1);
  EXPECT_FALSE(log_has(log(), "Recording saved"));

  ASSERT_EQ(fe_movie_play_latest(), 1);
  pad_button(0, SDL_CONTROLLER_BUTTON_A, false);
  std::vector<std::uint32_t> replayed;
  while (g_app.movie.playback) {
    fe_run_frame();
    if (g_app.movie.playback) replayed.push_back(fake.inputs);
  }
  EXPECT_EQ(replayed, played);
}

TEST_F(MovieTest, ARecordingWhoseStartingStateCannotBeWrittenLeavesNoFile) {
  ASSERT_TRUE(start());
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = {FE_MOVIE_HEADER_SIZE + 2, saved.rlim_max};  // not even the state's start
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int started_recording = fe_movie_record_start();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_EQ(started_recording, 0);
  EXPECT_EQ(g_app.movie.recording, nullptr);
  const std::string file = g_app.movie.recording_path;
  EXPECT_EQ(file.rfind(movies() + "movie-", 0), 0u) << file;
  EXPECT_EQ(g_app.toast.text, "Cannot write " + file);
  EXPECT_TRUE(std::filesystem::is_empty(movies()));
}

// The notice of a recording that cannot be written is "Cannot write PATH", cut to a notice's
// size; the log says why, with the whole path, whatever its length.
TEST_F(MovieTest, ARecordingThatCannotStartSaysWhyWhateverItsPath) {
  ASSERT_TRUE(start());
  std::string deep = movies();
  while (deep.size() < 600) deep += "a-rather-long-folder-name/";
  ASSERT_TRUE(fe_mkdir_p(deep.c_str()));
  write_text(deep + "file", "not a folder");  // in the movies folder's place
  std::snprintf(g_app.movies_dir, FE_PATH_SIZE, "%s", (deep + "file").c_str());
  EXPECT_EQ(fe_movie_record_start(), 0);
  const std::string file = g_app.movie.recording_path;
  EXPECT_EQ(file.rfind(deep + "file/movie-", 0), 0u) << file;
  EXPECT_EQ(g_app.toast.text, ("Cannot write " + file).substr(0, sizeof g_app.toast.text - 1));
  EXPECT_TRUE(log_has(log(), "Cannot write " + file));
  EXPECT_TRUE(log_has(log(), "cannot write " + file + ": Not a directory"));
}

TEST_F(MovieTest, LoadingAStateEndsTheRecording) {
  ASSERT_TRUE(start());
  fe_state_save_slot(1);
  ASSERT_EQ(fe_movie_record_start(), 1);
  std::string name = recording_name();
  for (int i = 0; i < 10; ++i) fe_run_frame();
  ASSERT_EQ(fe_state_load_slot(1), 1);
  EXPECT_EQ(g_app.movie.recording, nullptr);
  EXPECT_TRUE(log_has(log(), "Recording saved"));
  EXPECT_STREQ(g_app.status_line, "");
  fe_run_frame();
  std::vector<std::uint8_t> b = read_bytes(movies() + name);
  std::uint32_t n = b[8] | b[9] << 8 | b[10] << 16 | static_cast<std::uint32_t>(b[11]) << 24;
  EXPECT_EQ(b.size(), 12u + n + 40);  // the frames before the load only
}

TEST_F(MovieTest, SteppingBackEndsTheRecording) {
  ASSERT_TRUE(start());
  g_app.settings.rewind = 1;
  fe_rewind_reset();
  for (int i = 0; i < 8; ++i) fe_run_frame();
  ASSERT_EQ(fe_movie_record_start(), 1);
  fe_run_frame();
  ASSERT_TRUE(fe_rewind_step_back());
  EXPECT_EQ(g_app.movie.recording, nullptr);
  EXPECT_STREQ(g_app.toast.text, "Recording saved");
}

TEST_F(MovieTest, RestartEndsTheRecording) {
  ASSERT_TRUE(start());
  ASSERT_EQ(fe_movie_record_start(), 1);
  fe_game_start();
  EXPECT_EQ(g_app.movie.recording, nullptr);
  EXPECT_STREQ(g_app.toast.text, "Recording saved");
}

// A state load or a rewind step moves the game off the movie's timeline: the playback ends there
// and the live controls take over at once.
TEST_F(MovieTest, LoadingAStateOrSteppingBackEndsThePlayback) {
  struct way {
    const char* name;
    bool (*jump)();
  };
  const way ways[] = {
      {"state load", [] { return fe_state_load_slot(1) == 1; }},
      {"rewind step", [] { return fe_rewind_step_back(); }},
  };
  for (const way& w : ways) {
    ASSERT_TRUE(start()) << w.name;
    g_app.settings.rewind = 1;
    fe_rewind_reset();
    for (int i = 0; i < 8; ++i) fe_run_frame();
    fe_state_save_slot(1);
    std::vector<std::uint8_t> b = movie_bytes(std::vector<std::uint32_t>(100, 0x10));
    auto* data = static_cast<std::uint8_t*>(std::malloc(b.size()));
    std::memcpy(data, b.data(), b.size());
    ASSERT_EQ(fe_movie_play(data, b.size(), "m.femv"), 1) << w.name;
    for (int i = 0; i < 8; ++i) fe_run_frame();
    EXPECT_EQ(fake.inputs, 0x10u) << w.name;
    ASSERT_TRUE(w.jump()) << w.name;
    EXPECT_EQ(g_app.movie.playback, nullptr) << w.name;
    EXPECT_TRUE(log_has(log(), "Playback finished")) << w.name;
    EXPECT_STREQ(g_app.status_line, "") << w.name;
    std::uint32_t word = 0;
    EXPECT_FALSE(fe_movie_next_word(&word)) << w.name;  // the bindings give the words again
    g_app.quit = 1;
    fe_shutdown();
    started = false;
  }
}

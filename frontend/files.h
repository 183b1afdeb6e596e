// The log, path helpers and whole-file reads and writes. Every frontend file access goes
// through here (the ROM archive excepted). A path in the folder this process holds
// (fe_hold_folder) is reached through that folder's descriptor.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int { FE_PATH_SIZE = 2048 };  // every path buffer: 2047 characters and the terminator

struct fe_dir_entry {
  char name[512];
  std::int32_t is_dir;
};

// A log message: at most FE_LOG_MESSAGE_SIZE - 1 bytes, a longer one is cut.
enum : int { FE_LOG_MESSAGE_SIZE = 2048 };

void fe_log_open(const char* path);
void fe_log_close();
void fe_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs why a file could not be written, on a line of its own: "cannot write PATH: REASON", the
// whole path, shortened in its middle only where the line would pass the log's limit, so that
// the reason always shows.
void fe_log_cannot_write(const char* path, const char* reason);

// folder + '/' + name (no second separator when the folder ends in one). False when cut.
bool fe_path_join(char* out, std::size_t size, const char* folder, const char* name);
// A file in one of the data folders: like fe_path_join, but false also when the folder is empty
// (its path did not fit, see fe_data_paths). A path that does not fit is never used cut: false
// leaves `out` empty.
bool fe_data_file(char* out, std::size_t size, const char* folder, const char* name);
const char* fe_path_basename(const char* path);
void fe_path_parent(const char* path, char* out, std::size_t size);

bool fe_is_file(const char* path);
bool fe_is_dir(const char* path);
// True when something exists at the path, whatever it is (a file we cannot read still counts).
bool fe_path_exists(const char* path);
// True when files can be made in the folder at the path (it is one, and this process may write
// it); false, with errno saying why, when not.
bool fe_can_write_in(const char* folder);
// Creates the folder and its missing parents with the given mode. False when it is not a folder
// at the end, or when the path does not fit a path buffer (nothing is created then).
bool fe_mkdir_p(const char* path, unsigned mode = 0755);

// Largest settings.ini and game profile read: a few MB, far above any real one.
constexpr std::uint64_t FE_TEXT_FILE_MAX = std::uint64_t{4} << 20;
// The bytes of the UTF-8 byte-order marks some editors write first in a text file: 3 for each
// one the text (of `length` bytes) starts with, 0 when it starts with none.
std::size_t fe_text_bom(const char* text, std::uint64_t length);

// The whole of a regular file plus a terminating NUL byte, or null. The caller frees it. A file
// longer than max_length is not read at all (errno is then EFBIG, and `length` holds its size):
// each caller passes the most its file type can hold. Something other than a regular file gives
// errno EINVAL.
std::uint8_t* fe_read_file(const char* path, std::uint64_t* length, std::uint64_t max_length);
// Writes the whole file under a temporary name of its own, created exclusively in the target's
// folder, syncs it and renames it over the target, so that of two writers the last one wins
// whole. A symbolic link is written to the file it leads to and stays a link. Only a regular
// file is replaced (anything else at the target is refused); it keeps its permissions.
// The temporary file holds an advisory lock (flock) for as long as it has its temporary name.
// On failure `reason`, when given, holds why in a few words ("path too long", "not a regular
// file", the system's message); nothing is logged here: the caller tells the log, with
// fe_log_cannot_write, and the player in its own words.
bool fe_write_atomic(const char* path, const void* bytes, std::uint64_t length,
                     char* reason = nullptr, std::size_t reason_size = 0);
// Writes a new file whole as fe_write_atomic does (under a temporary name first, so that nothing
// shows at the path before it is complete), but only where nothing exists: a file, a link or
// anything else at the path, even one made meanwhile by another process, is never replaced, and
// no link is followed. False with errno EEXIST when the path is taken; `reason` as for
// fe_write_atomic.
bool fe_write_exclusive(const char* path, const void* bytes, std::uint64_t length,
                        char* reason = nullptr, std::size_t reason_size = 0);
// Removes from the folder (not its subfolders) the temporary files fe_write_atomic left behind
// for targets whose names `is_target` accepts (an interrupted save leaves one): only those whose
// lock can be taken, so a writer still at work, in whatever process, keeps its file. No link is
// followed: neither one in place of the folder (a path ending in '/' names the folder it leads
// to), nor one in place of a folder between it and the held folder, nor one in place of a file.
void fe_remove_stale_temporaries(const char* folder, bool (*is_target)(const char* name));
// Whether `name` is one that `format` gives: its text as it stands, "%%" a '%', "%s" the text
// `text`, a conversion with a width ("%02d", "%03u", "%08X") exactly that many decimal (for X
// upper-case hexadecimal) digits (the program's numbers in names never need more), and one
// without a width strftime's: %Y four digits, %m (01-12), %d (01-31), %H (00-23), %M (00-59)
// and %S (00-60) two. fe_name_match matches the start of the name and gives the rest, or null.
bool fe_name_fits(const char* name, const char* format, const char* text);
const char* fe_name_match(const char* name, const char* format, const char* text);
// The length of the text strftime gives for a name's `format` (of the conversions above).
std::size_t fe_time_name_max(const char* format);
// Takes the advisory lock (flock) of the folder at `path` without waiting: the descriptor of the
// folder itself, held until it is closed, so that no file put in, taken out of or replaced in it
// lets a second holder in. -1 when another open file holds it (errno EWOULDBLOCK) or it cannot
// be taken (errno says why).
int fe_lock_folder(const char* path);
// From now on every helper here reaches the paths in the folder `path` (as the program forms
// them: the folder's path, '/', the rest) through `fd`, the folder's own descriptor: what is
// written there lands in that folder, wherever it is moved and whatever its path comes to name.
// A descriptor of -1 lets it go (the caller closes it).
void fe_hold_folder(const char* path, int fd);
// Writes a new file; false when something exists at the path already.
bool fe_write_new(const char* path, const void* bytes, std::uint64_t length);
// Creates a new file for writing, never one that exists and never through a link: its
// descriptor, or -1 (errno EEXIST when something is at the path already).
int fe_create_new(const char* path);
// Removes the file (not a folder) at the path, a link itself rather than what it leads to.
bool fe_remove(const char* path);

// The path as a log line shows it: at most size - 1 characters, a longer one cut in the middle
// ("...") so that its start, its file name and whatever follows it in the line all show.
const char* fe_path_short(const char* path, char* out, std::size_t size);
enum : int { FE_LOG_PATH_SIZE = 512 };
// The path made absolute against the working folder (a path starting with '/' is kept). False
// when the result does not fit.
bool fe_path_absolute(const char* path, char* out, std::size_t size);

// HOME; false when it is not set or does not fit.
bool fe_home_dir(char* out, std::size_t size);
int fe_list_dir(const char* folder, fe_dir_entry** out);
int fe_dir_entry_compare(const fe_dir_entry* a, const fe_dir_entry* b);
int fe_locations_list(fe_dir_entry** out);

// The system's own calls under the durable append and the local clock: opening a file for
// appending (made new or kept) or for reading, reading it, writing, syncing, taking a failed
// write back, replacing a file's name, telling whether a process is gone, and turning a moment
// into local calendar time. One implementation per system (*_posix, *_windows); each call
// reports failure as an errno value (or NOT_A_REGULAR_FILE), so every system words its reasons
// alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

namespace system_io {

// An open file as the system knows it; NO_FILE when none is open.
using FileHandle = std::intptr_t;
inline constexpr FileHandle NO_FILE = -1;

// The error of an open that found a device, a pipe or a folder where a file belongs: a log
// is only ever kept in a regular file (a pipe would block, /dev/null would swallow its rows,
// /dev/zero would never end). No errno value, so it never stands for anything else.
inline constexpr int NOT_A_REGULAR_FILE = -2;

// The words for `error`, an errno value or NOT_A_REGULAR_FILE.
inline const char* error_text(int error) {
  return error == NOT_A_REGULAR_FILE ? "not a regular file" : std::strerror(error);
}

struct OpenResult {
  FileHandle file = NO_FILE;
  int error = 0;  // 0 when `file` is open, else an errno value (EEXIST: the file was there)
};

// Opens `path` for appending: every write goes to the end. With `must_be_new` the call fails
// with EEXIST when the file exists; without it a missing file is created. With `readable`
// the file may be read as well (read_byte_at), which a file that may only be written
// refuses with EACCES. Anything but a regular file is refused, without waiting for a pipe's
// other end: a folder with EISDIR, anything else with NOT_A_REGULAR_FILE.
OpenResult open_for_append(const std::filesystem::path& path, bool must_be_new,
                           bool readable = false);
// Opens `path` for reading from its start. Others may read the file and append to it
// meanwhile. Anything but a regular file is refused at once, as open_for_append refuses it.
OpenResult open_for_read(const std::filesystem::path& path);
// Reads up to `size` bytes into `buffer`, going on from where the last read ended: how many
// were read (0 at the end of the file), or absent with the errno value in `error`.
std::optional<std::size_t> read_some(FileHandle file, char* buffer, std::size_t size, int& error);
// Reads the byte at `offset` of a file opened `readable`, leaving where writes go unchanged;
// false when it cannot be read.
bool read_byte_at(FileHandle file, long long offset, char& byte);
// Writes all of `data` to the end of the file, going on after short writes; 0 or an errno.
int write_all(FileHandle file, std::string_view data);
// The file's size in bytes, or absent with the errno value in `error`.
std::optional<long long> size_of(FileHandle file, int& error);
// Waits until the file's data has reached the disk; 0 or an errno value.
int sync_file(FileHandle file);
// Makes the name of a file this process just created durable (its directory synced where
// the system needs that); 0 or an errno value.
int sync_new_name(const std::filesystem::path& path);
// Cuts the file back to `size` bytes, as far as the system allows; failures are ignored,
// since this only tidies up after a failure already reported.
void cut_to(FileHandle file, long long size);
// Closes the file; 0 or an errno value.
int close_file(FileHandle file);
// Gives the file at `from` the name `to`, replacing any file of that name in one step (a
// reader sees the old file or the new, never neither); 0 or an errno value. Where another
// program may hold the file at `to` open for a moment (a virus scanner, a viewer on Windows),
// the call tries again for a short while before it gives up.
int replace_name(const std::filesystem::path& from, const std::filesystem::path& to);

// This process's id, as process_is_gone takes it.
unsigned long current_process_id();
// True only when the system says no process with id `id` runs now; false when it runs or
// when that cannot be told (a process of another user, a system without processes).
bool process_is_gone(unsigned long id);

// `moment` in the system's local time zone; absent when the system cannot convert it.
std::optional<std::tm> local_calendar_time(std::time_t moment);

}  // namespace system_io

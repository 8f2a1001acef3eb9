// POSIX (and, in a small branch, Windows) implementation of the durable append, the
// directory creation and the local clock.
#include "platform/durable_append.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The few file calls the append needs, one small set per system. Each gives -1 (or false)
// with errno set on failure, like the POSIX calls.
#ifdef _WIN32
int open_new(const std::filesystem::path& file) {
  return _wopen(file.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_EXCL | _O_BINARY,
                _S_IREAD | _S_IWRITE);
}
int open_existing(const std::filesystem::path& file, bool readable) {
  return _wopen(file.c_str(), (readable ? _O_RDWR : _O_WRONLY) | _O_APPEND | _O_CREAT | _O_BINARY,
                _S_IREAD | _S_IWRITE);
}
// Writes still go to the end: the file is open for appending.
bool read_byte_at(int fd, long long offset, char& byte) {
  return _lseeki64(fd, offset, SEEK_SET) == offset && _read(fd, &byte, 1) == 1;
}
int open_truncated(const std::filesystem::path& file) {
  return _wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long long write_some(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
}
long long size_of(int fd) {
  return _filelengthi64(fd);
}
bool sync_file(int fd) {
  return _commit(fd) == 0;
}
// Windows makes a new directory entry durable with the file itself.
bool sync_directory_of(const std::filesystem::path&) {
  return true;
}
void cut_to(int fd, long long size) {
  _chsize(fd, static_cast<long>(size));
}
int close_file(int fd) {
  return _close(fd);
}
#else
int open_new(const std::filesystem::path& file) {
  return ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}
int open_existing(const std::filesystem::path& file, bool readable) {
  // O_CREAT as well: should the file vanish between the two opens it is made again.
  return ::open(file.c_str(), (readable ? O_RDWR : O_WRONLY) | O_APPEND | O_CREAT | O_CLOEXEC,
                0644);
}
bool read_byte_at(int fd, long long offset, char& byte) {
  return ::pread(fd, &byte, 1, static_cast<off_t>(offset)) == 1;
}
int open_truncated(const std::filesystem::path& file) {
  return ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}
long long write_some(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}
long long size_of(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}
// EINVAL means the file (a device, say) cannot be synced at all: there is nothing to wait for.
bool sync_file(int fd) {
  return ::fsync(fd) == 0 || errno == EINVAL;
}
// A new file's name is durable only once its directory is synced too.
bool sync_directory_of(const std::filesystem::path& file) {
  const std::filesystem::path parent = file.has_parent_path() ? file.parent_path() : ".";
  const int dir_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return false;
  const bool synced = sync_file(dir_fd);
  const int saved = errno;
  ::close(dir_fd);
  errno = saved;
  return synced;
}
void cut_to(int fd, long long size) {
  // A device cannot be truncated; nothing was kept there to take back anyway.
  [[maybe_unused]] const int ignored = ::ftruncate(fd, static_cast<off_t>(size));
}
int close_file(int fd) {
  return ::close(fd);
}
#endif

// Writes all of `data`, going on after short writes and interruptions; 0 or an errno value.
int write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const long long written = write_some(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;  // no progress and no reason: do not spin
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// What must go before an append so that it starts on a line of its own: nothing after a line
// feed (or in an empty file), the missing LF after a lone CR, else a whole CR LF. A file whose
// end cannot be read gets nothing.
std::string_view line_break_before_append(int fd, long long size) {
  if (size <= 0) return {};
  char last = '\n';
  if (!read_byte_at(fd, size - 1, last)) return {};
  if (last == '\n') return {};
  return last == '\r' ? "\n" : "\r\n";
}

std::string describe(std::string_view what, const std::filesystem::path& path, int error) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

}  // namespace

std::optional<std::string> append_durably(const std::filesystem::path& file,
                                          std::string_view header_if_new, std::string_view text) {
  bool created = true;
  int fd = open_new(file);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    // Read access lets the append see how the file ends; a file that may only be written
    // is appended to all the same.
    fd = open_existing(file, true);
    if (fd < 0 && errno == EACCES) fd = open_existing(file, false);
  }
  if (fd < 0) return describe("cannot write", file, errno);

  const long long size_before = created ? 0 : size_of(fd);
  int error = size_before < 0 ? errno : 0;

  // Header and text go out in one write, so the header never stands without its text. A
  // file cut short in the middle of a line (a crash, a full disk elsewhere, an editor) first
  // gets its line break, so the new text is never glued to the torn line.
  std::string all;
  if (created) {
    all = header_if_new;
  } else if (error == 0) {
    all = line_break_before_append(fd, size_before);
  }
  all += text;

  if (error == 0) error = write_all(fd, all);
  if (error == 0 && !sync_file(fd)) error = errno;
  if (error == 0 && created && !sync_directory_of(file)) error = errno;

  if (error != 0) {
    // Take back whatever part did reach the file, so no half row remains.
    if (size_before >= 0) cut_to(fd, size_before);
    close_file(fd);
    std::error_code ignored;
    if (created) std::filesystem::remove(file, ignored);
    return describe("cannot write", file, error);
  }
  if (close_file(fd) != 0) {
    error = errno;
    std::error_code ignored;
    if (created) {
      std::filesystem::remove(file, ignored);
    } else {
      std::filesystem::resize_file(file, static_cast<std::uintmax_t>(size_before), ignored);
    }
    return describe("cannot write", file, error);
  }
  return std::nullopt;
}

std::optional<std::string> replace_file_durably(const std::filesystem::path& file,
                                                std::string_view text) {
  std::filesystem::path temporary = file;
  temporary += ".part";
  const int fd = open_truncated(temporary);
  if (fd < 0) return describe("cannot write", file, errno);
  int error = write_all(fd, text);
  if (error == 0 && !sync_file(fd)) error = errno;
  if (close_file(fd) != 0 && error == 0) error = errno;
  std::error_code ignored;
  if (error != 0) {
    std::filesystem::remove(temporary, ignored);
    return describe("cannot write", file, error);
  }
  std::error_code renamed;
  std::filesystem::rename(temporary, file, renamed);
  if (renamed) {
    std::filesystem::remove(temporary, ignored);
    return "cannot write " + file.string() + ": " + renamed.message();
  }
  // The new name is durable once the folder is synced; the text is in place either way.
  sync_directory_of(file);
  return std::nullopt;
}

std::optional<std::string> create_directories_reporting(const std::filesystem::path& dir) {
  if (dir.empty()) return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // Some systems report success when a non-directory already holds the name.
  if (!error && !std::filesystem::is_directory(dir, error)) {
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) return "cannot create " + dir.string() + ": " + error.message();
  return std::nullopt;
}

LocalTime local_time_now() {
  using namespace std::chrono;
  const system_clock::time_point now = system_clock::now();
  const auto whole = floor<seconds>(now);
  const std::time_t seconds_since_epoch = system_clock::to_time_t(whole);
  std::tm parts{};
#ifdef _WIN32
  const bool converted = localtime_s(&parts, &seconds_since_epoch) == 0;
#else
  const bool converted = localtime_r(&seconds_since_epoch, &parts) != nullptr;
#endif
  // Without a time zone the universal time is the best local time there is.
  if (!converted) return LocalTime{now.time_since_epoch()};
  const local_days date{year{parts.tm_year + 1900} /
                        month{static_cast<unsigned>(parts.tm_mon + 1)} /
                        day{static_cast<unsigned>(parts.tm_mday)}};
  return date + hours{parts.tm_hour} + minutes{parts.tm_min} + seconds{parts.tm_sec} +
         (now - whole);
}

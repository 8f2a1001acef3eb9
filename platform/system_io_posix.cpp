// The POSIX file and time calls under the durable append and the local clock (Linux, macOS,
// and the browser build's own file system).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/system_io.h"

namespace system_io {

namespace {

int fd_of(FileHandle file) {
  return static_cast<int>(file);
}

// EINVAL means the file (a device, say) cannot be synced at all: there is nothing to wait for.
int sync_fd(int fd) {
  return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

// Opens with O_NONBLOCK, so a pipe without its other end cannot hold the call, then keeps
// the file only when it is a regular one; for that the flag changes nothing, and it is taken
// off again all the same.
OpenResult open_regular(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0644);
  if (fd < 0) return {NO_FILE, errno};
  struct stat info {};
  // A folder is said as one, as the system says it when it is opened for writing.
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    error = NOT_A_REGULAR_FILE;
  }
  if (error != 0) {
    ::close(fd);
    return {NO_FILE, error};
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return {fd, 0};
}

}  // namespace

OpenResult open_for_append(const std::filesystem::path& path, bool must_be_new, bool readable) {
  // Without `must_be_new`, O_CREAT all the same: should the file vanish between a caller's
  // two opens it is made again.
  const int flags =
      (readable ? O_RDWR : O_WRONLY) | O_APPEND | O_CREAT | O_CLOEXEC | (must_be_new ? O_EXCL : 0);
  return open_regular(path, flags);
}

OpenResult open_for_read(const std::filesystem::path& path) {
  return open_regular(path, O_RDONLY | O_CLOEXEC);
}

std::optional<std::size_t> read_some(FileHandle file, char* buffer, std::size_t size, int& error) {
  for (;;) {
    const ssize_t got = ::read(fd_of(file), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) {
      error = errno;
      return std::nullopt;
    }
  }
}

bool read_byte_at(FileHandle file, long long offset, char& byte) {
  return ::pread(fd_of(file), &byte, 1, static_cast<off_t>(offset)) == 1;
}

int write_all(FileHandle file, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd_of(file), data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;  // no progress and no reason: do not spin
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

std::optional<long long> size_of(FileHandle file, int& error) {
  struct stat info {};
  if (::fstat(fd_of(file), &info) != 0) {
    error = errno;
    return std::nullopt;
  }
  return static_cast<long long>(info.st_size);
}

int sync_file(FileHandle file) {
  return sync_fd(fd_of(file));
}

// A new file's name is durable only once its directory is synced too.
int sync_new_name(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
  const int dir_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return errno;
  const int error = sync_fd(dir_fd);
  ::close(dir_fd);
  return error;
}

void cut_to(FileHandle file, long long size) {
  // A device cannot be truncated; nothing was kept there to take back anyway.
  [[maybe_unused]] const int ignored = ::ftruncate(fd_of(file), static_cast<off_t>(size));
}

int close_file(FileHandle file) {
  return ::close(fd_of(file)) == 0 ? 0 : errno;
}

int replace_name(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

unsigned long current_process_id() {
  return static_cast<unsigned long>(::getpid());
}

bool process_is_gone(unsigned long id) {
  // Signal 0 only asks whether the process exists; EPERM means it does, as another user's.
  const auto pid = static_cast<pid_t>(id);
  if (pid <= 0 || static_cast<unsigned long>(pid) != id) return false;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::optional<std::tm> local_calendar_time(std::time_t moment) {
  std::tm parts{};
  if (::localtime_r(&moment, &parts) == nullptr) return std::nullopt;
  return parts;
}

}  // namespace system_io

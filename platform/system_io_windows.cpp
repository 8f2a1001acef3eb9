// The Windows file and time calls under the durable append and the local clock: wide-
// character paths, CreateFileW with append access, FlushFileBuffers. Windows error codes are
// turned into the errno values the callers word their messages with.
#include "platform/system_io.h"

#include "platform/windows_api.h"

#include <cerrno>
#include <system_error>

namespace system_io {

namespace {

HANDLE handle_of(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

// The errno value closest to a Windows error code.
int errno_from(DWORD code) {
  switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_INVALID_NAME:
      return EINVAL;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

int last_error() {
  return errno_from(GetLastError());
}

// What opening `path` came to, given CreateFileW's handle. Only a file on a disk is kept: a
// device (NUL, CON) or a pipe in a log's place would swallow its rows or block.
OpenResult opened(HANDLE file, const std::filesystem::path& path) {
  if (file != INVALID_HANDLE_VALUE) {
    if (GetFileType(file) == FILE_TYPE_DISK) return {reinterpret_cast<FileHandle>(file), 0};
    CloseHandle(file);
    return {NO_FILE, NOT_A_REGULAR_FILE};
  }
  const int error = last_error();
  // Windows refuses a directory as "access denied"; say what stands in the way.
  std::error_code ignored;
  if (error == EACCES && std::filesystem::is_directory(path, ignored)) return {NO_FILE, EISDIR};
  return {NO_FILE, error};
}

// The largest piece handed to one ReadFile or WriteFile call, whose count is 32 bits wide.
constexpr std::size_t MAX_PIECE = 1u << 30;

}  // namespace

OpenResult open_for_append(const std::filesystem::path& path, bool must_be_new, bool readable) {
  // Append access without write access: every write lands at the end, even when another
  // program appends too. Others may read the file meanwhile (a caregiver looking at the log).
  const DWORD access =
      FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE | (readable ? FILE_READ_DATA : 0);
  const HANDLE file =
      CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  must_be_new ? CREATE_NEW : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return opened(file, path);
}

OpenResult open_for_read(const std::filesystem::path& path) {
  // Sharing write: the game (another copy of it, say) may append to a log while it is read.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return opened(file, path);
}

std::optional<std::size_t> read_some(FileHandle file, char* buffer, std::size_t size, int& error) {
  const DWORD piece = static_cast<DWORD>(size < MAX_PIECE ? size : MAX_PIECE);
  DWORD read = 0;
  if (!ReadFile(handle_of(file), buffer, piece, &read, nullptr)) {
    error = last_error();
    return std::nullopt;
  }
  return read;
}

bool read_byte_at(FileHandle file, long long offset, char& byte) {
  // A read at an offset given with the call; writes still go to the end, since the handle
  // has append access only.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  DWORD read = 0;
  return ReadFile(handle_of(file), &byte, 1, &read, &at) && read == 1;
}

int write_all(FileHandle file, std::string_view data) {
  while (!data.empty()) {
    const DWORD piece = static_cast<DWORD>(data.size() < MAX_PIECE ? data.size() : MAX_PIECE);
    DWORD written = 0;
    if (!WriteFile(handle_of(file), data.data(), piece, &written, nullptr)) return last_error();
    if (written == 0) return EIO;  // no progress and no reason: do not spin
    data.remove_prefix(written);
  }
  return 0;
}

std::optional<long long> size_of(FileHandle file, int& error) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle_of(file), &size)) {
    error = last_error();
    return std::nullopt;
  }
  return static_cast<long long>(size.QuadPart);
}

int sync_file(FileHandle file) {
  return FlushFileBuffers(handle_of(file)) ? 0 : last_error();
}

// Windows makes a new directory entry durable with the file itself.
int sync_new_name(const std::filesystem::path&) {
  return 0;
}

void cut_to(FileHandle file, long long size) {
  // The append-only handle cannot move the end of the file; a second handle on the same
  // file, with write access, can.
  const HANDLE writable =
      ReOpenFile(handle_of(file), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 0);
  if (writable == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER end{};
  end.QuadPart = size;
  if (SetFilePointerEx(writable, end, nullptr, FILE_BEGIN)) SetEndOfFile(writable);
  CloseHandle(writable);
}

int close_file(FileHandle file) {
  return CloseHandle(handle_of(file)) ? 0 : last_error();
}

int replace_name(const std::filesystem::path& from, const std::filesystem::path& to) {
  // A file another program has open without delete sharing (a virus scanner looking at the
  // new file, a browser showing the report) cannot be replaced until it lets go, which is
  // usually within a moment: the rename is tried again for about a second before it fails.
  constexpr int ATTEMPTS = 20;
  constexpr DWORD PAUSE_MS = 50;
  for (int attempt = 1;; ++attempt) {
    // Written through, so the new name is on the disk when the call returns.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    const DWORD code = GetLastError();
    const bool held = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
                      code == ERROR_LOCK_VIOLATION;
    if (!held || attempt == ATTEMPTS) return errno_from(code);
    Sleep(PAUSE_MS);
  }
}

unsigned long current_process_id() {
  return GetCurrentProcessId();
}

bool process_is_gone(unsigned long id) {
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  // No such process: Windows calls the id an invalid parameter. Any other refusal (another
  // user's process) leaves it possibly running.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD exit_code = 0;
  const bool ended = GetExitCodeProcess(process, &exit_code) && exit_code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

std::optional<std::tm> local_calendar_time(std::time_t moment) {
  std::tm parts{};
  if (localtime_s(&parts, &moment) != 0) return std::nullopt;
  return parts;
}

}  // namespace system_io

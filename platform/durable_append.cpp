// The durable append, the directory creation, the local clock and reading a file through,
// written once over the system's own calls (platform/system_io.h).
#include "platform/durable_append.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <random>

#include "platform/system_io.h"
#include "platform/utf8_path.h"

namespace {

// How much one read takes: years of daily play's logs in a few reads.
constexpr std::size_t READ_PIECE_BYTES = 1 << 20;

// What must go before an append so that it starts on a line of its own: nothing after a line
// feed (or in an empty file), the missing LF after a lone CR, else a whole CR LF. A file whose
// end cannot be read gets nothing.
std::string_view line_break_before_append(system_io::FileHandle file, long long size) {
  if (size <= 0) return {};
  char last = '\n';
  if (!system_io::read_byte_at(file, size - 1, last)) return {};
  if (last == '\n') return {};
  return last == '\r' ? "\n" : "\r\n";
}

// A temporary file of replace_file_durably: "<file's name>.<process id>-<random>.part" beside
// the file, a name of its own for every write, so that two copies of the game replacing one
// file at once never write into, rename or remove each other's.
constexpr std::string_view TEMPORARY_SUFFIX = ".part";
// How long a temporary file whose writer is gone must have lain untouched before it is
// removed: a folder shared between computers may hold one whose writer runs elsewhere, under a
// process id that means nothing here, and no write takes anywhere near this long.
constexpr auto STALE_TEMPORARY_AGE = std::chrono::minutes(10);
// How many fresh names a replace tries before it gives up on finding a free one.
constexpr int TEMPORARY_NAME_ATTEMPTS = 8;

std::uint32_t random_32() {
  // Seeded once per thread from the system's randomness and the clock, which differs even
  // where the system's randomness is weak.
  thread_local std::mt19937 generator = [] {
    std::random_device device;
    const auto now = static_cast<std::uint32_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::seed_seq seed{device(), device(), now,
                       static_cast<std::uint32_t>(system_io::current_process_id())};
    return std::mt19937(seed);
  }();
  return static_cast<std::uint32_t>(generator());
}

std::filesystem::path fresh_temporary_for(const std::filesystem::path& file) {
  char random[9] = {};
  const auto written = std::to_chars(random, random + 8, random_32(), 16);
  std::string name = ".";
  name += std::to_string(system_io::current_process_id());
  name += '-';
  name.append(random, written.ptr);
  name += TEMPORARY_SUFFIX;
  std::filesystem::path temporary = file;
  temporary += name;
  return temporary;
}

// The id of the process that wrote temporary file `name` for `file_name`; 0 for the name an
// earlier version gave every writer ("<file's name>.part"), absent for any other name.
std::optional<unsigned long> temporary_writer(std::string_view name, std::string_view file_name) {
  if (name.size() < file_name.size() + TEMPORARY_SUFFIX.size() ||
      name.substr(0, file_name.size()) != file_name || !name.ends_with(TEMPORARY_SUFFIX)) {
    return std::nullopt;
  }
  std::string_view middle = name.substr(file_name.size());
  middle.remove_suffix(TEMPORARY_SUFFIX.size());
  if (middle.empty()) return 0UL;
  if (middle.front() != '.') return std::nullopt;
  middle.remove_prefix(1);
  unsigned long id = 0;
  const auto [end, error] = std::from_chars(middle.data(), middle.data() + middle.size(), id);
  if (error != std::errc() || id == 0 || end == middle.data() + middle.size() || *end != '-') {
    return std::nullopt;
  }
  return id;
}

// Removes the temporary files of `file` that writers which ended before finishing left
// behind: only those whose process is gone (or, from an earlier version, unknown) and that
// nobody has touched for STALE_TEMPORARY_AGE. Failures are ignored: this only tidies up.
void remove_stale_temporaries(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string file_name = path_to_utf8(file.filename());
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return;
  const fs::file_time_type now = fs::file_time_type::clock::now();
  for (const fs::directory_entry& entry : entries) {
    const std::optional<unsigned long> writer =
        temporary_writer(path_to_utf8(entry.path().filename()), file_name);
    if (!writer || !entry.is_regular_file(error)) continue;
    if (*writer != 0 && !system_io::process_is_gone(*writer)) continue;
    const fs::file_time_type touched = entry.last_write_time(error);
    if (error || now - touched < STALE_TEMPORARY_AGE) continue;
    fs::remove(entry.path(), error);
  }
}

std::string describe(std::string_view what, const std::filesystem::path& path, int error) {
  return std::string(what) + " " + path_to_utf8(path) + ": " + system_io::error_text(error);
}

}  // namespace

std::optional<std::string> append_durably(const std::filesystem::path& file,
                                          std::string_view header_if_new, std::string_view text) {
  bool created = true;
  system_io::OpenResult opened = system_io::open_for_append(file, true);
  if (opened.error == EEXIST) {
    created = false;
    // Read access lets the append see how the file ends; a file that may only be written
    // is appended to all the same.
    opened = system_io::open_for_append(file, false, true);
    if (opened.error == EACCES) opened = system_io::open_for_append(file, false, false);
  }
  if (opened.error != 0) return describe("cannot write", file, opened.error);
  const system_io::FileHandle handle = opened.file;

  int error = 0;
  const std::optional<long long> size_before =
      created ? std::optional<long long>(0) : system_io::size_of(handle, error);

  // Header and text go out in one write, so the header never stands without its text. A
  // file cut short in the middle of a line (a crash, a full disk elsewhere, an editor) first
  // gets its line break, so the new text is never glued to the torn line.
  std::string all;
  if (created) {
    all = header_if_new;
  } else if (error == 0) {
    all = line_break_before_append(handle, *size_before);
  }
  all += text;

  if (error == 0) error = system_io::write_all(handle, all);
  if (error == 0) error = system_io::sync_file(handle);
  if (error == 0 && created) error = system_io::sync_new_name(file);

  if (error != 0) {
    // Take back whatever part did reach the file, so no half row remains.
    if (size_before) system_io::cut_to(handle, *size_before);
    system_io::close_file(handle);
    std::error_code ignored;
    if (created) std::filesystem::remove(file, ignored);
    return describe("cannot write", file, error);
  }
  error = system_io::close_file(handle);
  if (error != 0) {
    std::error_code ignored;
    if (created) {
      std::filesystem::remove(file, ignored);
    } else {
      std::filesystem::resize_file(file, static_cast<std::uintmax_t>(*size_before), ignored);
    }
    return describe("cannot write", file, error);
  }
  return std::nullopt;
}

std::optional<std::string> replace_file_durably(const std::filesystem::path& file,
                                                std::string_view text) {
  remove_stale_temporaries(file);
  std::filesystem::path temporary;
  system_io::OpenResult opened;
  for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt) {
    temporary = fresh_temporary_for(file);
    opened = system_io::open_for_append(temporary, true);
    if (opened.error != EEXIST) break;
  }
  if (opened.error != 0) return describe("cannot write", file, opened.error);
  std::error_code ignored;
  int error = system_io::write_all(opened.file, text);
  if (error == 0) error = system_io::sync_file(opened.file);
  const int closed = system_io::close_file(opened.file);
  if (error == 0) error = closed;
  if (error == 0) error = system_io::replace_name(temporary, file);
  if (error != 0) {
    std::filesystem::remove(temporary, ignored);
    return describe("cannot write", file, error);
  }
  // The new name is durable once the folder is synced; the text is in place either way.
  system_io::sync_new_name(file);
  return std::nullopt;
}

std::optional<std::string> read_in_pieces(const std::filesystem::path& file,
                                          const std::function<void(std::string_view)>& take) {
  const system_io::OpenResult opened = system_io::open_for_read(file);
  if (opened.error != 0) return describe("cannot read", file, opened.error);
  std::string buffer(READ_PIECE_BYTES, '\0');
  int error = 0;
  for (;;) {
    const std::optional<std::size_t> got =
        system_io::read_some(opened.file, buffer.data(), buffer.size(), error);
    if (!got || *got == 0) break;
    take(std::string_view(buffer.data(), *got));
  }
  system_io::close_file(opened.file);
  if (error != 0) return describe("cannot read", file, error);
  return std::nullopt;
}

std::optional<std::string> read_start(const std::filesystem::path& file, std::size_t max_bytes) {
  const system_io::OpenResult opened = system_io::open_for_read(file);
  if (opened.error != 0) return std::nullopt;
  std::string start(max_bytes, '\0');
  std::size_t have = 0;
  int error = 0;
  while (have < max_bytes) {
    const std::optional<std::size_t> got =
        system_io::read_some(opened.file, start.data() + have, max_bytes - have, error);
    if (!got || *got == 0) break;
    have += *got;
  }
  system_io::close_file(opened.file);
  if (error != 0) return std::nullopt;
  start.resize(have);
  return start;
}

std::optional<std::string> create_directories_reporting(const std::filesystem::path& dir) {
  if (dir.empty()) return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // Some systems report success when a non-directory already holds the name.
  if (!error && !std::filesystem::is_directory(dir, error)) {
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) return "cannot create " + path_to_utf8(dir) + ": " + error.message();
  return std::nullopt;
}

LocalTime local_time_now() {
  using namespace std::chrono;
  const system_clock::time_point now = system_clock::now();
  const auto whole = floor<seconds>(now);
  const std::time_t seconds_since_epoch = system_clock::to_time_t(whole);
  const std::optional<std::tm> local = system_io::local_calendar_time(seconds_since_epoch);
  // Without a time zone the universal time is the best local time there is.
  if (!local) return LocalTime{now.time_since_epoch()};
  const std::tm& parts = *local;
  const local_days date{year{parts.tm_year + 1900} /
                        month{static_cast<unsigned>(parts.tm_mon + 1)} /
                        day{static_cast<unsigned>(parts.tm_mday)}};
  return date + hours{parts.tm_hour} + minutes{parts.tm_min} + seconds{parts.tm_sec} +
         (now - whole);
}

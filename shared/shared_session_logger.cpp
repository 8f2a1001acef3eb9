// The session logger: counters of the running session, its timestamps and duration, and its
// row in CSV form, handed to the log file.
#include "shared/shared_session_logger.h"

#include <cassert>
#include <cstdio>
#include <utility>

#include "platform/platform_utils.h"

std::string format_local_time(LocalTime time) {
  using namespace std::chrono;
  const local_days date = floor<days>(time);
  const year_month_day ymd{date};
  const hh_mm_ss clock{floor<seconds>(time - date)};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

namespace {

LogStatus failed(std::string message) {
  return LogStatus{false, std::move(message)};
}

}  // namespace

SessionLogger::SessionLogger(std::string game_key, std::optional<std::filesystem::path> log_dir)
    : SessionLogger(std::move(game_key), std::move(log_dir), SessionClocks{}) {}

SessionLogger::SessionLogger(std::string game_key, std::optional<std::filesystem::path> log_dir,
                             SessionClocks clocks)
    : game_key(std::move(game_key)),
      log_dir(log_dir ? std::move(*log_dir) : get_resource_dir() / "session_logs"),
      clocks_(std::move(clocks)),
      file_(log_file(),
            std::vector<std::string>(SESSION_LOG_COLUMNS.begin(), SESSION_LOG_COLUMNS.end())) {
  assert(this->game_key.find_first_of("/\\") == std::string::npos &&
         "The game key names the log file and must not hold a path separator.");
  assert(clocks_.local_now && clocks_.steady_now && "Both session clocks must be set.");
}

std::filesystem::path SessionLogger::log_file() const {
  return log_dir / (game_key + "_sessions.csv");
}

CsvLogFile& SessionLogger::file() {
  // `log_dir` is a plain field that may be changed at any time; the file follows it.
  file_.set_path(log_file());
  return file_;
}

LogStatus SessionLogger::start(std::string_view language) {
  active = true;
  started_at = clocks_.local_now();
  started_steady = clocks_.steady_now();
  metrics.clear();
  for (const std::string_view counter : SESSION_COUNTERS) metrics.emplace(counter, 0);
  metadata = {{"language", std::string(language)}};
  last_change_at_ = started_at;
  last_change_steady_ = started_steady;
  if (auto problem = create_directories_reporting(log_dir)) return failed(std::move(*problem));
  return {};
}

void SessionLogger::increment(std::string_view key, long long amount) {
  if (!active) return;
  metrics[std::string(key)] += amount;
  _note_change();
}

void SessionLogger::set_metric(std::string_view key, long long value) {
  if (!active) return;
  metrics[std::string(key)] = value;
  _note_change();
}

void SessionLogger::_note_change() {
  last_change_at_ = clocks_.local_now();
  last_change_steady_ = clocks_.steady_now();
}

std::vector<std::string> SessionLogger::_row_fields(
    std::string_view status, LocalTime ended_at,
    ElapsedClock::time_point ended_steady) const {
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  // The steady clock measures the duration, so neither a change of the wall clock nor sleep
  // during the session can distort it; the wall clock serves only if no steady start was
  // recorded. Both casts truncate toward zero.
  const long long duration =
      started_steady ? duration_cast<seconds>(ended_steady - *started_steady).count()
                     : duration_cast<seconds>(ended_at - *started_at).count();

  const auto language = metadata.find("language");
  std::vector<std::string> fields = {
      game_key,
      std::string(status),
      format_local_time(*started_at),
      format_local_time(ended_at),
      std::to_string(duration),
      language != metadata.end() ? language->second : std::string(DEFAULT_SESSION_LANGUAGE)};
  for (const std::string_view counter : SESSION_COUNTERS) {
    const auto found = metrics.find(std::string(counter));
    fields.push_back(std::to_string(found != metrics.end() ? found->second : 0));
  }
  return fields;
}

void SessionLogger::_reset() {
  active = false;
  started_at.reset();
  started_steady.reset();
  metrics.clear();
  metadata.clear();
  last_change_at_.reset();
  last_change_steady_.reset();
}

LogStatus SessionLogger::finish(std::string_view status) {
  if (!active || !started_at) return {};
  std::string row = csv_row(_row_fields(status, clocks_.local_now(), clocks_.steady_now()));
  // The session is over whatever the disk does: its row now waits in the file's queue.
  _reset();
  return file().append(std::move(row));
}

std::optional<std::string> SessionLogger::row_at_last_change(std::string_view status) const {
  if (!active || !started_at || !last_change_at_ || !last_change_steady_) return std::nullopt;
  return csv_row(_row_fields(status, *last_change_at_, *last_change_steady_));
}

LogStatus SessionLogger::flush_pending() {
  return file().flush_pending();
}

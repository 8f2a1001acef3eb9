// The session logger the four-choice games share: counts what happens in one play session
// and, when it ends, appends one CSV row to "<game_key>_sessions.csv" in the log directory
// through a CsvLogFile, which keeps a row that cannot be written and writes it first at the
// next chance, exactly once. Every operation that touches the disk says in its LogStatus
// whether that worked.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/durable_append.h"
#include "platform/elapsed_clock.h"
#include "shared/csv_log_file.h"

// The columns of the log, in order; the header row names them.
inline constexpr std::array<std::string_view, 12> SESSION_LOG_COLUMNS = {
    "game",     "status",         "started_at",      "ended_at",      "duration_seconds",
    "language", "levels_cleared", "correct_actions", "wrong_actions", "hints_used",
    "restarts", "score"};
// The counters every session starts with at 0, and the only ones written.
inline constexpr std::array<std::string_view, 6> SESSION_COUNTERS = {
    "levels_cleared", "correct_actions", "wrong_actions", "hints_used", "restarts", "score"};
inline constexpr std::string_view DEFAULT_SESSION_LANGUAGE = "ko";

// Where the logger reads the time: the local wall clock for the two timestamps, and for the
// duration a steady clock that also counts while the computer sleeps, so that neither a
// change of the wall clock nor a laptop closed mid-session distorts it.
struct SessionClocks {
  std::function<LocalTime()> local_now = local_time_now;
  std::function<ElapsedClock::time_point()> steady_now = ElapsedClock::now;
};
// "YYYY-MM-DDTHH:MM:SS"; the fraction of a second is dropped, never rounded up.
std::string format_local_time(LocalTime time);

class SessionLogger {
 public:
  // An idle logger for `game_key`, which names the file and so must hold no path separator.
  // `log_dir` defaults to "session_logs" in the directory holding the program's own files.
  explicit SessionLogger(std::string game_key,
                         std::optional<std::filesystem::path> log_dir = std::nullopt);
  SessionLogger(std::string game_key, std::optional<std::filesystem::path> log_dir,
                SessionClocks clocks);

  // Begins a session afresh (an earlier running one is dropped without a row): counters to 0,
  // the language recorded, the log directory created. The session starts even when the
  // directory cannot be made; the status says so and finish tries again.
  LogStatus start(std::string_view language = DEFAULT_SESSION_LANGUAGE);
  // Adds `amount` to counter `key` (a missing one counts from 0); nothing while idle.
  void increment(std::string_view key, long long amount = 1);
  // Sets counter `key` to `value`; nothing while idle.
  void set_metric(std::string_view key, long long value);
  // Ends the running session and appends its row, after any rows still pending, synced to
  // disk before it returns. The logger is idle afterwards even when the write fails; the row
  // is then kept for later. While idle (or without a start time) it touches nothing.
  LogStatus finish(std::string_view status);
  // The row `finish(status)` would append had the session ended at the last change of its
  // counters (at its start when none changed yet), ended by CR LF; nullopt while idle. It
  // touches nothing: a host that may die without finishing keeps it to recover the session.
  std::optional<std::string> row_at_last_change(std::string_view status) const;
  // Writes the rows kept from failed writes, in order; ok and untouched when there are none.
  LogStatus flush_pending();
  // True while rows wait to be written.
  bool has_pending() const { return file_.has_pending(); }
  // The log file: `log_dir` / (`game_key` + "_sessions.csv").
  std::filesystem::path log_file() const;
  // The log file as the entry's start-up and closing steps handle it (rows set aside in a
  // per-user folder and taken back), at the place `log_dir` names now.
  CsvLogFile& file();

  std::string game_key;
  std::filesystem::path log_dir;
  bool active = false;
  // Local wall-clock time at start, written as "started_at".
  std::optional<LocalTime> started_at;
  // Steady-clock time at start, from which the duration is measured.
  std::optional<ElapsedClock::time_point> started_steady;
  std::map<std::string, long long> metrics;
  std::map<std::string, std::string> metadata;

 private:
  // The twelve fields of the running session's row, ended at `ended_at` (wall clock) and
  // `ended_steady` (the clock the duration is measured with).
  std::vector<std::string> _row_fields(std::string_view status, LocalTime ended_at,
                                       ElapsedClock::time_point ended_steady) const;
  // Notes now as the time of the last change of the counters.
  void _note_change();
  void _reset();

  SessionClocks clocks_;
  CsvLogFile file_;
  // When the counters last changed (the start until they do), on both clocks.
  std::optional<LocalTime> last_change_at_;
  std::optional<ElapsedClock::time_point> last_change_steady_;
};

// The trial log the four-choice games share: one CSV row per answer, appended to
// "<game_key>_trials.csv" beside the session log, saying which question was asked (its
// level, place, kind and item), what was chosen, whether it was right, how long the player
// took and how they pressed, and the session's own id. Its rows join the session log's on the
// session's start time; the id tells apart sessions begun within the same second.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/csv_log_file.h"

// The columns of the trial log, in order; the header row names them.
inline constexpr std::array<std::string_view, 12> TRIAL_LOG_COLUMNS = {"session_started_at",
                                                                       "level",
                                                                       "question",
                                                                       "kind",
                                                                       "item",
                                                                       "chosen",
                                                                       "answer",
                                                                       "correct",
                                                                       "response_ms",
                                                                       "input",
                                                                       "session_id",
                                                                       "level_questions"};
// Trial logs begun before rows carried their session's id have the first ten columns alone;
// such a file keeps getting rows of ten fields, so that no file mixes the two.
inline constexpr std::size_t EARLIER_TRIAL_LOG_COLUMN_COUNT = 10;
// The length of a session id: 64 random bits in lower-case hexadecimal.
inline constexpr std::size_t SESSION_ID_LENGTH = 16;

// How an answer was given; the names are what the log's `input` column holds.
enum class InputKind { keyboard, mouse, touch };
inline constexpr std::array<std::string_view, 3> INPUT_KIND_NAMES = {"keyboard", "mouse", "touch"};
std::string_view input_kind_name(InputKind input);

// One answer as the log records it.
struct TrialRow {
  std::string session_started_at;  // the session row's started_at text
  int level = 1;                   // 1-based
  int question = 1;                // 1-based, within the level
  std::string kind;                // the trial's kind label
  int item = 0;                    // the trial's item number
  std::string chosen;              // text of the option pressed
  std::string answer;              // text of the right option
  bool correct = false;
  // Whole milliseconds from the first frame that showed the options to the press; absent
  // (an empty field) when no frame had shown them yet.
  std::optional<long long> response_ms;
  InputKind input = InputKind::keyboard;
  // The session's id (new_session_id), the same on every row of one session.
  std::string session_id;
  // How many questions the level has; 0 (an empty field) when unknown.
  int level_questions = 0;
};

// The fields of `row` in column order, as text.
std::vector<std::string> trial_row_fields(const TrialRow& row);

// A new session id: SESSION_ID_LENGTH lower-case hexadecimal digits of 64 random bits, so
// that two copies of the game started within the same second still tell their rows apart.
std::string new_session_id();

// Appends trial rows to the trial log of a game, which lies in the folder the caller names
// (the session log's folder), through a CsvLogFile: the same file conventions and durability
// as the session log, rows that cannot be written kept and written first, in order, at the
// next chance, exactly once, and set aside at exit like the session log's.
class TrialLogger {
 public:
  // The log of `game_key`, which names the file and so must hold no path separator.
  explicit TrialLogger(std::string game_key);

  // Appends `row` (after any rows still waiting) to the log in `log_dir`, creating the folder
  // and the file (with its header row) as needed, synced to disk before it returns; when that
  // fails the row waits with the others.
  LogStatus record(const std::filesystem::path& log_dir, const TrialRow& row);
  // Writes the rows kept from failed writes, in order; ok and untouched when there are none.
  LogStatus flush_pending(const std::filesystem::path& log_dir);
  bool has_pending() const { return file_.has_pending(); }
  // `log_dir` / (`game_key` + "_trials.csv").
  std::filesystem::path log_file(const std::filesystem::path& log_dir) const;
  // The log file in `log_dir`, as the entry's start-up and closing steps handle it (rows set
  // aside in a per-user folder and taken back); rows still waiting go there.
  CsvLogFile& file(const std::filesystem::path& log_dir);

  const std::string game_key;

 private:
  CsvLogFile file_;
};

// The trial log: its rows' ten fields in column order, handed to the log file.
#include "record/trial_log.h"

#include <cassert>
#include <utility>

std::string_view input_kind_name(InputKind input) {
  return INPUT_KIND_NAMES[static_cast<std::size_t>(input)];
}

std::vector<std::string> trial_row_fields(const TrialRow& row) {
  return {row.session_started_at,
          std::to_string(row.level),
          std::to_string(row.question),
          row.kind,
          std::to_string(row.item),
          row.chosen,
          row.answer,
          row.correct ? "1" : "0",
          row.response_ms ? std::to_string(*row.response_ms) : std::string(),
          std::string(input_kind_name(row.input))};
}

TrialLogger::TrialLogger(std::string key)
    : game_key(std::move(key)),
      file_(game_key + "_trials.csv",
            std::vector<std::string>(TRIAL_LOG_COLUMNS.begin(), TRIAL_LOG_COLUMNS.end())) {
  assert(game_key.find_first_of("/\\") == std::string::npos &&
         "The game key names the log file and must not hold a path separator.");
}

std::filesystem::path TrialLogger::log_file(const std::filesystem::path& log_dir) const {
  return log_dir / (game_key + "_trials.csv");
}

CsvLogFile& TrialLogger::file(const std::filesystem::path& log_dir) {
  // The caller's folder may change at any time (it follows the session log's); the file
  // follows it.
  file_.set_path(log_file(log_dir));
  return file_;
}

LogStatus TrialLogger::record(const std::filesystem::path& log_dir, const TrialRow& row) {
  return file(log_dir).append(csv_row(trial_row_fields(row)));
}

LogStatus TrialLogger::flush_pending(const std::filesystem::path& log_dir) {
  return file(log_dir).flush_pending();
}

// The trial log: its rows' fields in column order, handed to the log file, and the random
// session ids that group them.
#include "record/trial_log.h"

#include <cassert>
#include <chrono>
#include <cstdint>
#include <random>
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
          std::string(input_kind_name(row.input)),
          row.session_id,
          row.level_questions > 0 ? std::to_string(row.level_questions) : std::string()};
}

std::string new_session_id() {
  // The system's randomness, mixed with the clock in case it is weak (a fixed sequence).
  std::random_device device;
  const auto now = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  std::seed_seq seed{device(), device(), device(), static_cast<unsigned>(now),
                     static_cast<unsigned>(now >> 32)};
  std::mt19937_64 generator(seed);
  std::uint64_t bits = generator();
  constexpr std::string_view DIGITS = "0123456789abcdef";
  std::string id(SESSION_ID_LENGTH, '0');
  for (std::size_t i = SESSION_ID_LENGTH; i-- > 0; bits >>= 4) id[i] = DIGITS[bits & 0xF];
  return id;
}

TrialLogger::TrialLogger(std::string key)
    : game_key(std::move(key)),
      file_(game_key + "_trials.csv",
            std::vector<std::string>(TRIAL_LOG_COLUMNS.begin(), TRIAL_LOG_COLUMNS.end())) {
  assert(game_key.find_first_of("/\\") == std::string::npos &&
         "The game key names the log file and must not hold a path separator.");
  file_.accept_earlier_columns(EARLIER_TRIAL_LOG_COLUMN_COUNT);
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

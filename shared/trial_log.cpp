// The trial log: its rows' ten fields in column order, and their durable appends.
#include "shared/trial_log.h"

#include <cassert>

#include "platform/durable_append.h"
#include "platform/host_page.h"

// The enumerator's value is used directly as an index, so INPUT_KIND_NAMES must list its names in
// the enum's order.
std::string_view input_kind_name(InputKind input) {
  return INPUT_KIND_NAMES[static_cast<std::size_t>(input)];
}

// The order here must match TRIAL_LOG_COLUMNS, since the header is built separately from that
// list. A missing response time gives an empty field, distinct from a measured 0.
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

TrialLogger::TrialLogger(std::string key) : game_key(std::move(key)) {
  assert(game_key.find_first_of("/\\") == std::string::npos &&
         "The game key names the log file and must not hold a path separator.");
}

std::filesystem::path TrialLogger::log_file(const std::filesystem::path& log_dir) const {
  return log_dir / (game_key + "_trials.csv");
}

// The row is queued before any disk work, so a failed write leaves it waiting. If two rows are
// already held back, the next successful call writes three.
LogStatus TrialLogger::record(const std::filesystem::path& log_dir, const TrialRow& row) {
  pending_rows_.push_back(csv_row(trial_row_fields(row)));
  return flush_pending(log_dir);
}

// Waiting rows go to the directory passed now, even if they were recorded with another.
LogStatus TrialLogger::flush_pending(const std::filesystem::path& log_dir) {
  if (pending_rows_.empty()) return {};
  if (auto problem = create_directories_reporting(log_dir)) return {false, std::move(*problem)};
  // All waiting rows in one append: either every one of them lands, in order, or none.
  std::string rows;
  // Each csv_row already carries its line ending, so plain concatenation keeps the rows apart.
  for (const std::string& waiting : pending_rows_) rows += waiting;
  const std::string header = csv_row(std::vector<std::string>(TRIAL_LOG_COLUMNS.begin(), TRIAL_LOG_COLUMNS.end()));
  if (auto problem = append_durably(log_file(log_dir), header, rows)) return {false, std::move(*problem)};
  // Reached only after the append succeeded; clearing earlier would lose rows on failure, and not
  // clearing would write them twice.
  pending_rows_.clear();
  persist_files(log_dir.string());
  return {};
}

// The durable CSV log file: the queue of rows that still have to reach it, and the per-user
// fallback file that holds them between runs when the log cannot take them.
#include "shared/csv_log_file.h"

#include <utility>

#include "platform/durable_append.h"
#include "platform/host_page.h"
#include "platform/utf8_path.h"

std::string csv_field(std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
  std::string quoted = "\"";
  for (const char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string csv_row(const std::vector<std::string>& fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += ',';
    row += csv_field(fields[i]);
  }
  row += "\r\n";
  return row;
}

namespace {

namespace fs = std::filesystem;

LogStatus failed(std::string message) {
  return LogStatus{false, std::move(message)};
}

}  // namespace

CsvLogFile::CsvLogFile(fs::path path, const std::vector<std::string>& columns)
    : path_(std::move(path)), header_(csv_row(columns)) {}

LogStatus CsvLogFile::create_folder() const {
  if (auto problem = create_directories_reporting(path_.parent_path())) {
    return failed(std::move(*problem));
  }
  return {};
}

LogStatus CsvLogFile::append(std::string row) {
  pending_rows_.push_back(std::move(row));
  return flush_pending();
}

LogStatus CsvLogFile::flush_pending() {
  if (pending_rows_.empty()) return {};
  LogStatus status = create_folder();
  if (status.ok) {
    // All waiting rows in one append: either every one of them lands, in order, or none.
    std::string rows;
    for (const std::string& row : pending_rows_) rows += row;
    if (auto problem = append_durably(path_, header_, rows)) status = failed(std::move(*problem));
  }
  if (!status.ok) {
    last_problem_ = status.message;
    return status;
  }
  pending_rows_.clear();
  // In the browser the file lives in memory until it is written to the browser's storage.
  persist_files(path_to_utf8(path_.parent_path()));
  if (fallback_in_use_) {
    // The rows that were set aside are in the log now; the fallback file must go, or the
    // next start would move them back a second time.
    const fs::path fallback = *fallback_in_use_;
    fallback_in_use_.reset();
    rows_in_fallback_ = 0;
    std::error_code error;
    fs::remove(fallback, error);
    if (error) return failed("cannot remove " + path_to_utf8(fallback) + ": " + error.message());
  }
  return {};
}

std::optional<fs::path> CsvLogFile::fallback_file_in(const fs::path& fallback_dir) const {
  const fs::path fallback = fallback_dir / path_.filename();
  std::error_code error;
  const fs::path own = fs::weakly_canonical(path_, error);
  if (error) return fallback;
  const fs::path other = fs::weakly_canonical(fallback, error);
  if (!error && own == other) return std::nullopt;
  return fallback;
}

LogStatus CsvLogFile::take_back_set_aside(const fs::path& fallback_dir) {
  if (taken_back_) return {};
  taken_back_ = true;
  const std::optional<fs::path> fallback = fallback_file_in(fallback_dir);
  if (!fallback) return {};
  std::error_code error;
  if (!fs::exists(*fallback, error)) {
    if (error) return failed("cannot read " + path_to_utf8(*fallback) + ": " + error.message());
    return {};
  }
  std::string text;
  if (std::optional<std::string> problem =
          read_in_pieces(*fallback, [&](std::string_view piece) { text.append(piece); })) {
    return failed(std::move(*problem));
  }
  if (text.compare(0, header_.size(), header_) != 0) {
    return failed("cannot move back " + path_to_utf8(*fallback) +
                  ": its first line is not the header of " + path_to_utf8(path_.filename()));
  }
  std::string rows = text.substr(header_.size());
  if (rows.empty()) {
    fs::remove(*fallback, error);
    return {};
  }
  // A file cut short in its last line still gives whole lines.
  if (rows.back() != '\n') rows += rows.back() == '\r' ? "\n" : "\r\n";
  pending_rows_.push_front(std::move(rows));
  rows_in_fallback_ = 1;
  fallback_in_use_ = *fallback;
  return flush_pending();
}

SetAsideReport CsvLogFile::set_aside_pending(const std::optional<fs::path>& fallback_dir) {
  SetAsideReport report;
  report.log_file = path_;
  if (pending_rows_.empty()) return report;
  const LogStatus written = flush_pending();
  if (written.ok) return report;
  report.log_problem = last_problem_;
  // Whatever the fallback file holds from now on belongs to this run's queue.
  taken_back_ = true;
  report.outcome = SetAsideReport::Outcome::lost;
  if (!fallback_dir) {
    report.fallback_problem = "there is no per-user folder";
    return report;
  }
  const std::optional<fs::path> fallback = fallback_file_in(*fallback_dir);
  if (!fallback) {
    report.fallback_problem = "the per-user folder is the log's own folder";
    return report;
  }
  report.fallback_file = *fallback;

  // Rows taken back from this very file at start-up are in it already.
  const std::size_t already = fallback_in_use_ == fallback ? rows_in_fallback_ : 0;
  std::string rows;
  for (std::size_t i = already; i < pending_rows_.size(); ++i) rows += pending_rows_[i];
  if (!rows.empty()) {
    std::optional<std::string> problem = create_directories_reporting(*fallback_dir);
    if (!problem) problem = append_durably(*fallback, header_, rows);
    if (problem) {
      report.fallback_problem = std::move(*problem);
      return report;
    }
  }
  fallback_in_use_ = *fallback;
  rows_in_fallback_ = pending_rows_.size();
  report.outcome = SetAsideReport::Outcome::set_aside;
  return report;
}

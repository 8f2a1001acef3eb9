// The durable CSV log file: the queue of rows that still have to reach it, and the per-user
// fallback file that holds them between runs when the log cannot take them.
#include "shared/csv_log_file.h"

#include <algorithm>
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

std::string reshape_csv_rows(std::string_view rows, std::size_t columns) {
  std::string shaped;
  shaped.reserve(rows.size());
  std::size_t field = 1;  // the field of the record being read, 1-based
  bool quoted = false;
  bool at_line_end = true;  // between records, where a CR LF or LF was read
  const auto pad = [&] {
    for (; field < columns; ++field) shaped += ',';
  };
  for (const char c : rows) {
    if (quoted) {
      if (field <= columns) shaped += c;
      // A doubled quote closes and opens again, which keeps it inside.
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '\r' || c == '\n') {
      if (!at_line_end) pad();
      at_line_end = true;
      shaped += c;
      continue;
    }
    if (at_line_end) {
      at_line_end = false;
      field = 1;
    }
    if (c == ',') field += 1;
    if (c == '"') quoted = true;
    if (field <= columns) shaped += c;
  }
  if (!at_line_end) pad();
  return shaped;
}

namespace {

namespace fs = std::filesystem;

LogStatus failed(std::string message) {
  return LogStatus{false, std::move(message)};
}

}  // namespace

CsvLogFile::CsvLogFile(fs::path path, const std::vector<std::string>& columns)
    : path_(std::move(path)), columns_(columns), header_(csv_row(columns)) {}

void CsvLogFile::accept_earlier_columns(std::size_t count) {
  if (count == 0 || count >= columns_.size()) return;
  const std::vector<std::string> earlier(columns_.begin(),
                                         columns_.begin() + static_cast<std::ptrdiff_t>(count));
  earlier_headers_.emplace_back(csv_row(earlier), count);
}

const std::pair<std::string, std::size_t>* CsvLogFile::_earlier_header(
    std::string_view text) const {
  for (const auto& earlier : earlier_headers_) {
    if (text.substr(0, earlier.first.size()) == earlier.first) return &earlier;
  }
  return nullptr;
}

std::string CsvLogFile::_rows_for(const fs::path& file, const std::string& rows) const {
  if (earlier_headers_.empty()) return rows;
  std::size_t longest = 0;
  for (const auto& earlier : earlier_headers_) longest = std::max(longest, earlier.first.size());
  // A file that cannot be read (or is not there yet) is left to the append, which creates it
  // with the current header or says why it cannot.
  const std::optional<std::string> start = read_start(file, longest);
  if (!start) return rows;
  const auto* earlier = _earlier_header(*start);
  return earlier ? reshape_csv_rows(rows, earlier->second) : rows;
}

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
    if (auto problem = append_durably(path_, header_, _rows_for(path_, rows))) {
      status = failed(std::move(*problem));
    }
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
  // A fallback file an earlier version began has that version's narrower rows; they wait
  // here with every field, the later ones empty, like the rows of this run.
  const auto* earlier = _earlier_header(text);
  if (!earlier && text.compare(0, header_.size(), header_) != 0) {
    return failed("cannot move back " + path_to_utf8(*fallback) +
                  ": its first line is not the header of " + path_to_utf8(path_.filename()));
  }
  std::string rows = text.substr(earlier ? earlier->first.size() : header_.size());
  if (rows.empty()) {
    fs::remove(*fallback, error);
    return {};
  }
  // A file cut short in its last line still gives whole lines.
  if (rows.back() != '\n') rows += rows.back() == '\r' ? "\n" : "\r\n";
  if (earlier) rows = reshape_csv_rows(rows, columns_.size());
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
    if (!problem) problem = append_durably(*fallback, header_, _rows_for(*fallback, rows));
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

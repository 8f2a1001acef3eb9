// One CSV log file a game keeps, the part every log of the family shares: its path and header
// row, rows appended durably (the header with the append that creates the file), rows that
// could not be written kept and written first, in order, at the next chance; and at the end
// of a run, rows that still cannot be written set aside in a per-user folder, from which the
// next start moves them back. A log may grow new columns at its end: a file begun with an
// earlier, shorter header keeps getting rows of its own width. Every step that touches the
// disk says in a LogStatus how it went.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Outcome of an operation that touches the disk; `message` is one line saying what failed,
// where and why, and empty on success.
struct LogStatus {
  bool ok = true;
  std::string message;
};

// One field as RFC 4180 wants it: in double quotes, inner quotes doubled, only when it holds
// a comma, a double quote, a CR or a LF; otherwise unchanged.
std::string csv_field(std::string_view value);
// The fields quoted as needed, joined by commas, ended by CR LF.
std::string csv_row(const std::vector<std::string>& fields);

// Every record of `rows` (CSV text, records ended by CR LF or LF) with exactly `columns`
// fields: the fields beyond them left out, missing ones added empty at the end.
std::string reshape_csv_rows(std::string_view rows, std::size_t columns);

// What became of the rows still waiting when a run ends.
struct SetAsideReport {
  enum class Outcome {
    nothing_waiting,  // every row is in the log
    set_aside,        // the log refused them; they are in `fallback_file`
    lost,             // neither the log nor the per-user folder took them
  };
  Outcome outcome = Outcome::nothing_waiting;
  std::filesystem::path log_file;
  // Where the rows are (set_aside) or could not go (lost); empty when there was no folder.
  std::filesystem::path fallback_file;
  // Why the log did not take them, and (lost) why the fallback file did not; one line each.
  std::string log_problem;
  std::string fallback_problem;
};

class CsvLogFile {
 public:
  // A log at `path` whose header row names `columns`. Nothing is touched on the disk yet.
  CsvLogFile(std::filesystem::path path, const std::vector<std::string>& columns);

  const std::filesystem::path& path() const { return path_; }
  // Moves the log; rows still waiting go to the new place.
  void set_path(std::filesystem::path path) { path_ = std::move(path); }
  // The header row, with its CR LF.
  const std::string& header() const { return header_; }
  // Takes a file whose header names the first `count` columns alone (written before the
  // others were added) as this log too: rows appended to it, or set aside in a fallback file
  // begun so, keep to its `count` fields; rows taken back from such a fallback file get the
  // later fields empty.
  void accept_earlier_columns(std::size_t count);

  // Creates the log's folder and its missing parents.
  LogStatus create_folder() const;
  // Appends one row (already in CSV form, ended by CR LF) after any rows still waiting, all
  // synced to disk before it returns; when that fails the row waits with them.
  LogStatus append(std::string row);
  // Writes the rows still waiting, in order; ok and untouched when there are none.
  LogStatus flush_pending();
  bool has_pending() const { return !pending_rows_.empty(); }

  // At start-up: the rows an earlier run set aside in `fallback_dir` go back into the log, in
  // order, before any row of this run. The fallback file is removed only once they are
  // durably in the log; until then they wait here like any unwritten row (and later attempts
  // write them first). Done once per run; ok when there is nothing to take back. A fallback
  // file whose first line is not this log's header is left alone and reported.
  LogStatus take_back_set_aside(const std::filesystem::path& fallback_dir);
  // At the end of a run: writes the rows still waiting; those the log still refuses are
  // appended to the file of the same name in `fallback_dir` (a CSV file with its own header),
  // after any rows it already holds. Without a folder, or when that write fails too, they
  // are lost. Rows taken back from that file are not written to it a second time.
  SetAsideReport set_aside_pending(const std::optional<std::filesystem::path>& fallback_dir);

  // The file rows are set aside in, in `fallback_dir`; absent when that would be the log
  // itself (a program kept in its own per-user folder).
  std::optional<std::filesystem::path> fallback_file_in(
      const std::filesystem::path& fallback_dir) const;

 private:
  // The rows of `rows` as `file` takes them: of its width when it begins with an earlier
  // header, else unchanged.
  std::string _rows_for(const std::filesystem::path& file, const std::string& rows) const;
  // The earlier header `text` begins with, with its column count; null when none.
  const std::pair<std::string, std::size_t>* _earlier_header(std::string_view text) const;

  std::filesystem::path path_;
  std::vector<std::string> columns_;
  std::string header_;
  // The headers of earlier, narrower forms of this log, with their column counts.
  std::vector<std::pair<std::string, std::size_t>> earlier_headers_;
  // Rows (or blocks of rows) whose write failed, oldest first, each ended by CR LF.
  std::deque<std::string> pending_rows_;
  // The fallback file the first `rows_in_fallback_` entries of the queue also stand in; it
  // is removed once they reach the log.
  std::optional<std::filesystem::path> fallback_in_use_;
  std::size_t rows_in_fallback_ = 0;
  bool taken_back_ = false;
  // The last reason the log refused rows, for the report at the end of a run.
  std::string last_problem_;
};

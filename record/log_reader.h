// Reading the two CSV logs back as they lie on disk, for the progress screen and the report:
// the session log (one row per session) and the trial log (one row per answer). Rows that
// cannot be trusted (a wrong number of fields, a value of the wrong form, a torn last line, a
// runaway quote) are skipped and counted, never guessed at. Files are only ever opened for
// reading, and the trial log is streamed, so a file of any size costs little memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A session row as the reader takes it from the session log.
struct SessionEntry {
  std::string status;
  std::string started_at;  // "YYYY-MM-DDTHH:MM:SS", the key the trial rows join on
  std::string ended_at;
  long long duration_seconds = 0;
  long long levels_cleared = 0;
  long long correct_actions = 0;
  long long wrong_actions = 0;
  long long score = 0;
};

// A trial row as the reader hands it on; the texts point into the reader's buffer and are
// valid only during the call that receives them.
struct TrialEntry {
  std::string_view session_started_at;
  int level = 0;
  int question = 0;
  std::string_view kind;
  int item = 0;
  std::string_view chosen;
  std::string_view answer;
  bool correct = false;
  std::optional<long long> response_ms;  // absent when the row leaves it empty
  std::string_view input;
  // The session's id; empty in rows written before rows carried one.
  std::string_view session_id;
  // How many questions the row's level has; absent when the row does not say.
  std::optional<int> level_questions;
};

// What reading one file came to.
struct LogReadResult {
  bool found = false;       // the file exists and could be opened
  std::size_t rows = 0;     // rows taken
  std::size_t skipped = 0;  // rows left out as untrustworthy
  std::string problem;      // why an existing file could not be read; empty otherwise
};

// The session rows of `file`, in file order, with what reading it came to. A missing file
// gives no rows and `found` false.
std::vector<SessionEntry> read_session_log(const std::filesystem::path& file,
                                           LogReadResult* result = nullptr);

// Calls `take` with every trustworthy trial row of `file`, in file order; `take` gives false
// to have the row counted as skipped after all (a kind it does not know, say). Rows of every
// width the log has had are taken: the ten fields of early files, and the ten with the
// session id and the level's question count after them.
LogReadResult read_trial_log(const std::filesystem::path& file,
                             const std::function<bool(const TrialEntry&)>& take);

// True for text of the form YYYY-MM-DDTHH:MM:SS with a real month, day, hour, minute, second.
bool is_log_timestamp(std::string_view text);

// Splits CSV text as RFC 4180 writes it (also taking bare LF line ends, a UTF-8 byte-order
// mark and a last line without its line end), calling `row` with each record's fields and
// whether the record was well formed. Empty lines are not records. A record longer than
// `max_record_bytes` is ill formed; a quote left open ends at the next line end after that
// limit, so one bad quote cannot swallow the rest of a file.
class CsvRecordSplitter {
 public:
  using RowHandler = std::function<void(std::span<const std::string> fields, bool well_formed)>;
  explicit CsvRecordSplitter(RowHandler row, std::size_t max_record_bytes = 64 * 1024);
  // Feeds the next piece of the text; records may span pieces.
  void feed(std::string_view text);
  // Ends the text: a last record without its line end is handed on too.
  void finish();

 private:
  // Takes one byte that may end a field, a quote or a line.
  void _take(char c);
  void _end_field();
  void _end_record();

  RowHandler row_;
  std::size_t max_record_bytes_;
  std::vector<std::string> fields_;
  std::size_t field_count_ = 0;  // fields of fields_ in use; the rest keep their memory
  std::string* field_ = nullptr;
  std::size_t record_bytes_ = 0;
  bool at_start_of_text_ = true;
  bool in_quotes_ = false;
  bool after_quote_ = false;     // a quoted field's closing quote was just read
  bool pending_cr_ = false;      // a CR outside quotes waits to see whether LF follows
  bool record_started_ = false;  // the current record has at least one byte
  bool ill_formed_ = false;
  std::size_t bom_bytes_seen_ = 0;
};

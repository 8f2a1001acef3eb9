// The CSV record splitter and the two log readers: each record is checked field by field
// against what the writer produces, and anything else is skipped and counted.
#include "record/log_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <system_error>

#include "platform/durable_append.h"
#include "platform/utf8_path.h"
#include "shared/shared_session_logger.h"
#include "record/trial_log.h"

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The bytes that may end an unquoted field or a line; inside quotes only the quote matters.
constexpr std::array<bool, 256> FIELD_STOPS = [] {
  std::array<bool, 256> stops{};
  for (const unsigned char c : {',', '"', '\r', '\n'}) stops[c] = true;
  return stops;
}();

template <typename Number>
std::optional<Number> parse_integer(std::string_view text) {
  Number value{};
  if (text.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

template <std::size_t N>
bool is_header(std::span<const std::string> fields,
               const std::array<std::string_view, N>& columns) {
  return fields.size() == N && std::equal(fields.begin(), fields.end(), columns.begin());
}

// Reads `file` in pieces into `splitter`. Gives the outcome without rows counted.
LogReadResult feed_file(const std::filesystem::path& file, CsvRecordSplitter& splitter) {
  LogReadResult result;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (!std::filesystem::exists(status)) return result;
  // A device or a folder in the file's place is not read: /dev/full, for one, never ends.
  if (!std::filesystem::is_regular_file(status)) {
    result.problem = "cannot read " + path_to_utf8(file) + ": not a regular file";
    return result;
  }
  bool read_any = false;
  if (std::optional<std::string> problem = read_in_pieces(file, [&](std::string_view piece) {
        read_any = true;
        splitter.feed(piece);
      })) {
    result.problem = std::move(*problem);
  }
  // A file that could not be read through still gives the rows before the failure.
  result.found = read_any || result.problem.empty();
  splitter.finish();
  return result;
}

std::optional<SessionEntry> session_entry(std::span<const std::string> fields) {
  if (fields.size() != SESSION_LOG_COLUMNS.size()) return std::nullopt;
  SessionEntry entry;
  entry.status = fields[1];
  entry.started_at = fields[2];
  entry.ended_at = fields[3];
  if (entry.status.empty() || !is_log_timestamp(entry.started_at) ||
      !is_log_timestamp(entry.ended_at)) {
    return std::nullopt;
  }
  const auto duration = parse_integer<long long>(fields[4]);
  const auto levels = parse_integer<long long>(fields[6]);
  const auto correct = parse_integer<long long>(fields[7]);
  const auto wrong = parse_integer<long long>(fields[8]);
  const auto hints = parse_integer<long long>(fields[9]);
  const auto restarts = parse_integer<long long>(fields[10]);
  const auto score = parse_integer<long long>(fields[11]);
  if (!duration || !levels || !correct || !wrong || !hints || !restarts || !score) {
    return std::nullopt;
  }
  if (*correct < 0 || *wrong < 0 || *levels < 0) return std::nullopt;
  entry.duration_seconds = *duration;
  entry.levels_cleared = *levels;
  entry.correct_actions = *correct;
  entry.wrong_actions = *wrong;
  entry.score = *score;
  return entry;
}

// The trial row of `fields`, or absent. `last_good_time` is the last start time found good,
// which a row naming it again need not have checked anew.
bool is_trial_header(std::span<const std::string> fields) {
  if (fields.size() != TRIAL_LOG_COLUMNS.size() &&
      fields.size() != EARLIER_TRIAL_LOG_COLUMN_COUNT) {
    return false;
  }
  return std::equal(fields.begin(), fields.end(), TRIAL_LOG_COLUMNS.begin());
}

// A session id as new_session_id makes it.
bool is_session_id(std::string_view text) {
  return text.size() == SESSION_ID_LENGTH && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::optional<TrialEntry> trial_entry(std::span<const std::string> fields,
                                      std::string& last_good_time) {
  if (fields.size() != TRIAL_LOG_COLUMNS.size() &&
      fields.size() != EARLIER_TRIAL_LOG_COLUMN_COUNT) {
    return std::nullopt;
  }
  TrialEntry entry;
  entry.session_started_at = fields[0];
  entry.kind = fields[3];
  entry.chosen = fields[5];
  entry.answer = fields[6];
  entry.input = fields[9];
  if (entry.kind.empty()) return std::nullopt;
  if (entry.session_started_at != last_good_time) {
    if (!is_log_timestamp(entry.session_started_at)) return std::nullopt;
    last_good_time = fields[0];
  }
  if (std::find(INPUT_KIND_NAMES.begin(), INPUT_KIND_NAMES.end(), entry.input) ==
      INPUT_KIND_NAMES.end()) {
    return std::nullopt;
  }
  const auto level = parse_integer<int>(fields[1]);
  const auto question = parse_integer<int>(fields[2]);
  const auto item = parse_integer<int>(fields[4]);
  if (!level || !question || !item || *level < 1 || *question < 1 || *item < 0) return std::nullopt;
  entry.level = *level;
  entry.question = *question;
  entry.item = *item;
  if (fields[7] == "1") {
    entry.correct = true;
  } else if (fields[7] != "0") {
    return std::nullopt;
  }
  if (!fields[8].empty()) {
    const auto response = parse_integer<long long>(fields[8]);
    if (!response || *response < 0) return std::nullopt;
    entry.response_ms = *response;
  }
  if (fields.size() > EARLIER_TRIAL_LOG_COLUMN_COUNT) {
    // Empty in rows an earlier version set aside and this one moved back.
    entry.session_id = fields[10];
    if (!entry.session_id.empty() && !is_session_id(entry.session_id)) return std::nullopt;
    if (!fields[11].empty()) {
      const auto questions = parse_integer<int>(fields[11]);
      if (!questions || *questions < entry.question) return std::nullopt;
      entry.level_questions = *questions;
    }
  }
  return entry;
}

}  // namespace

bool is_log_timestamp(std::string_view text) {
  if (text.size() != 19) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    switch (i) {
      case 4:
      case 7:
        if (c != '-') return false;
        break;
      case 10:
        if (c != 'T') return false;
        break;
      case 13:
      case 16:
        if (c != ':') return false;
        break;
      default:
        if (!digit) return false;
    }
  }
  const int year = *parse_integer<int>(text.substr(0, 4));
  const unsigned month = *parse_integer<unsigned>(text.substr(5, 2));
  const unsigned day = *parse_integer<unsigned>(text.substr(8, 2));
  const int hour = *parse_integer<int>(text.substr(11, 2));
  const int minute = *parse_integer<int>(text.substr(14, 2));
  const int second = *parse_integer<int>(text.substr(17, 2));
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                         std::chrono::day{day}};
  return date.ok() && hour < 24 && minute < 60 && second < 60;
}

CsvRecordSplitter::CsvRecordSplitter(RowHandler row, std::size_t max_record_bytes)
    : row_(std::move(row)), max_record_bytes_(max_record_bytes), fields_(1) {
  field_ = &fields_[0];
}

void CsvRecordSplitter::_end_field() {
  field_count_ += 1;
  if (fields_.size() <= field_count_) fields_.resize(field_count_ + 1);
  field_ = &fields_[field_count_];
  field_->clear();
}

void CsvRecordSplitter::_end_record() {
  if (record_started_) {
    row_(std::span<const std::string>(fields_.data(), field_count_ + 1),
         !ill_formed_ && !in_quotes_);
  }
  field_count_ = 0;
  field_ = &fields_[0];
  field_->clear();
  record_bytes_ = 0;
  in_quotes_ = false;
  after_quote_ = false;
  pending_cr_ = false;
  record_started_ = false;
  ill_formed_ = false;
}

void CsvRecordSplitter::feed(std::string_view text) {
  // A byte-order mark may open the text; its bytes may come in more than one piece.
  while (at_start_of_text_ && !text.empty()) {
    if (text.front() != BYTE_ORDER_MARK[bom_bytes_seen_]) {
      at_start_of_text_ = false;
      // Bytes that began like a mark but were not one are data after all.
      const std::string begun(BYTE_ORDER_MARK.substr(0, bom_bytes_seen_));
      bom_bytes_seen_ = 0;
      feed(begun);
      break;
    }
    text.remove_prefix(1);
    if (++bom_bytes_seen_ == BYTE_ORDER_MARK.size()) at_start_of_text_ = false;
  }

  std::size_t at = 0;
  while (at < text.size()) {
    // Runs of plain bytes go into the field whole; the splitter looks at each byte only
    // where one may end a field, a quote or a line.
    if (!pending_cr_ && !after_quote_ && record_bytes_ < max_record_bytes_) {
      std::size_t end = at;
      if (in_quotes_) {
        const std::size_t quote = text.find('"', at);
        end = quote == std::string_view::npos ? text.size() : quote;
      } else {
        while (end < text.size() && !FIELD_STOPS[static_cast<unsigned char>(text[end])]) ++end;
      }
      const std::size_t run = std::min(end - at, max_record_bytes_ - record_bytes_);
      if (run > 0) {
        field_->append(text.data() + at, run);
        record_bytes_ += run;
        record_started_ = true;
        at += run;
        continue;
      }
    }
    _take(text[at]);
    at += 1;
  }
}

void CsvRecordSplitter::_take(char c) {
  if (pending_cr_) {
    pending_cr_ = false;
    if (c == '\n') {
      _end_record();
      return;
    }
    // A CR alone is no line end this writer makes.
    ill_formed_ = true;
    record_started_ = true;
  }
  record_bytes_ += 1;
  if (record_bytes_ > max_record_bytes_) {
    // Too long to be a row: it is skipped up to the next line end, which an open quote no
    // longer hides, and nothing more of it is kept.
    ill_formed_ = true;
    in_quotes_ = false;
    after_quote_ = false;
    field_->clear();
  }
  if (in_quotes_) {
    record_started_ = true;
    if (c == '"') {
      in_quotes_ = false;
      after_quote_ = true;
    } else {
      *field_ += c;
    }
    return;
  }
  if (c == '\r') {
    pending_cr_ = true;
    return;
  }
  if (c == '\n') {
    _end_record();
    return;
  }
  record_started_ = true;
  if (record_bytes_ > max_record_bytes_) return;
  if (after_quote_) {
    after_quote_ = false;
    if (c == '"') {
      // A doubled quote inside a quoted field.
      *field_ += '"';
      in_quotes_ = true;
    } else if (c == ',') {
      _end_field();
    } else {
      ill_formed_ = true;  // text after a closing quote
    }
    return;
  }
  if (c == ',') {
    _end_field();
  } else if (c == '"') {
    if (field_->empty()) {
      in_quotes_ = true;
    } else {
      ill_formed_ = true;  // a quote inside an unquoted field
    }
  } else {
    *field_ += c;
  }
}

void CsvRecordSplitter::finish() {
  if (at_start_of_text_ && bom_bytes_seen_ > 0) {
    at_start_of_text_ = false;
    const std::string begun(BYTE_ORDER_MARK.substr(0, bom_bytes_seen_));
    bom_bytes_seen_ = 0;
    feed(begun);
  }
  if (pending_cr_) {
    _end_record();
    return;
  }
  // A quote still open at the end of the text leaves its record ill formed.
  if (in_quotes_) ill_formed_ = true;
  _end_record();
}

std::vector<SessionEntry> read_session_log(const std::filesystem::path& file,
                                           LogReadResult* result) {
  std::vector<SessionEntry> entries;
  std::size_t skipped = 0;
  CsvRecordSplitter splitter([&](std::span<const std::string> fields, bool well_formed) {
    if (well_formed && is_header(fields, SESSION_LOG_COLUMNS)) return;
    std::optional<SessionEntry> entry;
    if (well_formed) entry = session_entry(fields);
    if (entry) {
      entries.push_back(std::move(*entry));
    } else {
      skipped += 1;
    }
  });
  LogReadResult outcome = feed_file(file, splitter);
  outcome.rows = entries.size();
  outcome.skipped = skipped;
  if (result) *result = std::move(outcome);
  return entries;
}

LogReadResult read_trial_log(const std::filesystem::path& file,
                             const std::function<bool(const TrialEntry&)>& take) {
  std::size_t rows = 0;
  std::size_t skipped = 0;
  // The rows of a session share its start time: it is checked once for all of them.
  std::string last_good_time;
  CsvRecordSplitter splitter([&](std::span<const std::string> fields, bool well_formed) {
    if (well_formed && is_trial_header(fields)) return;
    std::optional<TrialEntry> entry;
    if (well_formed) entry = trial_entry(fields, last_good_time);
    if (entry && take(*entry)) {
      rows += 1;
    } else {
      skipped += 1;
    }
  });
  LogReadResult outcome = feed_file(file, splitter);
  outcome.rows = rows;
  outcome.skipped = skipped;
  return outcome;
}

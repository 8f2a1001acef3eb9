// libFuzzer target for the session log's CSV: the input split into fields and written by
// csv_row must read back through a strict RFC 4180 reader as exactly those fields, byte for
// byte, in one record ended by CR LF with nothing after it, each field quoted exactly when it
// holds a comma, a double quote, a CR or a LF. A broken property prints one line and traps.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/shared_session_logger.h"

namespace {

// Where a violation was found: the row written, shown (cut to 96 bytes) in hex.
std::string_view current_row;

[[noreturn]] void violation(const std::string& what) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t index = 0; index < current_row.size() && index < 96; ++index) {
    const auto byte = static_cast<unsigned char>(current_row[index]);
    hex += DIGITS[byte >> 4];
    hex += DIGITS[byte & 0xF];
  }
  std::fprintf(stderr, "csv_row_fuzz: %s (row of %zu bytes: %s)\n", what.c_str(),
               current_row.size(), hex.c_str());
  __builtin_trap();
}

struct ReadField {
  std::string text;
  bool quoted = false;
};

// Reads `row` as exactly one RFC 4180 record: fields split by commas, a quoted field with its
// inner quotes doubled and followed by a comma or the end, an unquoted field with no quote,
// CR or LF in it, and CR LF as the last two bytes. Absent on the first fault, named in `error`.
std::optional<std::vector<ReadField>> read_record(std::string_view row, std::string& error) {
  std::vector<ReadField> fields;
  std::size_t at = 0;
  const auto fail = [&](std::string_view what) {
    error = std::string(what) + " at byte " + std::to_string(at);
    return std::nullopt;
  };
  while (true) {
    ReadField field;
    if (at < row.size() && row[at] == '"') {
      field.quoted = true;
      ++at;
      while (true) {
        if (at >= row.size()) return fail("a quoted field is not closed");
        const char c = row[at++];
        if (c != '"') {
          field.text += c;
        } else if (at < row.size() && row[at] == '"') {
          field.text += '"';
          ++at;
        } else {
          break;
        }
      }
    } else {
      while (at < row.size() && row[at] != ',' && row[at] != '\r') {
        if (row[at] == '"') return fail("a double quote in an unquoted field");
        if (row[at] == '\n') return fail("a LF in an unquoted field");
        field.text += row[at++];
      }
    }
    fields.push_back(std::move(field));
    if (at < row.size() && row[at] == ',') {
      ++at;
      continue;
    }
    if (row.substr(at, 2) != "\r\n") return fail("neither a comma nor CR LF after a field");
    at += 2;
    if (at != row.size()) return fail("bytes after the record's CR LF");
    return fields;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  // At least one field: a row of none would be a bare CR LF, which reads as one empty field.
  std::vector<std::string> fields(provider.ConsumeIntegralInRange<std::size_t>(1, 16));
  for (std::size_t index = 0; index + 1 < fields.size(); ++index) {
    fields[index] = provider.ConsumeRandomLengthString(256);
  }
  fields.back() = provider.ConsumeRemainingBytesAsString();

  const std::string row = csv_row(fields);
  current_row = row;
  if (row.size() < 2 || row.substr(row.size() - 2) != "\r\n")
    violation("the row does not end in CR LF");
  std::string error;
  const std::optional<std::vector<ReadField>> read = read_record(row, error);
  if (!read) violation("the strict reader rejects the row: " + error);
  if (read->size() != fields.size()) {
    violation(std::to_string(fields.size()) + " fields read back as " +
              std::to_string(read->size()));
  }
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const std::string& field = fields[index];
    const std::string place = "field " + std::to_string(index);
    if ((*read)[index].text != field) violation(place + " does not read back to its bytes");
    const bool needs_quotes = field.find_first_of(",\"\r\n") != std::string::npos;
    if ((*read)[index].quoted != needs_quotes) {
      violation(place + (needs_quotes ? " is not quoted though it holds , \" CR or LF"
                                      : " is quoted though it holds no , \" CR or LF"));
    }
  }
  return 0;
}

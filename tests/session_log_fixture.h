// What the session log's tests share: the log's header row, hand-set clocks, a reader of a
// CSV file through Python's csv module, seeded random field texts, and the fixture that
// makes a logger writing into a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/durable_append.h"
#include "platform/system_io.h"
#include "shared/shared_session_logger.h"
#include "platform/utf8_path.h"
#include "tests/test_support.h"
#include "tests/test_system.h"

namespace session_log_fixture {

using test_support::read_bytes;
using test_support::write_bytes;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Rows = std::vector<std::vector<std::string>>;

inline const std::string GAME_KEY = "orbela_75_theory_of_mind";
inline const std::string HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";

inline LocalTime at(std::chrono::year_month_day date, std::chrono::milliseconds time_of_day) {
  return std::chrono::local_days{date} + time_of_day;
}

inline std::string from_hex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// Parses `file` with Python's csv module in strict mode, as UTF-8 without a byte-order mark
// (a mark would show up in the first field). Each field travels back hex-encoded.
inline Rows read_csv(const fs::path& file) {
  const test_support::ScratchDir scripts;
  const fs::path script = scripts.path() / "read_csv.py";
  write_bytes(script,
              "import csv, sys\n"
              "with open(sys.argv[1], newline=\"\", encoding=\"utf-8\") as f:\n"
              "    for row in csv.reader(f, strict=True):\n"
              "        print(\" \".join(\"x\" + v.encode(\"utf-8\").hex() for v in row))\n");
  const std::string command = test_system::python_command() + " " +
                              test_system::quoted_tool_path(script) + " " +
                              test_system::quoted_tool_path(file);
  const std::optional<test_system::CommandResult> result = test_system::run_command(command);
  if (!result) {
    ADD_FAILURE() << "cannot run Python's csv reader";
    return {};
  }
  if (result->status != 0) {
    ADD_FAILURE() << "Python's csv reader rejected " << file;
    return {};
  }
  Rows rows;
  std::istringstream lines(result->output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream words(line);
    for (std::string word; words >> word;)
      fields.push_back(from_hex(std::string_view(word).substr(1)));
    rows.push_back(fields);
  }
  return rows;
}

inline std::vector<std::string> header_fields() {
  return {SESSION_LOG_COLUMNS.begin(), SESSION_LOG_COLUMNS.end()};
}

// Seeded random field texts for the round trips: mostly short runs of pieces that need
// quoting (comma, double quote, CR, LF), spaces, ASCII and Korean, some empty, a few long.
class RandomFields {
 public:
  explicit RandomFields(unsigned seed) : random_(seed) {}

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string next() {
    static const std::string PIECES[] = {",",  "\"", "\r",     "\n", "\r\n", " ",   "  ",
                                         "a",  "Z",  "0",      "-",  ";",    "'",   "\t",
                                         "단", "계", "한국어", "😀",  "\"\"", ",\"", "x,y"};
    const int kind = pick(0, 39);
    int pieces = pick(0, 12);
    if (kind < 5) pieces = 0;
    if (kind == 5) pieces = pick(200, 2000);
    std::string field;
    for (int index = 0; index < pieces; ++index) {
      field += PIECES[pick(0, static_cast<int>(std::size(PIECES)) - 1)];
    }
    return field;
  }

 private:
  std::mt19937 random_;
};

// Hand-set clocks that a logger reads through SessionClocks.
struct ManualClocks {
  LocalTime local{};
  ElapsedClock::time_point steady{};

  SessionClocks clocks() {
    return {[this] { return local; }, [this] { return steady; }};
  }
  void set(LocalTime wall, std::chrono::milliseconds steady_since_origin) {
    local = wall;
    steady = ElapsedClock::time_point{} + steady_since_origin;
  }
};

class SessionLogFixture : public ::testing::Test {
 protected:
  fs::path dir() const { return scratch.path() / "run" / "session_logs"; }
  SessionLogger make_logger(const std::string& key = GAME_KEY) {
    return SessionLogger(key, dir(), clock.clocks());
  }
  // One session from (wall, steady) at start to (wall, steady) at its end.
  LogStatus run_session(SessionLogger& logger, std::string_view status, LocalTime wall_start,
                        std::chrono::milliseconds steady_start, LocalTime wall_end,
                        std::chrono::milliseconds steady_end, std::string_view language = "ko") {
    clock.set(wall_start, steady_start);
    logger.start(language);
    clock.set(wall_end, steady_end);
    return logger.finish(status);
  }
  // A short session on 14 March 2025 starting at 10:00 + `minute` minutes, lasting 5 s.
  LogStatus short_session(SessionLogger& logger, std::string_view status, int minute) {
    const auto begin = 10h + std::chrono::minutes(minute);
    return run_session(logger, status, at(2025y / 3 / 14, begin), begin,
                       at(2025y / 3 / 14, begin + 5s), begin + 5s);
  }
  static std::string short_row(std::string_view status, int minute) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "%s,%.*s,2025-03-14T10:%02d:00,2025-03-14T10:%02d:05,5,ko,0,0,0,0,0,0\r\n",
                  GAME_KEY.c_str(), static_cast<int>(status.size()), status.data(), minute, minute);
    return text;
  }

  test_support::ScratchDir scratch;
  ManualClocks clock;
};

class SessionLogFile : public SessionLogFixture {};
class SessionLogCounters : public SessionLogFixture {};
class SessionLogClock : public SessionLogFixture {};
class SessionLogFaults : public SessionLogFixture {};

}  // namespace session_log_fixture

// The durable CSV log file on the real file system: a new row never glued to a torn last
// line, rows the log refuses at the end of a run set aside in the per-user folder, and their
// return at the next start, in order, before any new row, exactly once.
#include "shared/csv_log_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/utf8_path.h"
#include "shared/shared_session_logger.h"
#include "tests/engine_fixtures.h"
#include "tests/test_support.h"

using test_support::read_bytes;
using test_support::write_bytes;

namespace {

namespace fs = std::filesystem;
using Outcome = SetAsideReport::Outcome;

const std::vector<std::string> COLUMNS = {"name", "value"};
const std::string HEADER = "name,value\r\n";

std::string row(int n) {
  return "row" + std::to_string(n) + "," + std::to_string(n * 10) + "\r\n";
}

class CsvLogSetAside : public ::testing::Test {
 protected:
  fs::path log_dir() const { return scratch.path() / "game" / "logs"; }
  fs::path log_path() const { return log_dir() / "game_log.csv"; }
  fs::path fallback_dir() const { return scratch.path() / "home" / "data"; }
  fs::path fallback_path() const { return fallback_dir() / "game_log.csv"; }
  // A regular file where the log's folder should be: even root cannot write there.
  void block_log() { write_bytes(log_dir(), "in the way"); }
  void unblock_log() { fs::remove(log_dir()); }
  // The file as a new run of the program sees it.
  CsvLogFile next_run() const { return CsvLogFile(log_path(), COLUMNS); }

  test_support::ScratchDir scratch;
};

}  // namespace

TEST(CsvLogTornLine, NewRowStartsOnALineOfItsOwn) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"whole last line", HEADER + row(1), HEADER + row(1) + row(2)},
      {"cut inside the last row", HEADER + "row1,1", HEADER + "row1,1\r\n" + row(2)},
      {"cut between CR and LF", HEADER + "row1,10\r", HEADER + row(1) + row(2)},
      {"header cut short", "name,va", "name,va\r\n" + row(2)},
      {"line feed only", HEADER + "row1,10\n", HEADER + "row1,10\n" + row(2)},
      {"empty file", "", row(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ScratchDir scratch;
    CsvLogFile log(scratch.path() / "log.csv", COLUMNS);
    write_bytes(log.path(), c.before);
    ASSERT_TRUE(log.append(row(2)).ok);
    EXPECT_EQ(read_bytes(log.path()), c.after);
    // The next row follows without another break.
    ASSERT_TRUE(log.append(row(3)).ok);
    EXPECT_EQ(read_bytes(log.path()), c.after + row(3));
  }
}

TEST(CsvLogTornLine, SessionRowAfterATornRowReadsBackWhole) {
  test_support::ScratchDir scratch;
  SessionLogger logger("torn", scratch.path());
  const std::string header = csv_row({SESSION_LOG_COLUMNS.begin(), SESSION_LOG_COLUMNS.end()});
  write_bytes(logger.log_file(), header + "torn,completed,2025-03-14T10:00:00,2025-03");
  ASSERT_TRUE(logger.start("ko").ok);
  logger.increment("correct_actions");
  ASSERT_TRUE(logger.finish("stopped").ok);
  const auto rows = engine_fixtures::read_csv(logger.log_file());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].size(), 4u) << "the torn row stays as it was";
  ASSERT_EQ(rows[2].size(), 12u);
  EXPECT_EQ(rows[2][0], "torn");
  EXPECT_EQ(rows[2][1], "stopped");
  EXPECT_EQ(rows[2][7], "1");
}

TEST_F(CsvLogSetAside, RefusedRowsAreSetAsideAndComeBackInOrderOnce) {
  block_log();
  {
    CsvLogFile log(log_path(), COLUMNS);
    EXPECT_FALSE(log.append(row(1)).ok);
    EXPECT_FALSE(log.append(row(2)).ok);
    const SetAsideReport report = log.set_aside_pending(fallback_dir());
    EXPECT_EQ(report.outcome, Outcome::set_aside);
    EXPECT_EQ(report.log_file, log_path());
    EXPECT_EQ(report.fallback_file, fallback_path());
    EXPECT_NE(report.log_problem.find(log_dir().string()), std::string::npos) << report.log_problem;
    // A CSV file of its own, which a spreadsheet opens as it is.
    EXPECT_EQ(read_bytes(fallback_path()), HEADER + row(1) + row(2));
  }
  unblock_log();
  {
    CsvLogFile log = next_run();
    ASSERT_TRUE(log.take_back_set_aside(fallback_dir()).ok);
    EXPECT_EQ(read_bytes(log_path()), HEADER + row(1) + row(2));
    EXPECT_FALSE(fs::exists(fallback_path())) << "removed once the rows are in the log";
    ASSERT_TRUE(log.append(row(3)).ok);
    EXPECT_TRUE(log.take_back_set_aside(fallback_dir()).ok);
    EXPECT_EQ(log.set_aside_pending(fallback_dir()).outcome, Outcome::nothing_waiting);
  }
  CsvLogFile later = next_run();
  EXPECT_TRUE(later.take_back_set_aside(fallback_dir()).ok);
  EXPECT_EQ(read_bytes(log_path()), HEADER + row(1) + row(2) + row(3));
  EXPECT_FALSE(fs::exists(fallback_path()));
}

TEST_F(CsvLogSetAside, SetAsideRowsWaitUntilTheLogTakesThemAndGoFirst) {
  block_log();
  {
    CsvLogFile log(log_path(), COLUMNS);
    log.append(row(1));
    ASSERT_EQ(log.set_aside_pending(fallback_dir()).outcome, Outcome::set_aside);
  }
  {
    // A run during which the log stays blocked: the set-aside rows stay where they are, and
    // this run's row joins them after them, not twice.
    CsvLogFile log = next_run();
    const LogStatus taken = log.take_back_set_aside(fallback_dir());
    EXPECT_FALSE(taken.ok);
    EXPECT_EQ(read_bytes(fallback_path()), HEADER + row(1));
    EXPECT_FALSE(log.append(row(2)).ok);
    ASSERT_EQ(log.set_aside_pending(fallback_dir()).outcome, Outcome::set_aside);
    EXPECT_EQ(read_bytes(fallback_path()), HEADER + row(1) + row(2));
  }
  {
    // A run during which the log comes back: the first write puts the old rows first.
    CsvLogFile log = next_run();
    EXPECT_FALSE(log.take_back_set_aside(fallback_dir()).ok);
    unblock_log();
    ASSERT_TRUE(log.append(row(3)).ok);
    EXPECT_EQ(read_bytes(log_path()), HEADER + row(1) + row(2) + row(3));
    EXPECT_FALSE(fs::exists(fallback_path()));
    EXPECT_EQ(log.set_aside_pending(fallback_dir()).outcome, Outcome::nothing_waiting);
  }
  EXPECT_EQ(read_bytes(log_path()), HEADER + row(1) + row(2) + row(3));
}

TEST_F(CsvLogSetAside, RowsWrittenByTheEndTouchNoFallback) {
  CsvLogFile log(log_path(), COLUMNS);
  EXPECT_EQ(log.set_aside_pending(fallback_dir()).outcome, Outcome::nothing_waiting);
  block_log();
  EXPECT_FALSE(log.append(row(1)).ok);
  unblock_log();  // the folder is usable again by the time the program closes
  EXPECT_EQ(log.set_aside_pending(fallback_dir()).outcome, Outcome::nothing_waiting);
  EXPECT_EQ(read_bytes(log_path()), HEADER + row(1));
  EXPECT_FALSE(fs::exists(fallback_dir()));
}

TEST_F(CsvLogSetAside, RowsAreLostOnlyWhenTheFallbackRefusesThemToo) {
  struct Case {
    const char* what;
    std::function<std::optional<fs::path>(const fs::path& scratch)> folder;
  };
  const Case cases[] = {
      {"no per-user folder", [](const fs::path&) { return std::optional<fs::path>(); }},
      {"per-user folder blocked by a file",
       [](const fs::path& scratch) {
         write_bytes(scratch / "blocked", "in the way");
         return std::optional<fs::path>(scratch / "blocked" / "data");
       }},
      {"per-user folder is the log's own folder",
       [](const fs::path& scratch) { return std::optional<fs::path>(scratch / "game" / "logs"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ScratchDir scratch;
    const fs::path log_dir = scratch.path() / "game" / "logs";
    // The log file is a directory: its folder exists, the file cannot be written.
    fs::create_directories(log_dir / "game_log.csv");
    CsvLogFile log(log_dir / "game_log.csv", COLUMNS);
    EXPECT_FALSE(log.append(row(1)).ok);
    const SetAsideReport report = log.set_aside_pending(c.folder(scratch.path()));
    EXPECT_EQ(report.outcome, Outcome::lost);
    EXPECT_FALSE(report.log_problem.empty());
    EXPECT_FALSE(report.fallback_problem.empty());
    EXPECT_TRUE(fs::is_directory(log_dir / "game_log.csv"));
  }
}

TEST_F(CsvLogSetAside, LogInThePerUserFolderIsNeverTakenForItsOwnFallback) {
  write_bytes(log_path(), HEADER + row(1));
  CsvLogFile log(log_path(), COLUMNS);
  EXPECT_TRUE(log.take_back_set_aside(log_dir()).ok);
  EXPECT_EQ(read_bytes(log_path()), HEADER + row(1)) << "the log was moved into itself";
  ASSERT_TRUE(log.append(row(2)).ok);
  EXPECT_EQ(read_bytes(log_path()), HEADER + row(1) + row(2));
}

TEST_F(CsvLogSetAside, FallbackFileThatIsNotThisLogsIsLeftAlone) {
  const std::string foreign = "other,columns\r\nx,y\r\n";
  write_bytes(fallback_path(), foreign);
  CsvLogFile log(log_path(), COLUMNS);
  const LogStatus taken = log.take_back_set_aside(fallback_dir());
  EXPECT_FALSE(taken.ok);
  EXPECT_NE(taken.message.find(fallback_path().string()), std::string::npos) << taken.message;
  EXPECT_EQ(read_bytes(fallback_path()), foreign);
  EXPECT_FALSE(fs::exists(log_path()));
  EXPECT_FALSE(log.has_pending());
}

TEST_F(CsvLogSetAside, CutShortFallbackStillGivesWholeRows) {
  struct Case {
    const char* what;
    std::string fallback;
    std::string log;
  };
  const Case cases[] = {
      {"only the header", HEADER, ""},
      {"last row cut short", HEADER + row(1) + "row2,2", HEADER + row(1) + "row2,2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(scratch.path() / "game");
    write_bytes(fallback_path(), c.fallback);
    CsvLogFile log(log_path(), COLUMNS);
    ASSERT_TRUE(log.take_back_set_aside(fallback_dir()).ok);
    EXPECT_FALSE(fs::exists(fallback_path()));
    EXPECT_EQ(fs::exists(log_path()) ? read_bytes(log_path()) : std::string(), c.log);
  }
}

TEST(CsvLogKoreanFolders, RowsGoAsideAndComeBackAndMessagesNameTheFoldersInUtf8) {
  // A game folder and a per-user folder whose names are Korean and hold a space, as on a
  // player's desktop; every message names them in UTF-8, as the screen and the console read.
  test_support::ScratchDir scratch;
  const fs::path log_dir = scratch.path() / path_from_utf8("누벨로 게임") / "session_logs";
  const fs::path fallback_dir =
      scratch.path() / path_from_utf8("사용자 폴더") / path_from_utf8("누벨로");
  const fs::path log_path = log_dir / path_from_utf8("게임 기록.csv");
  write_bytes(log_dir, "in the way");
  {
    CsvLogFile log(log_path, COLUMNS);
    const LogStatus refused = log.append(row(1));
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.message.find(path_to_utf8(log_dir)), std::string::npos) << refused.message;
    const SetAsideReport report = log.set_aside_pending(fallback_dir);
    ASSERT_EQ(report.outcome, Outcome::set_aside) << report.fallback_problem;
    EXPECT_EQ(report.fallback_file, fallback_dir / path_from_utf8("게임 기록.csv"));
    EXPECT_EQ(read_bytes(report.fallback_file), HEADER + row(1));
  }
  write_bytes(fallback_dir / path_from_utf8("다른 기록.csv"), "other,columns\r\n");
  {
    CsvLogFile other(log_dir.parent_path() / path_from_utf8("다른 기록.csv"), COLUMNS);
    const LogStatus foreign = other.take_back_set_aside(fallback_dir);
    EXPECT_FALSE(foreign.ok);
    EXPECT_NE(foreign.message.find(path_to_utf8(fallback_dir / path_from_utf8("다른 기록.csv"))),
              std::string::npos)
        << foreign.message;
    EXPECT_NE(foreign.message.find("header of 다른 기록.csv"), std::string::npos)
        << foreign.message;
  }
  fs::remove(log_dir);
  CsvLogFile log(log_path, COLUMNS);
  ASSERT_TRUE(log.take_back_set_aside(fallback_dir).ok);
  ASSERT_TRUE(log.append(row(2)).ok);
  EXPECT_EQ(read_bytes(log_path), HEADER + row(1) + row(2));
  EXPECT_FALSE(fs::exists(fallback_dir / path_from_utf8("게임 기록.csv")));
}

TEST(CsvLogWidth, RowsAreCutOrFilledToTheColumnsAFileHas) {
  struct Case {
    const char* name;
    std::string rows;
    std::size_t columns;
    std::string shaped;
  };
  const Case cases[] = {
      {"cut", "a,b,c,d\r\n1,2,3,4\r\n", 2, "a,b\r\n1,2\r\n"},
      {"filled", "a,b\r\n1,2\r\n", 4, "a,b,,\r\n1,2,,\r\n"},
      {"unchanged", "a,b\r\n", 2, "a,b\r\n"},
      {"quoted commas and line ends stay inside their field", "\"x,\"\"y\"\"\r\nz\",b,c\r\n", 2,
       "\"x,\"\"y\"\"\r\nz\",b\r\n"},
      {"a quoted field past the cut goes whole", "a,\"b,\r\nc\",d\r\n", 1, "a\r\n"},
      {"empty fields count", ",,,\r\n", 2, ",\r\n"},
      {"a last row without its line end", "a,b,c", 2, "a,b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reshape_csv_rows(c.rows, c.columns), c.shaped) << c.name;
  }
}

class CsvLogEarlierWidth : public CsvLogSetAside {
 protected:
  // The log as this version has it: a third column after the two of an earlier version.
  CsvLogFile wider() const {
    CsvLogFile log(log_path(), {"name", "value", "id"});
    log.accept_earlier_columns(2);
    return log;
  }
};

// A file an earlier version began keeps getting rows of its width; a new file gets the
// whole header and whole rows.
TEST_F(CsvLogEarlierWidth, EachFileKeepsTheWidthItBeganWith) {
  write_bytes(log_path(), HEADER + row(1));
  CsvLogFile log = wider();
  ASSERT_TRUE(log.append("row2,20,\"i,d\"\r\n").ok);
  EXPECT_EQ(read_bytes(log_path()), HEADER + row(1) + row(2));

  fs::remove(log_path());
  ASSERT_TRUE(log.append("row3,30,id3\r\n").ok);
  EXPECT_EQ(read_bytes(log_path()), "name,value,id\r\nrow3,30,id3\r\n");
}

// Rows an earlier version set aside come back with the later fields empty into a new log,
// and at their own width into a log of that version; rows set aside now join such a fallback
// file at its width.
TEST_F(CsvLogEarlierWidth, SetAsideRowsOfEitherWidthComeBackWithoutMixing) {
  write_bytes(fallback_path(), HEADER + row(1));
  {
    CsvLogFile log = wider();
    ASSERT_TRUE(log.take_back_set_aside(fallback_dir()).ok);
    EXPECT_EQ(read_bytes(log_path()), "name,value,id\r\nrow1,10,\r\n");
    EXPECT_FALSE(fs::exists(fallback_path()));
  }

  fs::remove_all(log_dir());
  write_bytes(fallback_path(), HEADER + row(2));
  block_log();
  {
    CsvLogFile log = wider();
    EXPECT_FALSE(log.take_back_set_aside(fallback_dir()).ok);
    EXPECT_FALSE(log.append("row3,30,id3\r\n").ok);
    EXPECT_EQ(log.set_aside_pending(fallback_dir()).outcome, Outcome::set_aside);
    EXPECT_EQ(read_bytes(fallback_path()), HEADER + row(2) + row(3));
  }
  unblock_log();
  write_bytes(log_path(), HEADER + row(1));
  CsvLogFile log = wider();
  ASSERT_TRUE(log.take_back_set_aside(fallback_dir()).ok);
  EXPECT_EQ(read_bytes(log_path()), HEADER + row(1) + row(2) + row(3));
}

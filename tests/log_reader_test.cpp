// Reading the session log and the trial log back as they lie on disk: well-formed rows are
// taken, every other row is skipped and counted (wrong field counts, values of the wrong
// form, torn last lines, runaway quotes), hand-edited files still read, a file of 300,000
// rows reads whole, and no file is ever changed by reading it.
#include "record/log_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "record/trial_log.h"
#include "shared/shared_session_logger.h"
#include "tests/test_support.h"
#include "tests/test_system.h"

namespace fs = std::filesystem;

using test_support::read_bytes;
using test_support::write_bytes;

namespace {

// Builds CSV texts in memory, writes them to a scratch directory, reads them back through the
// session and trial readers, and compares the rows handed over with the counts of rows taken and
// skipped. The splitter and timestamp tests work on text directly and need no file. Most bad rows
// stand beside known good ones, so a wrong count shows that a fault spread beyond its own row.
// Snapshots of bytes and modification time, taken before and after some of the reads, show whether
// reading altered the file.
const std::string SESSION_HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";
// The ten-column form of the trial log. The twelve-column form is built from TRIAL_LOG_COLUMNS in
// the test that covers both widths.
const std::string TRIAL_HEADER =
    "session_started_at,level,question,kind,item,chosen,answer,correct,response_ms,input\r\n";
// The duration agrees with the two times: from 10:02:11 to 10:05:40 is 3 minutes 29 seconds, or
// 209.
const std::string GOOD_SESSION =
    "orbela_75_theory_of_mind,stopped,2025-03-14T10:02:11,2025-03-14T10:05:40,209,ko,0,3,1,0,0,"
    "3\r\n";
const std::string GOOD_TRIAL =
    "2025-03-14T10:02:11,1,2,feeling,4,걱정스럽다,걱정스럽다,1,2350,keyboard\r\n";

// Every trial row the reader hands on, copied out of its buffer.
struct TakenTrial {
  std::string session_started_at;
  int level;
  int question;
  std::string kind;
  int item;
  std::string chosen;
  std::string answer;
  bool correct;
  // Absent when the field was empty in the file, which keeps "no time recorded" apart from a
  // recorded time of 0.
  std::optional<long long> response_ms;
  std::string input;
};

// Reads the file with a callback that accepts whatever it is given, so rows counted as skipped
// here were refused by the reader itself. `result` must not be null; it is overwritten as a whole,
// so one variable can serve several reads in a row.
std::vector<TakenTrial> take_all(const fs::path& file, LogReadResult* result) {
  std::vector<TakenTrial> taken;
  *result = read_trial_log(file, [&](const TrialEntry& entry) {
    taken.push_back({std::string(entry.session_started_at), entry.level, entry.question,
                     std::string(entry.kind), entry.item, std::string(entry.chosen),
                     std::string(entry.answer), entry.correct, entry.response_ms,
                     std::string(entry.input)});
    // True tells the reader to count the row as taken; false would move it to the skipped count.
    return true;
  });
  return taken;
}

// What a file looks like before and after reading: its bytes and its modification time (to
// the nanosecond where the system keeps it), which any write or replacement would move.
struct FileState {
  std::string bytes;
  fs::file_time_type::duration::rep modified = 0;
  bool operator==(const FileState&) const = default;
};

FileState state_of(const fs::path& file) {
  return {read_bytes(file), fs::last_write_time(file).time_since_epoch().count()};
}

// googletest builds a new fixture object for each test, so each has its own ScratchDir and names
// such as "t.csv" can be reused between tests.
class LogReader : public ::testing::Test {
 protected:
  fs::path file(const std::string& name) const { return scratch_.path() / name; }
  test_support::ScratchDir scratch_;
};

}  // namespace

// --- Splitting records -----------------------------------------------------------------------

TEST(LogReaderSplitter, FieldsAndRecordsAsRfc4180WritesThem) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::vector<std::string>> records;
    // One flag for each record, in the order the splitter reports them. A false flag still stands
    // for one reported record, so malformed records count towards the expected number.
    std::vector<bool> well_formed;
  };
  const Case cases[] = {
      {"plain", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {true, true}},
      {"quoted comma, quote and line end",
       "\"x, y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n",
       {{"x, y", "say \"hi\"", "two\r\nlines"}},
       {true}},
      {"empty fields", ",,\r\n", {{"", "", ""}}, {true}},
      {"bare line feeds", "a\nb\n", {{"a"}, {"b"}}, {true, true}},
      {"blank lines are no records", "\r\n\r\na\r\n\n", {{"a"}}, {true}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "a,b\r\n",
       {{"a", "b"}},
       {true}},
      {"last line without its end", "a\r\nb,c", {{"a"}, {"b", "c"}}, {true, true}},
      {"text after a closing quote", "\"a\"b,c\r\nd\r\n", {{"ab", "c"}, {"d"}}, {false, true}},
      {"quote inside a plain field", "a\"b\r\nd\r\n", {{"a"}, {"d"}}, {false, true}},
      {"lone carriage return", "a\rb\r\nc\r\n", {{"ab"}, {"c"}}, {false, true}},
      {"quote open at the end", "a\r\n\"b,c", {{"a"}, {"b,c"}}, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fed a byte at a time as well as whole, since records may span the reader's pieces.
    for (const bool bytewise : {false, true}) {
      std::vector<std::vector<std::string>> records;
      std::vector<bool> well_formed;
      // The fields arrive as a span over strings the splitter holds, so they are copied here
      // before the callback returns.
      CsvRecordSplitter splitter([&](std::span<const std::string> fields, bool ok) {
        records.emplace_back(fields.begin(), fields.end());
        well_formed.push_back(ok);
      });
      if (bytewise) {
        // One-byte pieces put a boundary at each possible place: between CR and LF, between two
        // doubled quotes, and inside the byte-order mark. The result has to match that of the text
        // fed whole.
        for (const char byte : c.text) splitter.feed(std::string_view(&byte, 1));
      } else {
        splitter.feed(c.text);
      }
      // Tells the splitter that no more text follows. Records without a line end, such as "b,c" in
      // one case and the open quote in another, can be settled only now.
      splitter.finish();
      EXPECT_EQ(well_formed, c.well_formed) << (bytewise ? "bytewise" : "whole");
      // Stops here on a mismatch, since the loop below indexes both lists with the same i.
      ASSERT_EQ(records.size(), c.records.size()) << (bytewise ? "bytewise" : "whole");
      for (std::size_t i = 0; i < records.size(); ++i) {
        // For malformed records only the flag and the count are checked. The fields listed for
        // them in the table are not compared, so a change to what the splitter leaves in them
        // would not fail this test.
        if (c.well_formed[i]) {
          EXPECT_EQ(records[i], c.records[i]);
        }
      }
    }
  }
}

// Gives the splitter a record limit of 100 and a text of 187 bytes whose quote stays open, so the
// limit must cut the record off partway through the numbered lines.
TEST(LogReaderSplitter, ARunawayQuoteEndsAtTheRecordLimit) {
  std::vector<bool> well_formed;
  std::vector<std::string> first_fields;
  CsvRecordSplitter splitter(
      [&](std::span<const std::string> fields, bool ok) {
        well_formed.push_back(ok);
        first_fields.push_back(fields.front());
      },
      100);
  // A quote opened and never closed, then many lines: without a limit it would swallow them.
  std::string text = "a,\"never closed\r\n";
  for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + "\r\n";
  splitter.feed(text);
  splitter.finish();
  // Two records at least, so that front() and back() below exist and are different records: the
  // cut-off one and a later whole one.
  ASSERT_GE(well_formed.size(), 2u);
  EXPECT_FALSE(well_formed.front());
  // Reading picks up again on whole lines after the limit.
  EXPECT_TRUE(well_formed.back());
  EXPECT_EQ(first_fields.back(), "line 19");
  // Without the quote there would be 21 records, the opening line and twenty more. Fewer than 21
  // shows that the open quote did take in some lines before the limit ended it.
  EXPECT_LT(well_formed.size(), 21u);
}

TEST(LogReaderSplitter, AByteOrderMarkCutAcrossPiecesIsStillOne) {
  std::vector<std::string> first;
  CsvRecordSplitter splitter(
      [&](std::span<const std::string> fields, bool) { first.push_back(fields.front()); });
  // After EF, and again after EF BB, the splitter can't yet tell a mark from data. It has to hold
  // these bytes over until the next piece decides.
  splitter.feed("\xEF");
  splitter.feed("\xBB");
  splitter.feed(
      "\xBF"
      "a\r\n");
  splitter.finish();
  EXPECT_EQ(first, std::vector<std::string>{"a"});

  // Bytes that begin like a mark but are not one stay data.
  first.clear();
  // A new splitter, because a mark counts only at the very start of the input. Here the third byte
  // is x, not BF, so the two bytes held back must come out again in front of it.
  CsvRecordSplitter other(
      [&](std::span<const std::string> fields, bool) { first.push_back(fields.front()); });
  other.feed("\xEF\xBB");
  other.feed("x\r\n");
  other.finish();
  EXPECT_EQ(first, std::vector<std::string>{"\xEF\xBBx"});
}

TEST(LogReaderTimestamp, OnlyRealDatesAndTimesInTheLogsForm) {
  struct Case {
    const char* text;
    bool valid;
  };
  // 29 February is accepted in 2024, a leap year, and refused in 2025, so the day is checked
  // against the month and year. The other refusals cover hour 24, minute 60, a space for the T, a
  // missing digit and a trailing Z.
  const Case cases[] = {
      {"2025-03-14T10:02:11", true},        {"2024-02-29T23:59:59", true},
      {"2025-02-29T10:00:00", false},       {"2025-13-01T10:00:00", false},
      {"2025-03-14T24:00:00", false},       {"2025-03-14T10:60:00", false},
      {"2025-03-14 10:02:11", false},       {"2025-03-14T10:02:1", false},
      {"2025-03-14T10:02:11Z", false},      {"", false},
      {"<script>alert(1)</script>", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_log_timestamp(c.text), c.valid) << c.text;
}

// --- The trial log ---------------------------------------------------------------------------

TEST_F(LogReader, TrialRowsReadBackWithEveryField) {
  // The second row leaves the response time empty. The third has a comma and doubled quotes inside
  // a quoted field, and a time of 0, which must come back as a value.
  write_bytes(
      file("t.csv"),
      TRIAL_HEADER + GOOD_TRIAL +
          "2025-03-14T10:02:11,13,4,false_belief,2,찬장,냉장고,0,,touch\r\n"
          "2025-03-15T09:00:00,7,1,intent,1,\"쉼표, 그리고 \"\"따옴표\"\"\",답,0,0,mouse\r\n");
  LogReadResult result;
  const std::vector<TakenTrial> rows = take_all(file("t.csv"), &result);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.rows, 3u);
  EXPECT_EQ(result.skipped, 0u);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].session_started_at, "2025-03-14T10:02:11");
  EXPECT_EQ(rows[0].level, 1);
  EXPECT_EQ(rows[0].question, 2);
  EXPECT_EQ(rows[0].kind, "feeling");
  EXPECT_EQ(rows[0].item, 4);
  EXPECT_EQ(rows[0].chosen, "걱정스럽다");
  EXPECT_TRUE(rows[0].correct);
  EXPECT_EQ(rows[0].response_ms, 2350);
  EXPECT_EQ(rows[0].input, "keyboard");
  EXPECT_EQ(rows[1].level, 13);
  EXPECT_FALSE(rows[1].correct);
  EXPECT_EQ(rows[1].response_ms, std::nullopt) << "an empty time is no time, not zero";
  EXPECT_EQ(rows[1].input, "touch");
  EXPECT_EQ(rows[2].chosen, "쉼표, 그리고 \"따옴표\"");
  EXPECT_EQ(rows[2].response_ms, 0);
}

// Each bad line stands between two good rows; only it is skipped.
TEST_F(LogReader, EachMalformedTrialRowIsSkippedAndCounted) {
  // Each line departs from a valid row in one way, named beside it. Having "a" chosen, "b" as the
  // answer and 1 for correct is not such a fault: the torn-line test below accepts a row with
  // these same values, so the reader takes the correct field as written.
  const std::string bad_lines[] = {
      "2025-03-14T10:02:11,1,2,feeling,4,a,b,1,2350\r\n",                     // nine fields
      "2025-03-14T10:02:11,1,2,feeling,4,a,b,1,2350,keyboard,x\r\n",          // eleven
      "2025-03-14T10:02:11,0,2,feeling,4,a,b,1,2350,keyboard\r\n",            // level 0
      "2025-03-14T10:02:11,x,2,feeling,4,a,b,1,2350,keyboard\r\n",            // level not a number
      "2025-03-14T10:02:11,1.5,2,feeling,4,a,b,1,2350,keyboard\r\n",          // level a fraction
      "2025-03-14T10:02:11,1,0,feeling,4,a,b,1,2350,keyboard\r\n",            // question 0
      "2025-03-14T10:02:11,1,2,,4,a,b,1,2350,keyboard\r\n",                   // no kind
      "2025-03-14T10:02:11,1,2,feeling,-1,a,b,1,2350,keyboard\r\n",           // item below 0
      "2025-03-14T10:02:11,1,2,feeling,4,a,b,2,2350,keyboard\r\n",            // correct 2
      "2025-03-14T10:02:11,1,2,feeling,4,a,b,yes,2350,keyboard\r\n",          // correct yes
      "2025-03-14T10:02:11,1,2,feeling,4,a,b,1,-5,keyboard\r\n",              // time below 0
      "2025-03-14T10:02:11,1,2,feeling,4,a,b,1,1e3,keyboard\r\n",             // time 1e3
      "2025-03-14T10:02:11,1,2,feeling,4,a,b,1,2350,pen\r\n",                 // unknown input
      "2025-03-14T10:02:11,1,2,feeling,4,a,b,1,2350,Keyboard\r\n",            // input's case
      "2025-02-30T10:02:11,1,2,feeling,4,a,b,1,2350,keyboard\r\n",            // no such day
      "2025-03-14 10:02:11,1,2,feeling,4,a,b,1,2350,keyboard\r\n",            // not the log's form
      "2025-03-14T10:02:11,1,2,feeling,4,\"a\"b,b,1,2350,keyboard\r\n",       // text after a quote
      "2025-03-14T10:02:11,1,2,feeling,4,a\rb,b,1,2350,keyboard\r\n",         // a lone CR
      "2025-03-14T10:02:11,99999999999,2,feeling,4,a,b,1,2350,keyboard\r\n",  // level overflows
  };
  for (const std::string& bad : bad_lines) {
    SCOPED_TRACE(bad);
    // The good row after the bad one shows that the reader finds the next record's start again,
    // even after a stray quote or a lone CR.
    write_bytes(file("t.csv"), TRIAL_HEADER + GOOD_TRIAL + bad + GOOD_TRIAL);
    LogReadResult result;
    const std::vector<TakenTrial> rows = take_all(file("t.csv"), &result);
    EXPECT_EQ(result.rows, 2u);
    EXPECT_EQ(result.skipped, 1u);
    EXPECT_EQ(rows.size(), 2u);
  }
}

TEST_F(LogReader, ATornLastLineIsSkippedWhileACompleteOneWithoutItsEndIsKept) {
  struct Case {
    const char* name;
    std::string tail;
    std::size_t rows;
    std::size_t skipped;
  };
  // A cut row is refused for what is left of it, not for its missing line end. "keyb" still makes
  // ten fields but is no known input name, while a whole "keyboard" passes with no line end or
  // with a bare CR.
  const Case cases[] = {
      {"cut inside a field", "2025-03-14T10:02:11,1,3,feeling,4,걱정", 1, 1},
      {"cut inside a character", "2025-03-14T10:02:11,1,3,feeling,4,\xEA\xB1", 1, 1},
      {"cut inside the last field", "2025-03-14T10:02:11,1,3,feeling,4,a,b,1,2350,keyb", 1, 1},
      {"cut inside a quoted field", "2025-03-14T10:02:11,1,3,feeling,4,\"a, b", 1, 1},
      {"cut before its line end", "2025-03-14T10:02:11,1,3,feeling,4,a,b,1,2350,keyboard", 2, 0},
      {"cut between CR and LF", "2025-03-14T10:02:11,1,3,feeling,4,a,b,1,2350,keyboard\r", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(file("t.csv"), TRIAL_HEADER + GOOD_TRIAL + c.tail);
    LogReadResult result;
    // The rows handed back are dropped, since this test compares the counts alone.
    take_all(file("t.csv"), &result);
    EXPECT_EQ(result.rows, c.rows);
    EXPECT_EQ(result.skipped, c.skipped);
  }
}

TEST_F(LogReader, HandEditedFilesStillRead) {
  // A byte-order mark, LF line ends, no header (a file that was empty when the game first
  // wrote to it), a blank line and the header repeated where two files were joined.
  std::string text = "\xEF\xBB\xBF";
  // With no header above it, this first line is data. A reader that dropped the first line unseen
  // would lose it.
  text += "2025-03-14T10:02:11,1,1,feeling,4,a,a,1,100,mouse\n\n";
  // A header in the middle counts neither as a row nor as skipped, which is why the skipped count
  // below is 0.
  text += TRIAL_HEADER;
  text += "2025-03-14T10:02:11,1,2,feeling,5,b,c,0,200,mouse\n";
  write_bytes(file("t.csv"), text);
  LogReadResult result;
  const std::vector<TakenTrial> rows = take_all(file("t.csv"), &result);
  EXPECT_EQ(result.rows, 2u);
  EXPECT_EQ(result.skipped, 0u);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].session_started_at, "2025-03-14T10:02:11") << "the mark is no part of the text";
  EXPECT_EQ(rows[1].item, 5);
}

TEST_F(LogReader, RowsTheCallerRefusesCountAsSkipped) {
  write_bytes(file("t.csv"),
              TRIAL_HEADER + GOOD_TRIAL + "2025-03-14T10:02:11,1,3,riddle,1,a,a,1,100,mouse\r\n");
  std::size_t seen = 0;
  // "riddle" reaches the callback, so the reader itself accepts kinds it doesn't know and leaves
  // that choice to the caller. Returning false moves the row from rows to skipped, and reading
  // goes on.
  const LogReadResult result = read_trial_log(file("t.csv"), [&](const TrialEntry& entry) {
    seen += 1;
    return entry.kind != "riddle";
  });
  EXPECT_EQ(seen, 2u);
  EXPECT_EQ(result.rows, 1u);
  EXPECT_EQ(result.skipped, 1u);
}

TEST_F(LogReader, MissingFilesAndThingsThatAreNoFiles) {
  LogReadResult result;
  // `found` false with an empty `problem` means there is no log yet. The folder and the device
  // below also give `found` false, but with a `problem` to report.
  take_all(file("none.csv"), &result);
  EXPECT_FALSE(result.found);
  EXPECT_TRUE(result.problem.empty()) << "no file yet is no problem";
  EXPECT_EQ(result.rows + result.skipped, 0u);

  fs::create_directory(file("folder.csv"));
  take_all(file("folder.csv"), &result);
  EXPECT_FALSE(result.found);
  EXPECT_FALSE(result.problem.empty());

  // A device in the log's place is never read: one that is always full would never end.
  if (const std::optional<fs::path> device = test_system::full_device()) {
    // The device is reached through a symbolic link, so the reader has to judge what the link
    // leads to. Where full_device() returns nothing, this part is left out.
    fs::create_symlink(*device, file("device.csv"));
    take_all(file("device.csv"), &result);
    EXPECT_FALSE(result.found);
    EXPECT_FALSE(result.problem.empty());
  }
}

TEST_F(LogReader, ThreeHundredThousandRowsReadWholeAndNothingChanges) {
  constexpr int ROWS = 300'000;
  std::string text = TRIAL_HEADER;
  // Sets aside 24 MB up front, so that 300,000 appends don't keep regrowing the string.
  text.reserve(static_cast<std::size_t>(ROWS) * 80);
  const char* kinds[] = {"feeling", "intent", "false_belief"};
  for (int i = 0; i < ROWS; ++i) {
    // A new session every 80 answers, a day apart.
    const int session = i / 80;
    char started[32];
    // Month stays within 1 to 12 and day within 1 to 28, so the date exists in any month, February
    // included; an impossible date would be skipped and spoil the counts. Session 100 gives 2020,
    // month 100 / 31 + 1 = 4 and day 100 % 31 % 28 + 1 = 8.
    std::snprintf(started, sizeof started, "%04d-%02d-%02dT10:00:00", 2020 + session / 365,
                  session % 365 / 31 + 1, session % 31 % 28 + 1);
    // Levels run from 1 to 20 with questions 1 to 4 in each, which makes the 80 answers of a
    // session: i = 79 is level 20, question 4. Each fifth row is marked wrong.
    text += std::string(started) + "," + std::to_string(i % 80 / 4 + 1) + "," +
            std::to_string(i % 4 + 1) + "," + kinds[i % 3] + "," + std::to_string(i % 6 + 1) +
            ",서랍,책상," + (i % 5 == 0 ? "0" : "1") + "," + std::to_string(1000 + i % 9000) + "," +
            INPUT_KIND_NAMES[static_cast<std::size_t>(i % 3)].data() + "\r\n";
    // A record with a single field, placed after row 150,001. It is the first of the two skipped
    // rows expected below, and the torn tail is the second.
    if (i == ROWS / 2) text += "garbage in the middle\r\n";
  }
  text += "2030-01-01T10:00:00,1,1,feel";  // torn at the end
  write_bytes(file("big.csv"), text);
  const FileState before = state_of(file("big.csv"));

  std::size_t correct = 0;
  long long time_sum = 0;
  const LogReadResult result = read_trial_log(file("big.csv"), [&](const TrialEntry& entry) {
    // Totals are kept in place of 300,000 copied rows. Together with the row count they would give
    // away rows that were lost, repeated or misread.
    correct += entry.correct ? 1 : 0;
    time_sum += entry.response_ms.value_or(0);
    return true;
  });
  EXPECT_EQ(result.rows, static_cast<std::size_t>(ROWS));
  EXPECT_EQ(result.skipped, 2u);
  // i % 5 == 0 holds for 60,000 rows, which leaves 240,000 correct.
  EXPECT_EQ(correct, static_cast<std::size_t>(ROWS - ROWS / 5));
  long long expected_time = 0;
  // Repeats the formula the rows were written with; the sum comes to 1,640,850,000.
  for (int i = 0; i < ROWS; ++i) expected_time += 1000 + i % 9000;
  EXPECT_EQ(time_sum, expected_time);
  EXPECT_TRUE(state_of(file("big.csv")) == before) << "reading changed the file";
}

// --- The session log -------------------------------------------------------------------------

TEST_F(LogReader, SessionRowsReadBackAndBadOnesAreCounted) {
  // In order: eleven fields, an empty status, a start that is no timestamp, a duration with a
  // unit, a counter below 0, and a row cut after its last comma. That last one still has twelve
  // fields, but its score is empty.
  const std::string bad_lines[] = {
      "orbela_75_theory_of_mind,stopped,2025-03-14T10:02:11,2025-03-14T10:05:40,209,ko,0,3,1,0,"
      "0\r\n",
      "orbela_75_theory_of_mind,,2025-03-14T10:02:11,2025-03-14T10:05:40,209,ko,0,3,1,0,0,3\r\n",
      "orbela_75_theory_of_mind,stopped,yesterday,2025-03-14T10:05:40,209,ko,0,3,1,0,0,3\r\n",
      "orbela_75_theory_of_mind,stopped,2025-03-14T10:02:11,2025-03-14T10:05:40,2m,ko,0,3,1,0,0,"
      "3\r\n",
      "orbela_75_theory_of_mind,stopped,2025-03-14T10:02:11,2025-03-14T10:05:40,209,ko,0,-3,1,0,0,"
      "3\r\n",
      "orbela_75_theory_of_mind,stopped,2025-03-14T10:02:11,2025-03-14T10:05:40,209,ko,0,3,1,0,0,",
  };
  for (const std::string& bad : bad_lines) {
    SCOPED_TRACE(bad);
    // The bad line comes last, since one of them has no line end and would run into a row placed
    // after it.
    write_bytes(file("s.csv"), SESSION_HEADER + GOOD_SESSION + bad);
    LogReadResult result;
    const std::vector<SessionEntry> rows = read_session_log(file("s.csv"), &result);
    EXPECT_EQ(result.rows, 1u);
    EXPECT_EQ(result.skipped, 1u);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "stopped");
    EXPECT_EQ(rows[0].started_at, "2025-03-14T10:02:11");
    EXPECT_EQ(rows[0].ended_at, "2025-03-14T10:05:40");
    EXPECT_EQ(rows[0].duration_seconds, 209);
    EXPECT_EQ(rows[0].correct_actions, 3);
    EXPECT_EQ(rows[0].wrong_actions, 1);
    EXPECT_EQ(rows[0].score, 3);
  }
}

TEST_F(LogReader, TheSessionLogAsTheLoggerWritesItReadsBack) {
  // A duration may be negative when the wall clock was turned back; the row still counts.
  SessionLogger logger("orbela_75_theory_of_mind", scratch_.path());
  logger.start("ko");
  logger.increment("correct_actions", 5);
  logger.increment("wrong_actions", 2);
  logger.set_metric("score", 5);
  // Must succeed before the log is read back below, as that file supplies the first of the two
  // expected rows.
  ASSERT_TRUE(logger.finish("completed").ok);
  // Works on a copy with one more row, so the logger's own file stays as it was. From 10:02:11
  // back to 10:01:40 is -31 seconds; a negative duration is accepted, although a negative counter
  // is refused in the test above.
  write_bytes(file("extra.csv"), read_bytes(logger.log_file()) +
                                     "orbela_75_theory_of_mind,stopped,2025-03-14T10:02:11,"
                                     "2025-03-14T10:01:40,-31,ko,0,0,0,0,0,0\r\n");
  const FileState before = state_of(file("extra.csv"));
  LogReadResult result;
  const std::vector<SessionEntry> rows = read_session_log(file("extra.csv"), &result);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(result.skipped, 0u);
  EXPECT_EQ(rows[0].status, "completed");
  EXPECT_EQ(rows[0].correct_actions, 5);
  EXPECT_EQ(rows[0].wrong_actions, 2);
  EXPECT_EQ(rows[1].duration_seconds, -31);
  EXPECT_TRUE(state_of(file("extra.csv")) == before);
}

// Rows of both widths the trial log has had read back, under either header; the session id
// and the level's question count come with the wider ones, and a wrong one is skipped.
TEST_F(LogReader, TrialRowsOfEitherWidthReadBack) {
  // Joined from the shared column list, so this header follows any change to the list, whereas the
  // rows below are spelled out and would need editing by hand.
  std::string wide_header;
  for (const std::string_view column : TRIAL_LOG_COLUMNS) {
    if (!wide_header.empty()) wide_header += ',';
    wide_header += column;
  }
  wide_header += "\r\n";
  const std::string wide =
      "2025-03-14T10:02:11,1,2,feeling,4,a,a,1,2350,keyboard,0123456789abcdef,4\r\n";
  // Both added fields are empty. The row still counts and yields an empty session id and no
  // question count.
  const std::string set_aside_earlier =
      "2025-03-14T10:02:11,1,3,feeling,4,a,a,1,2350,keyboard,,\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::size_t rows;
    std::size_t skipped;
  };
  // The last three cases each spoil one added field: an id of 4 digits where 16 are accepted, an
  // id in capitals, and a level said to have 4 questions on a row for question 5.
  const Case cases[] = {
      {"earlier header, earlier rows", TRIAL_HEADER + GOOD_TRIAL + GOOD_TRIAL, 2, 0},
      {"wider header, wider rows", wide_header + wide + set_aside_earlier, 2, 0},
      {"id of the wrong length",
       wide_header + "2025-03-14T10:02:11,1,2,feeling,4,a,a,1,2350,keyboard,0123,4\r\n", 0, 1},
      {"id in capitals",
       wide_header + "2025-03-14T10:02:11,1,2,feeling,4,a,a,1,2350,keyboard,0123456789ABCDEF,4\r\n",
       0, 1},
      {"fewer questions than the row's own",
       wide_header + "2025-03-14T10:02:11,1,5,feeling,4,a,a,1,2350,keyboard,0123456789abcdef,4\r\n",
       0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(file("t.csv"), c.text);
    std::vector<std::pair<std::string, std::optional<int>>> taken;
    const LogReadResult result = read_trial_log(file("t.csv"), [&](const TrialEntry& entry) {
      taken.emplace_back(std::string(entry.session_id), entry.level_questions);
      return true;
    });
    EXPECT_EQ(result.rows, c.rows);
    EXPECT_EQ(result.skipped, c.skipped);
    // rfind from position 0 tests whether the text starts with the wide header. Together with the
    // row count this picks out the one case whose rows carry the added fields with values worth
    // comparing.
    if (c.text.rfind(wide_header, 0) == 0 && c.rows == 2) {
      ASSERT_EQ(taken.size(), 2u);
      EXPECT_EQ(taken[0], std::make_pair(std::string("0123456789abcdef"), std::optional<int>(4)));
      EXPECT_EQ(taken[1], std::make_pair(std::string(), std::optional<int>()));
    }
  }
}

// Session log: the CSV form of fields and timestamps, the bytes the log file receives and
// the clocks behind the timestamps and the duration. Files are read back from the real file
// system, parsed by Python's csv module; what the disk refuses is in session_log_faults_test.
#include "tests/session_log_fixture.h"

namespace {

using namespace session_log_fixture;

// ---- Pure formatting -----------------------------------------------------------------------

TEST(SessionLogFormat, FieldIsQuotedOnlyWhenItHoldsCommaQuoteCrOrLf) {
  struct Case {
    std::string in, out;
  };
  // Spaces at either end do not cause quoting, and the bytes inside a quoted field stay as they
  // are except that a double quote is doubled. A lone quote therefore becomes four characters: the
  // opening quote, the doubled one and the closing one.
  const Case cases[] = {
      {"", ""},
      {"ko", "ko"},
      {"한국어 표준", "한국어 표준"},
      {"  spaces kept  ", "  spaces kept  "},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"a,\"b\"", "\"a,\"\"b\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
      {"x\r\ny", "\"x\r\ny\""},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_field(c.in), c.out) << "field: " << c.in;
}

TEST(SessionLogFormat, RowJoinsQuotedFieldsWithCommasAndEndsWithCrLf) {
  // An empty field in the middle leaves nothing between its two commas, so the field count
  // survives. The CR LF follows the last field directly, with no trailing comma.
  EXPECT_EQ(csv_row({"a", "b,c", "", "-3"}), "a,\"b,c\",,-3\r\n");
  EXPECT_EQ(csv_row({"only"}), "only\r\n");
}

// Thousands of seeded random rows written with csv_row into one file on disk come back from
// Python's csv module field for field. A row of one empty field would be a blank line, which
// csv readers take as no record at all; the logger's rows have twelve fields, so a row here
// has more than one field or a non-empty one.
TEST(SessionLogFormat, RandomRowsReadBackFieldForFieldThroughPythonsCsvReader) {
  test_support::ScratchDir scratch;
  // The fixed seed makes a failure repeatable: with the same standard library the same texts come
  // back on the next run, so the row index in a failure message points at the same row.
  RandomFields random(20250314);
  Rows written(3000);
  std::string text;
  for (std::vector<std::string>& row : written) {
    row.resize(static_cast<std::size_t>(random.pick(1, 12)));
    for (std::string& field : row) field = random.next();
    while (row.size() == 1 && row[0].empty()) row[0] = random.next();
    // All rows go into one text before the file is written. A field whose line break or quote was
    // not protected would split or merge records and so disturb the rows after it as well.
    text += csv_row(row);
  }
  const fs::path file = scratch.path() / "random.csv";
  write_bytes(file, text);

  // read_csv passes each field back as "x" plus hex digits, so line breaks, spaces and empty
  // fields inside a row survive the trip through the script's line-by-line output.
  const Rows read = read_csv(file);
  // The sizes must match before the loop indexes both vectors; ASSERT ends the test here rather
  // than reading past the end of the shorter one.
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t index = 0; index < written.size(); ++index) {
    ASSERT_EQ(read[index], written[index]) << "row " << index;
  }
}

TEST(SessionLogFormat, LocalTimeIsWrittenToTheSecondWithoutRoundingUp) {
  struct Case {
    LocalTime time;
    std::string text;
  };
  // Fractions are cut off, not rounded: 23:59:59.999 on 31 December must stay in that second, as
  // rounding up would carry into the next day, month and year. The last case has one-digit parts
  // throughout, which must be padded with zeros.
  const Case cases[] = {
      {at(2025y / 3 / 14, 10h + 2min + 11s), "2025-03-14T10:02:11"},
      {at(2025y / 3 / 14, 10h + 900ms), "2025-03-14T10:00:00"},
      {at(2025y / 12 / 31, 23h + 59min + 59s + 999ms), "2025-12-31T23:59:59"},
      {at(2024y / 2 / 29, 0ms), "2024-02-29T00:00:00"},
      {at(2025y / 1 / 2, 3h + 4min + 5s), "2025-01-02T03:04:05"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_local_time(c.time), c.text);
}

// ---- The log file --------------------------------------------------------------------------

TEST_F(SessionLogFile, ExampleGameWritesHeaderAndRowByteForByte) {
  SessionLogger logger = make_logger();
  clock.set(at(2025y / 3 / 14, 10h + 2min + 11s + 300ms), 5000ms);
  // No language is passed here, yet the row expected below holds "ko", so this also pins the
  // default language of start().
  ASSERT_TRUE(logger.start().ok);
  // Answers 1 to 71 are correct and 72 to 80 are wrong, which gives the 71 and 9 in the row. The
  // score is set outright each time, not added up, so it ends at 71.
  for (int answer = 1; answer <= 80; ++answer) {
    logger.increment(answer <= 71 ? "correct_actions" : "wrong_actions");
    logger.set_metric("score", answer <= 71 ? answer : 71);
  }
  // The two clocks disagree on purpose. The wall clock advances 17 min 28.8 s, which is 1048.8 s,
  // while the steady clock advances 1049.8 s. The expected 1049 therefore proves both that the
  // duration comes from the steady clock and that its fraction is dropped; the wall clock would
  // give 1048 and rounding would give 1050.
  clock.set(at(2025y / 3 / 14, 10h + 19min + 40s + 100ms), 5000ms + 1049s + 800ms);
  const LogStatus status = logger.finish("completed");

  EXPECT_TRUE(status.ok);
  EXPECT_EQ(status.message, "");
  // The file name is spelled out here instead of taken from log_file(), so the rule of key plus
  // "_sessions.csv" is checked independently of the logger.
  EXPECT_EQ(read_bytes(dir() / "orbela_75_theory_of_mind_sessions.csv"),
            HEADER +
                "orbela_75_theory_of_mind,completed,2025-03-14T10:02:11,2025-03-14T10:19:40,1049,"
                "ko,0,71,9,0,0,71\r\n");
}

TEST_F(SessionLogFile, LaterSessionsAppendRowsOnlyInTheOrderTheyFinished) {
  SessionLogger logger = make_logger();
  ASSERT_TRUE(short_session(logger, "completed", 1).ok);
  ASSERT_TRUE(short_session(logger, "stopped", 2).ok);
  ASSERT_TRUE(short_session(logger, "completed", 3).ok);

  EXPECT_EQ(read_bytes(logger.log_file()), HEADER + short_row("completed", 1) +
                                               short_row("stopped", 2) + short_row("completed", 3));
  const Rows rows = read_csv(logger.log_file());
  // One header and three rows: the header is written with the first session and not repeated by
  // the later ones.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], header_fields());
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].size(), 12u);
}

TEST_F(SessionLogFile, ExistingEmptyFileGetsNoHeader) {
  // Making a logger does not create its folder; start() does that. The test has to create it first
  // so that it can place a file there before any session runs.
  fs::create_directories(dir());
  SessionLogger logger = make_logger();
  // The header depends on whether the file exists, not on whether it has content. A file of zero
  // bytes counts as existing, so the session below adds its row and nothing else.
  write_bytes(logger.log_file(), "");

  ASSERT_TRUE(short_session(logger, "stopped", 7).ok);
  EXPECT_EQ(read_bytes(logger.log_file()), short_row("stopped", 7));
}

TEST_F(SessionLogFile, ExistingRowsAreLeftAsTheyAre) {
  fs::create_directories(dir());
  SessionLogger logger = make_logger();
  // The earlier row has values no logger would produce, such as "x" for a start time. It must stay
  // byte for byte, which shows that appending neither checks nor rewrites what is already there.
  const std::string earlier = HEADER + "someone,else,x,y,1,ko,1,2,3,4,5,6\r\n";
  write_bytes(logger.log_file(), earlier);

  ASSERT_TRUE(short_session(logger, "completed", 4).ok);
  EXPECT_EQ(read_bytes(logger.log_file()), earlier + short_row("completed", 4));
}

TEST_F(SessionLogFile, FinishWithoutARunningSessionTouchesNothing) {
  SessionLogger logger = make_logger();
  EXPECT_TRUE(logger.finish("stopped").ok);
  EXPECT_TRUE(logger.flush_pending().ok);
  // "run" is the parent of the log folder, so this check covers the whole tree: finishing or
  // flushing while idle must not create even the outermost directory.
  EXPECT_FALSE(fs::exists(scratch.path() / "run"));

  ASSERT_TRUE(short_session(logger, "completed", 0).ok);
  const std::string after_first = read_bytes(logger.log_file());
  EXPECT_TRUE(logger.finish("stopped").ok);
  EXPECT_EQ(read_bytes(logger.log_file()), after_first);

  // A running flag without a start time is not a session either.
  logger.active = true;
  // finish() needs both the flag and a start time. With only the flag set by hand it must report
  // success and leave the file alone, since there is no start from which a row could be built.
  EXPECT_TRUE(logger.finish("stopped").ok);
  EXPECT_EQ(read_bytes(logger.log_file()), after_first);
}

TEST_F(SessionLogFile, StartCreatesTheDirectoryTreeAndFinishTheFile) {
  SessionLogger logger = make_logger();
  const LogStatus started = logger.start("ko");
  EXPECT_TRUE(started.ok);
  EXPECT_EQ(started.message, "");
  EXPECT_TRUE(fs::is_directory(dir()));
  // start() prepares the folder but not the file. The file appears with the first finished
  // session, so a session that is started and then abandoned leaves no file holding just a header.
  EXPECT_FALSE(fs::exists(logger.log_file()));
  EXPECT_TRUE(logger.finish("stopped").ok);
  EXPECT_TRUE(fs::is_regular_file(logger.log_file()));
}

TEST_F(SessionLogFile, LogInAFolderWithAKoreanNameAndASpace) {
  const fs::path folder = scratch.path() / path_from_utf8("누벨로 게임") / "session_logs";
  // The logger is built directly because make_logger() always uses dir(). It still gets the
  // fixture's clocks, which short_session() sets by hand to produce the times in short_row().
  SessionLogger logger(GAME_KEY, folder, clock.clocks());
  ASSERT_TRUE(short_session(logger, "stopped", 1).ok);
  ASSERT_TRUE(short_session(logger, "completed", 2).ok);

  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(read_bytes(logger.log_file()),
            HEADER + short_row("stopped", 1) + short_row("completed", 2));
  EXPECT_EQ(read_csv(logger.log_file()).size(), 3u);
}

TEST_F(SessionLogFile, FieldsWithCommasQuotesAndLineBreaksRoundTrip) {
  struct Case {
    std::string key, language;
  };
  const Case cases[] = {
      {"a,\"b\"", "ko"},
      {"plain", "x\r\ny"},
      {"키,\"따옴표\"", "한국어, 표준\n두 줄"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The key names the file: where a double quote cannot stand in a file name (Windows),
    // the texts in the other fields carry the quotes.
    if (!test_system::can_name_file(c.key + "_sessions.csv")) continue;
    // Each key leads to a file of its own, so each file holds exactly a header and one row. The
    // empty key is valid too and gives the file "_sessions.csv".
    SessionLogger logger = make_logger(c.key);
    clock.set(at(2025y / 3 / 14, 9h), 0ms);
    logger.start(c.language);
    logger.increment("correct_actions", 2);
    clock.set(at(2025y / 3 / 14, 9h + 1s), 1000ms);
    // The status holds a quote and a comma in each case, so quoting through the logger is still
    // exercised on systems where the first key had to be skipped.
    ASSERT_TRUE(logger.finish("sto\"pped,").ok) << c.key;

    const Rows rows = read_csv(logger.log_file());
    ASSERT_EQ(rows.size(), 2u) << c.key;
    EXPECT_EQ(rows[0], header_fields());
    EXPECT_EQ(rows[1], (std::vector<std::string>{c.key, "sto\"pped,", "2025-03-14T09:00:00",
                                                 "2025-03-14T09:00:01", "1", c.language, "0", "2",
                                                 "0", "0", "0", "0"}));
  }
  // The file compared below was written by the first case of the loop. Where that case was skipped
  // there is no such file, so the test ends here.
  if (!test_system::can_name_file("a,\"b\"_sessions.csv")) return;
  EXPECT_EQ(read_bytes(dir() / "a,\"b\"_sessions.csv"),
            HEADER +
                "\"a,\"\"b\"\"\",\"sto\"\"pped,\",2025-03-14T09:00:00,2025-03-14T09:00:01,1,ko,"
                "0,2,0,0,0,0\r\n");
}

// Random status and language texts through the logger's own append path: every session's
// row reads back from the file with exactly its texts, after the header.
TEST_F(SessionLogFile, RandomTextsReadBackThroughTheLoggersAppend) {
  RandomFields random(20250315);
  SessionLogger logger = make_logger();
  std::vector<std::pair<std::string, std::string>> written(500);
  // The pairs are bound by reference, so the random texts stay in the vector and can be compared
  // with the file after all sessions have finished.
  for (auto& [status, language] : written) {
    status = random.next();
    language = random.next();
    // Each session gets the same times, so the rows differ only in their random texts; the
    // position in the file is what ties a row to its session.
    clock.set(at(2025y / 3 / 14, 9h), 0ms);
    ASSERT_TRUE(logger.start(language).ok);
    clock.set(at(2025y / 3 / 14, 9h + 2s), 2000ms);
    ASSERT_TRUE(logger.finish(status).ok);
  }

  const Rows rows = read_csv(logger.log_file());
  ASSERT_EQ(rows.size(), written.size() + 1);
  EXPECT_EQ(rows[0], header_fields());
  for (std::size_t index = 0; index < written.size(); ++index) {
    const auto& [status, language] = written[index];
    EXPECT_EQ(rows[index + 1], (std::vector<std::string>{GAME_KEY, status, "2025-03-14T09:00:00",
                                                         "2025-03-14T09:00:02", "2", language, "0",
                                                         "0", "0", "0", "0", "0"}))
        << "session " << index;
  }
}

TEST(SessionLogPlace, DefaultDirectoryIsBesideTheProgramWhateverTheWorkingDirectory) {
  const fs::path program = test_system::this_program().parent_path();
  const fs::path working = fs::current_path();
  test_support::ScratchDir elsewhere;
  // The working directory is moved just for the construction of the logger. A default path derived
  // from it would point into the scratch folder and fail the checks below. It is put back straight
  // afterwards, before the scratch folder goes away at the end of the test and before a failed
  // check could leave later tests in the wrong place.
  fs::current_path(elsewhere.path());
  const SessionLogger logger("some_game");
  fs::current_path(working);

  EXPECT_EQ(logger.log_dir, program / "session_logs");
  EXPECT_EQ(logger.log_file(), program / "session_logs" / "some_game_sessions.csv");
  // A logger that has just been made is idle: no flag, no start time, and no counters until
  // start() fills them in.
  EXPECT_FALSE(logger.active);
  EXPECT_FALSE(logger.started_at.has_value());
  EXPECT_TRUE(logger.metrics.empty());
  EXPECT_TRUE(logger.metadata.empty());
}

// ---- Counters ------------------------------------------------------------------------------

TEST_F(SessionLogCounters, ChangeOnlyWhileASessionRuns) {
  SessionLogger logger = make_logger();
  logger.increment("correct_actions");
  logger.set_metric("score", 9);
  EXPECT_TRUE(logger.metrics.empty());

  logger.start("ko");
  // start() enters all six counters at zero. Before that the map is empty, so counters changed
  // while idle are not kept for the next session.
  const std::map<std::string, long long> zeros = {{"levels_cleared", 0}, {"correct_actions", 0},
                                                  {"wrong_actions", 0},  {"hints_used", 0},
                                                  {"restarts", 0},       {"score", 0}};
  EXPECT_EQ(logger.metrics, zeros);
  EXPECT_EQ(logger.metadata, (std::map<std::string, std::string>{{"language", "ko"}}));

  logger.increment("correct_actions");
  logger.increment("correct_actions", 4);
  // The amount may be negative and the counter is not held at zero: 0 plus -2 is stored as -2.
  logger.increment("wrong_actions", -2);
  logger.set_metric("score", 5);
  EXPECT_EQ(logger.metrics.at("correct_actions"), 5);
  EXPECT_EQ(logger.metrics.at("wrong_actions"), -2);
  EXPECT_EQ(logger.metrics.at("score"), 5);

  // finish() empties both maps as well as ending the session, which is why the changes below have
  // no effect and the next start() begins from zeros again.
  logger.finish("stopped");
  EXPECT_FALSE(logger.active);
  EXPECT_FALSE(logger.started_at.has_value());
  EXPECT_TRUE(logger.metrics.empty());
  EXPECT_TRUE(logger.metadata.empty());
  logger.increment("correct_actions");
  logger.set_metric("score", 3);
  EXPECT_TRUE(logger.metrics.empty());

  logger.start("ko");
  EXPECT_EQ(logger.metrics, zeros);
}

TEST_F(SessionLogCounters, OnlyTheSixAreWrittenAndMissingValuesFallBack) {
  SessionLogger logger = make_logger();
  clock.set(at(2025y / 3 / 14, 8h), 0ms);
  logger.start("ko");
  logger.increment("bonus", 40);   // kept in the counters, never written
  logger.set_metric("score", -5);  // a negative value keeps its sign
  logger.increment("restarts", 1234567);
  // The maps are open to the host, so entries may be gone by the time the row is built. A missing
  // counter is written as 0 and a missing language as "ko", and the row keeps its twelve fields.
  logger.metrics.erase("hints_used");
  logger.metadata.clear();
  EXPECT_EQ(logger.metrics.at("bonus"), 40);
  clock.set(at(2025y / 3 / 14, 8h + 3s), 3000ms);
  ASSERT_TRUE(logger.finish("stopped").ok);

  EXPECT_EQ(read_bytes(logger.log_file()),
            HEADER + GAME_KEY +
                ",stopped,2025-03-14T08:00:00,2025-03-14T08:00:03,3,ko,0,0,0,0,1234567,-5\r\n");
}

TEST_F(SessionLogCounters, StartingAgainDropsTheRunningSession) {
  SessionLogger logger = make_logger();
  clock.set(at(2025y / 3 / 14, 7h), 0ms);
  logger.start("ko");
  logger.increment("correct_actions", 3);
  clock.set(at(2025y / 3 / 14, 7h + 30s), 30000ms);
  // A second start() replaces the running session without writing it. The row has the new start of
  // 7:00:30, a duration of 40 - 30 = 10 s and the language "en", and the three correct actions
  // counted earlier are gone.
  logger.start("en");
  logger.increment("wrong_actions");
  clock.set(at(2025y / 3 / 14, 7h + 40s), 40000ms);
  ASSERT_TRUE(logger.finish("stopped").ok);

  EXPECT_EQ(
      read_bytes(logger.log_file()),
      HEADER + GAME_KEY + ",stopped,2025-03-14T07:00:30,2025-03-14T07:00:40,10,en,0,0,1,0,0,0\r\n");
}

// ---- Clocks --------------------------------------------------------------------------------

// The row kept for a session whose host may die without finishing it: exactly the row that
// finishing at the last change of the counters writes, and nothing on disk until then.
TEST_F(SessionLogCounters, RowAtLastChangeIsTheRowFinishingAtThatMomentWrites) {
  SessionLogger kept = make_logger();
  EXPECT_EQ(kept.row_at_last_change("stopped"), std::nullopt) << "idle: no session to keep";

  clock.set(at(2025y / 3 / 14, 9h), 1000ms);
  kept.start("ko");
  // Time passes here without a change to any counter. The row must not follow the clock: its end
  // stays at the start, 9:00:00, with a duration of 0.
  clock.set(at(2025y / 3 / 14, 9h + 40s), 41000ms);
  EXPECT_EQ(kept.row_at_last_change("stopped"),
            GAME_KEY + ",stopped,2025-03-14T09:00:00,2025-03-14T09:00:00,0,ko,0,0,0,0,0,0\r\n")
      << "no counter changed yet: the session ends where it began";

  // Changes at 9:01:05 (an answer: two counters) and then nothing for 20 minutes; the
  // steady clock runs 2 s behind the wall clock, so the duration comes from it.
  clock.set(at(2025y / 3 / 14, 9h + 1min + 5s), 63000ms);
  kept.increment("wrong_actions");
  kept.set_metric("score", 0);
  // This is the last change. The steady clock has gone from 1.0 s to 63.5 s, which is 62.5 s and
  // is written as 62; the wall clock, at 9:01:05.5, has moved 65.5 s and is written as 9:01:05.
  clock.set(at(2025y / 3 / 14, 9h + 1min + 5s + 500ms), 63500ms);
  kept.increment("correct_actions");
  kept.set_metric("score", 1);
  // The clock is far ahead when the row is asked for. An end time of 9:21:00 in the row would mean
  // that it was read now instead of being remembered from the last change.
  clock.set(at(2025y / 3 / 14, 9h + 21min), 1261000ms);
  const std::optional<std::string> row = kept.row_at_last_change("stopped");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(*row,
            GAME_KEY + ",stopped,2025-03-14T09:00:00,2025-03-14T09:01:05,62,ko,0,1,1,0,0,1\r\n");
  EXPECT_FALSE(fs::exists(kept.log_file())) << "keeping a row writes nothing";
  EXPECT_TRUE(kept.active) << "nor does it end the session";

  // The same session finished at the moment of its last change writes the same bytes.
  SessionLogger finished = SessionLogger(GAME_KEY, scratch.path() / "other", clock.clocks());
  clock.set(at(2025y / 3 / 14, 9h), 1000ms);
  finished.start("ko");
  // The counters are all changed at one moment here, unlike above. The rows still agree, because
  // the row depends on the final values and the time of the last change, not on the steps between.
  clock.set(at(2025y / 3 / 14, 9h + 1min + 5s + 500ms), 63500ms);
  finished.increment("correct_actions");
  finished.increment("wrong_actions");
  finished.set_metric("score", 1);
  ASSERT_TRUE(finished.finish("stopped").ok);
  EXPECT_EQ(read_bytes(finished.log_file()), HEADER + *row);

  ASSERT_TRUE(kept.finish("stopped").ok);
  EXPECT_EQ(kept.row_at_last_change("stopped"), std::nullopt) << "finished: nothing to keep";
}

TEST_F(SessionLogCounters, ChangesWhileIdleDoNotMoveTheLastChange) {
  SessionLogger logger = make_logger();
  clock.set(at(2025y / 3 / 14, 9h), 0ms);
  logger.increment("correct_actions");  // idle: ignored
  clock.set(at(2025y / 3 / 14, 9h + 10s), 10000ms);
  logger.start("ko");
  clock.set(at(2025y / 3 / 14, 9h + 30s), 30000ms);
  logger.increment("correct_actions");
  ASSERT_TRUE(logger.finish("completed").ok);
  clock.set(at(2025y / 3 / 14, 9h + 50s), 50000ms);
  // Neither this idle change nor the one made at 9:00:30 in the finished session may reach the new
  // one. Had the older time been carried over, the row would end at 9:00:30, before its own start
  // at 9:00:50.
  logger.set_metric("score", 3);  // idle again: ignored
  logger.start("ko");
  EXPECT_EQ(logger.row_at_last_change("completed"),
            GAME_KEY + ",completed,2025-03-14T09:00:50,2025-03-14T09:00:50,0,ko,0,0,0,0,0,0\r\n")
      << "a new session starts with no change of its own";
}

TEST_F(SessionLogClock, TimestampsComeFromTheWallClockAndTheDurationFromTheSteadyOne) {
  struct Case {
    const char* what;
    LocalTime wall_start;
    std::chrono::milliseconds steady_start;
    LocalTime wall_end;
    std::chrono::milliseconds steady_end;
    std::string started, ended, duration;
  };
  // The duration need not equal the difference of the two timestamps. In the first case they are 2
  // s apart while 2100 - 900 = 1200 ms gives 1. With the clock set back, the end reads earlier
  // than the start, yet the steady clock gives 11.7 s, written as 11. With it set forward, the
  // timestamps lie 3615 s apart and the duration is 15.
  const Case cases[] = {
      {"fractions truncated", at(2025y / 3 / 14, 10h + 900ms), 900ms,
       at(2025y / 3 / 14, 10h + 2s + 100ms), 2100ms, "2025-03-14T10:00:00", "2025-03-14T10:00:02",
       "1"},
      {"under a second", at(2025y / 3 / 14, 10h), 0ms, at(2025y / 3 / 14, 10h + 999ms), 999ms,
       "2025-03-14T10:00:00", "2025-03-14T10:00:00", "0"},
      {"wall clock set back an hour", at(2025y / 10 / 26, 2h + 59min + 58s + 500ms), 100000ms,
       at(2025y / 10 / 26, 2h + 0min + 10s + 200ms), 100000ms + 11700ms, "2025-10-26T02:59:58",
       "2025-10-26T02:00:10", "11"},
      {"wall clock set forward an hour", at(2025y / 3 / 30, 1h + 59min + 50s), 0ms,
       at(2025y / 3 / 30, 3h + 0min + 5s), 15000ms, "2025-03-30T01:59:50", "2025-03-30T03:00:05",
       "15"},
      {"across midnight", at(2025y / 12 / 31, 23h + 59min + 59s), 0ms,
       at(2026y / 1 / 1, 0h + 0min + 1s), 2000ms, "2025-12-31T23:59:59", "2026-01-01T00:00:01",
       "2"},
  };
  for (const Case& c : cases) {
    // The offset of c within the array is its index, giving the keys clock_0, clock_1 and so on.
    // This works because the loop binds by reference. Separate files keep each case's row at
    // rows[1].
    SessionLogger logger = make_logger(std::string("clock_") + std::to_string(&c - cases));
    ASSERT_TRUE(
        run_session(logger, "stopped", c.wall_start, c.steady_start, c.wall_end, c.steady_end).ok);
    const Rows rows = read_csv(logger.log_file());
    ASSERT_EQ(rows.size(), 2u) << c.what;
    EXPECT_EQ(rows[1][2], c.started) << c.what;
    EXPECT_EQ(rows[1][3], c.ended) << c.what;
    EXPECT_EQ(rows[1][4], c.duration) << c.what;
  }
}

TEST_F(SessionLogClock, DurationCountsTheTimeTheComputerSlept) {
  // The steady clock here is the one that counts through sleep: it moves on by the whole
  // time the lid was closed, as the wall clock does.
  struct Case {
    const char* what;
    LocalTime wall_start;
    std::chrono::milliseconds steady_start;
    LocalTime wall_end;
    std::chrono::milliseconds steady_end;
    std::string duration;
  };
  // The steady readings include the sleep: 2 h 5 min is 7500 s, and 9 h 20 s is 32420 s. In the
  // last case the wall clock ends 40 minutes before it started, while 1 h 20 min really passed, so
  // 4800 is expected.
  const Case cases[] = {
      {"two hours asleep in a five-minute session", at(2025y / 3 / 14, 10h), 1000s,
       at(2025y / 3 / 14, 12h + 5min), 1000s + 2h + 5min, "7500"},
      {"asleep overnight", at(2025y / 3 / 14, 22h + 30min), 50s,
       at(2025y / 3 / 15, 7h + 30min + 20s), 50s + 9h + 20s, "32420"},
      {"asleep while the clock is set back an hour", at(2025y / 10 / 26, 2h + 50min), 0s,
       at(2025y / 10 / 26, 2h + 10min), 1h + 20min, "4800"},
  };
  for (const Case& c : cases) {
    SessionLogger logger = make_logger(std::string("asleep_") + std::to_string(&c - cases));
    ASSERT_TRUE(
        run_session(logger, "stopped", c.wall_start, c.steady_start, c.wall_end, c.steady_end).ok);
    const Rows rows = read_csv(logger.log_file());
    ASSERT_EQ(rows.size(), 2u) << c.what;
    EXPECT_EQ(rows[1][4], c.duration) << c.what;
  }
}

TEST_F(SessionLogClock, DefaultDurationClockCountsThroughSleep) {
  const SessionClocks defaults;
  using Reading = ElapsedClock::time_point (*)() noexcept;
  // target() gives a pointer only if the stored callable has exactly this type, and null
  // otherwise. The default must therefore hold the plain function itself; a lambda calling
  // ElapsedClock::now would fail the next check although it reads the same clock. The noexcept in
  // the alias matters too, as it is part of the function's type.
  const Reading* reading = defaults.steady_now.target<Reading>();
  ASSERT_NE(reading, nullptr);
  EXPECT_EQ(*reading, &ElapsedClock::now);
}

TEST_F(SessionLogClock, RealClocksGiveTheCurrentLocalTime) {
  SessionLogger logger("real_clock", dir());
  // The system time is read before start and after finish, so the logged times must fall between
  // the two readings.
  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(logger.start().ok);
  ASSERT_TRUE(logger.finish("stopped").ok);
  const std::time_t after = std::time(nullptr);

  auto local_text = [](std::time_t t) {
    // localtime() returns a pointer to storage that later calls may overwrite, so the result is
    // copied at once.
    const std::tm parts = *std::localtime(&t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return std::string(text);
  };
  const Rows rows = read_csv(logger.log_file());
  ASSERT_EQ(rows.size(), 2u);
  // Comparing as text works because the format has a fixed width and runs from year down to
  // second, so alphabetical order is time order. Equality is allowed, as the whole test may fit
  // within one second.
  EXPECT_GE(rows[1][2], local_text(before));
  EXPECT_LE(rows[1][3], local_text(after));
  EXPECT_LE(rows[1][2], rows[1][3]);
}

}  // namespace

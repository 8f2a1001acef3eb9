// The play history put together from both logs: sessions joined on their start time and
// counted by kind (right answers, median times, wrong answers naming the real place), rows of
// older versions and of a session still running, sessions begun within one second, the last
// sessions, and files that are missing or are no files.
#include <gtest/gtest.h>

#include "record/trial_log.h"
#include "tests/record_fixture.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t FEELING = 0, INTENT = 1, FALSE_BELIEF = 2;

}  // namespace

TEST(PlayHistory, SessionsJoinTheirTrialRowsAndCountByKind) {
  test_support::ScratchDir dir;
  const PlayHistory history = record_fixture::history(record_fixture::write(dir.path()));
  EXPECT_TRUE(history.problem.empty()) << history.problem;
  EXPECT_EQ(history.skipped_session_rows, 1u);
  EXPECT_EQ(history.skipped_trial_rows, 2u) << "the unknown kind and the torn line";
  ASSERT_EQ(history.kinds.size(), 3u);
  EXPECT_EQ(history.kinds[FALSE_BELIEF].label, "틀린 믿음");
  EXPECT_TRUE(history.kinds[FALSE_BELIEF].has_reality_option);
  EXPECT_FALSE(history.kinds[FEELING].has_reality_option);
  ASSERT_EQ(history.sessions.size(), 4u);

  const PlayedSession& old = history.sessions[0];
  EXPECT_EQ(old.started_at, "2025-03-10T10:00:00");
  EXPECT_TRUE(old.has_session_row);
  EXPECT_EQ(old.right, 5);
  EXPECT_EQ(old.answered, 7);
  EXPECT_EQ(old.duration_seconds, 420);
  for (const KindTally& tally : old.kinds) EXPECT_EQ(tally.answered, 0) << "no trial rows then";
  EXPECT_FALSE(old.kinds_known) << "its seven answers were of kinds nobody wrote down";

  const PlayedSession& first = history.sessions[1];
  EXPECT_EQ(first.right, 3);
  EXPECT_EQ(first.answered, 4);
  EXPECT_EQ(first.levels_cleared, 1) << "all four questions of level 1 answered";
  EXPECT_EQ(first.kinds[FEELING].answered, 4);
  EXPECT_EQ(first.kinds[FEELING].right, 3);
  EXPECT_EQ(first.kinds[FEELING].median_response_ms, 2500.0);
  EXPECT_EQ(first.kinds[INTENT].answered, 0);
  EXPECT_EQ(first.kinds[INTENT].median_response_ms, std::nullopt);

  const PlayedSession& completed = history.sessions[2];
  EXPECT_EQ(completed.status, "completed");
  EXPECT_EQ(completed.levels_cleared, 0) << "no level with all four answers, and the row says 0";
  EXPECT_EQ(completed.right, 2) << "the session row's count";
  EXPECT_EQ(completed.answered, 5);
  EXPECT_EQ(completed.kinds[INTENT].answered, 2);
  EXPECT_EQ(completed.kinds[INTENT].right, 1);
  EXPECT_EQ(completed.kinds[INTENT].median_response_ms, 700.0);
  const KindTally& belief = completed.kinds[FALSE_BELIEF];
  EXPECT_EQ(belief.answered, 3);
  EXPECT_EQ(belief.right, 1);
  EXPECT_EQ(belief.reality_errors, 1) << "only the answer naming this story's real place";
  EXPECT_EQ(belief.median_response_ms, 500.0) << "the row without a time is left out";

  const PlayedSession& running = history.sessions[3];
  EXPECT_FALSE(running.has_session_row);
  EXPECT_EQ(running.status, "");
  EXPECT_EQ(running.duration_seconds, std::nullopt);
  EXPECT_EQ(running.right, 2);
  EXPECT_EQ(running.answered, 2);
  EXPECT_TRUE(running.kinds_known);

  EXPECT_EQ(history.total_seconds(), 420 + 300 + 1200);
  const std::vector<const PlayedSession*> recent = history.recent_answered(2);
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0], &completed);
  EXPECT_EQ(recent[1], &running);
  const KindTally feeling = sum_tallies(history.recent_answered(10), FEELING);
  EXPECT_EQ(feeling.answered, 6);
  EXPECT_EQ(feeling.right, 5);
  EXPECT_EQ(feeling.median_response_ms, std::nullopt) << "a sum has no median";
}

// Sessions begun within one second share their start time; every session opens with
// question 1 of level 1, and one left before any answer has no trial rows.
TEST(PlayHistory, SessionsBegunWithinOneSecondStayApart) {
  test_support::ScratchDir dir;
  const std::string t = "2025-04-01T10:00:00";
  const std::string sessions =
      record_fixture::SESSION_HEADER + "orbela_75_theory_of_mind,stopped," + t +
      ",2025-04-01T10:00:00,0,ko,0,0,0,0,0,0\r\n" + "orbela_75_theory_of_mind,stopped," + t +
      ",2025-04-01T10:00:01,1,ko,0,1,1,0,0,1\r\n" + "orbela_75_theory_of_mind,stopped," + t +
      ",2025-04-01T10:00:02,1,ko,0,0,1,0,0,0\r\n";
  const std::string trials =
      record_fixture::TRIAL_HEADER + t + ",1,1,feeling,1,a,a,1,100,mouse\r\n" + t +
      ",1,2,feeling,2,b,c,0,200,mouse\r\n" + t + ",1,1,feeling,3,d,e,0,300,keyboard\r\n";
  const PlayHistory history =
      record_fixture::history(record_fixture::write(dir.path(), sessions, trials));
  ASSERT_EQ(history.sessions.size(), 3u);
  EXPECT_EQ(history.sessions[0].answered, 0);
  EXPECT_EQ(history.sessions[0].kinds[FEELING].answered, 0);
  EXPECT_EQ(history.sessions[1].kinds[FEELING].answered, 2);
  EXPECT_EQ(history.sessions[1].kinds[FEELING].median_response_ms, 150.0);
  EXPECT_EQ(history.sessions[2].kinds[FEELING].answered, 1);
  EXPECT_EQ(history.sessions[2].kinds[FEELING].right, 0);
}

TEST(PlayHistory, MedianOfTheMiddleOneOrTwo) {
  struct Case {
    std::vector<long long> values;
    std::optional<double> median;
  };
  const Case cases[] = {{{}, std::nullopt},
                        {{5}, 5.0},
                        {{1, 3}, 2.0},
                        {{4, 1, 3}, 3.0},
                        {{10, 1, 2, 9}, 5.5},
                        {{7, 7, 7, 7}, 7.0},
                        {{0, 1000000000000}, 500000000000.0}};
  for (Case c : cases) {
    EXPECT_EQ(median_of(c.values), c.median);
  }
}

TEST(PlayHistory, MissingFilesGiveNoSessionsAndFilesInTheWayAreSaid) {
  test_support::ScratchDir dir;
  const RecordContent content = game_record_content();
  const PlayHistory none = read_play_history(dir.path() / "a.csv", dir.path() / "b.csv", content);
  EXPECT_TRUE(none.sessions.empty());
  EXPECT_TRUE(none.problem.empty());
  EXPECT_TRUE(none.recent_answered(10).empty());

  fs::create_directory(dir.path() / "b.csv");
  // Binary, so the rows keep their CR LF as written on every system.
  std::ofstream(dir.path() / "a.csv", std::ios::binary) << record_fixture::SESSION_ROWS;
  const PlayHistory half = read_play_history(dir.path() / "a.csv", dir.path() / "b.csv", content);
  EXPECT_EQ(half.sessions.size(), 3u) << "the session rows still count";
  EXPECT_NE(half.problem.find("b.csv"), std::string::npos);
}

// Two copies of the game started in the same second write their rows in turn into one trial
// log; each session's id keeps its rows together, and each group joins the session row that
// counted as many answers, whichever copy ended first.
TEST(PlayHistory, SessionsRunSideBySideKeepTheirOwnRows) {
  test_support::ScratchDir dir;
  const std::string t = "2025-04-01T10:00:00";
  const std::string a = "00000000000000aa", b = "00000000000000bb";
  // B ends first with 1 of 3 right; A ends later with 4 of 5 right.
  const std::string sessions =
      record_fixture::SESSION_HEADER + "orbela_75_theory_of_mind,stopped," + t +
      ",2025-04-01T10:01:00,60,ko,0,1,2,0,0,1\r\n" + "orbela_75_theory_of_mind,stopped," + t +
      ",2025-04-01T10:02:00,120,ko,1,4,1,0,0,4\r\n";
  struct Answer {
    const std::string* id;
    int level, question;
    bool right;
  };
  const Answer order[] = {{&a, 1, 1, true},  {&b, 1, 1, false}, {&a, 1, 2, true}, {&b, 1, 2, true},
                          {&a, 1, 3, false}, {&b, 1, 3, false}, {&a, 1, 4, true}, {&a, 2, 1, true}};
  std::string trials = std::string(TRIAL_LOG_COLUMNS[0]);
  for (std::size_t i = 1; i < TRIAL_LOG_COLUMNS.size(); ++i) {
    trials += ',';
    trials += TRIAL_LOG_COLUMNS[i];
  }
  trials += "\r\n";
  for (const Answer& answer : order) {
    trials += t + "," + std::to_string(answer.level) + "," + std::to_string(answer.question) +
              ",feeling,1,x," + (answer.right ? "x" : "y") + "," + (answer.right ? "1" : "0") +
              ",100,mouse," + *answer.id + ",4\r\n";
  }
  const PlayHistory history =
      record_fixture::history(record_fixture::write(dir.path(), sessions, trials));
  EXPECT_EQ(history.skipped_trial_rows, 0u);
  ASSERT_EQ(history.sessions.size(), 2u) << "no session made of stray rows";
  const KindTally& first_row = history.sessions[0].kinds[FEELING];
  EXPECT_EQ(first_row.answered, 3);
  EXPECT_EQ(first_row.right, 1);
  const KindTally& second_row = history.sessions[1].kinds[FEELING];
  EXPECT_EQ(second_row.answered, 5);
  EXPECT_EQ(second_row.right, 4);
  EXPECT_EQ(history.sessions[1].levels_cleared, 1);
}

namespace {

// `answers` trial rows of one session begun at `start`, four to a level, as the game writes
// them; every other answer right.
std::string trial_rows_of(const std::string& start, int answers) {
  std::string rows;
  for (int a = 0; a < answers; ++a) {
    rows += start + "," + std::to_string(a / 4 + 1) + "," + std::to_string(a % 4 + 1) +
            ",feeling,1,a," + (a % 2 == 0 ? "a,1" : "b,0") + ",100,mouse\r\n";
  }
  return rows;
}

std::string session_row(const std::string& status, const std::string& start, int levels,
                        int right, int wrong) {
  return "orbela_75_theory_of_mind," + status + "," + start + "," + start + ",60,ko," +
         std::to_string(levels) + "," + std::to_string(right) + "," + std::to_string(wrong) +
         ",0,0," + std::to_string(right) + "\r\n";
}

}  // namespace

// A level is finished once its four questions are answered, whether or not the player went
// on to the next one; a row of an older version, which wrote 0, is corrected by the trial
// rows, and the row of this version says the same.
TEST(PlayHistory, LevelsFinishedAreThoseWithAllTheirAnswers) {
  struct Case {
    int answers;
    int finished;
  };
  const Case cases[] = {{3, 0}, {4, 1}, {8, 2}, {12, 3}, {68, 17}, {80, 20}};
  for (const int row_levels : {0, -1}) {
    for (const Case c : cases) {
      SCOPED_TRACE("answers " + std::to_string(c.answers) + ", row says " +
                   std::to_string(row_levels));
      test_support::ScratchDir dir;
      const std::string start = "2025-06-01T10:00:00";
      const int right = (c.answers + 1) / 2;
      const int levels = row_levels < 0 ? c.finished : row_levels;
      const PlayHistory history = record_fixture::history(record_fixture::write(
          dir.path(),
          record_fixture::SESSION_HEADER +
              session_row(c.answers == 80 ? "completed" : "stopped", start, levels, right,
                          c.answers - right),
          record_fixture::TRIAL_HEADER + trial_rows_of(start, c.answers)));
      ASSERT_EQ(history.sessions.size(), 1u);
      EXPECT_EQ(history.sessions[0].levels_cleared, c.finished);
      EXPECT_EQ(history.sessions[0].answered, c.answers);
    }
  }
}

// After the clock was set back a later session has an earlier start time: sessions stay in
// the order their rows were written, and one known from trial rows alone stands where its
// first trial row does.
TEST(PlayHistory, SessionsKeepTheOrderTheirRowsWereWritten) {
  test_support::ScratchDir dir;
  const std::string first = "2025-06-10T10:00:00";
  const std::string lost_row = "2025-06-12T09:00:00";   // its session row was lost
  const std::string set_back = "2025-06-01T08:00:00";  // played after the clock went back
  const std::string old = "2025-05-01T08:00:00";       // a row from before the trial log
  const std::string running = "2025-06-05T08:00:00";   // still running, no row yet
  const PlayHistory history = record_fixture::history(record_fixture::write(
      dir.path(),
      record_fixture::SESSION_HEADER + session_row("stopped", old, 0, 1, 1) +
          session_row("stopped", first, 1, 2, 2) + session_row("stopped", set_back, 0, 1, 1),
      record_fixture::TRIAL_HEADER + trial_rows_of(first, 4) + trial_rows_of(lost_row, 3) +
          trial_rows_of(set_back, 2) + trial_rows_of(running, 1)));
  std::vector<std::string> order;
  for (const PlayedSession& session : history.sessions) order.push_back(session.started_at);
  EXPECT_EQ(order, (std::vector<std::string>{old, first, lost_row, set_back, running}));
  ASSERT_EQ(history.recent_answered(1).size(), 1u);
  EXPECT_EQ(history.recent_answered(1)[0]->started_at, running);
  EXPECT_FALSE(history.sessions[0].kinds_known);
  EXPECT_TRUE(history.sessions[2].kinds_known);
  EXPECT_FALSE(history.sessions[2].has_session_row);
}

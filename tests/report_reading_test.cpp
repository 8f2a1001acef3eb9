// The caregiver's report as a reader takes it: how many questions stand behind every bar,
// breaks in play and months without play, each kind of question explained once, games
// counted by their answers, a log that is there but cannot be read, and headings that stay
// with their tables in print.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "content/language.h"
#include "record/progress_report.h"
#include "tests/record_fixture.h"
#include "tests/test_support.h"
#include "tests/test_system.h"

namespace fs = std::filesystem;

namespace {

using test_support::between;
using test_support::count_of;

const ReportContext CONTEXT{"누벨로", "2025-05-01T09:30:05"};

std::string report_of(const PlayHistory& history) {
  const LanguageManager texts;
  return progress_report_html(history, texts, CONTEXT);
}


// A session row and `answers` feeling rows of the session begun at `start`, all right.
struct Played {
  std::string sessions, trials;
  void add(const std::string& start, int answers, long long seconds = 60) {
    sessions += "orbela_75_theory_of_mind,stopped," + start + "," + start + "," +
                std::to_string(seconds) + ",ko," + std::to_string(answers / 4) + "," +
                std::to_string(answers) + ",0,0,0," + std::to_string(answers) + "\r\n";
    for (int a = 0; a < answers; ++a) {
      trials += start + "," + std::to_string(a / 4 + 1) + "," + std::to_string(a % 4 + 1) +
                ",feeling,1,a,a,1,1000,mouse\r\n";
    }
  }
  PlayHistory read(const fs::path& dir) const {
    return record_fixture::history(record_fixture::write(
        dir, record_fixture::SESSION_HEADER + sessions, record_fixture::TRIAL_HEADER + trials));
  }
};

}  // namespace

// One question of one right draws as tall a bar as forty of forty: the number of questions
// stands under every bar as text, not only in a tooltip that does not print.
TEST(ReportReading, EveryBarSaysHowManyQuestionsStandBehindIt) {
  test_support::ScratchDir dir;
  Played played;
  played.add("2025-04-01T10:00:00", 1);
  played.add("2025-04-02T10:00:00", 40);
  const std::string html = report_of(played.read(dir.path()));
  const std::string feeling = between(html, "<figcaption>마음 읽기</figcaption>", "</svg>");
  EXPECT_EQ(count_of(feeling, "<rect class=\"bar\""), 2u);
  EXPECT_EQ(count_of(feeling, "height=\"120\""), 2u) << "both all right";
  EXPECT_EQ(count_of(feeling, "text-anchor=\"middle\">1</text>"), 1u) << feeling;
  EXPECT_EQ(count_of(feeling, "text-anchor=\"middle\">40</text>"), 1u) << feeling;
  EXPECT_NE(feeling.find(">문제 수</text>"), std::string::npos);
  const std::string intent = between(html, "<figcaption>속뜻 알기</figcaption>", "</svg>");
  EXPECT_EQ(count_of(intent, "class=\"count\""), 1u) << "the axis label only: nothing asked";
}

// Play that paused for a week or more shows: a row and a dashed line between the sessions,
// the count in the summary, and months without play in the months' table. Sessions left
// before the first answer are no games.
TEST(ReportReading, BreaksInPlayAndMonthsWithoutPlayShow) {
  test_support::ScratchDir dir;
  Played played;
  played.add("2025-01-05T10:00:00", 4);
  played.add("2025-01-10T10:00:00", 4);  // 4 days without play: no break
  played.add("2025-01-20T10:00:00", 4);  // 9 days without play
  played.add("2025-01-21T10:00:00", 0);  // left before the first answer
  played.add("2025-04-02T10:00:00", 4);  // 71 days without play, February and March empty
  played.add("2025-04-10T10:00:00", 4);  // 7 days without play: the least break
  const std::string html = report_of(played.read(dir.path()));
  EXPECT_NE(html.find("<dt>게임 횟수</dt><dd>5번</dd>"), std::string::npos);
  EXPECT_NE(html.find("<dt>7일 이상 쉰 때</dt><dd>3번 (가장 길게 71일)</dd>"), std::string::npos);
  const std::string table = between(html, "<h2>게임별 기록</h2>", "</table>");
  EXPECT_EQ(count_of(table, "<tr><td>"), 5u);
  for (const char* days : {"9일 동안 쉼", "71일 동안 쉼", "7일 동안 쉼"})
    EXPECT_EQ(count_of(table, std::string("colspan=\"6\">") + days + "</td>"), 1u) << days;
  EXPECT_EQ(count_of(table, "동안 쉼"), 3u);
  const std::string feeling = between(html, "<figcaption>마음 읽기</figcaption>", "</svg>");
  EXPECT_EQ(count_of(feeling, "<line class=\"break\""), 3u);
  const std::string months = between(html, "<h2>달마다 모아 보기</h2>", "</table>");
  EXPECT_NE(months.find("<td>2025년 1월</td><td class=\"num\">3</td>"), std::string::npos);
  EXPECT_NE(months.find("<td>2025년 2월 ~ 2025년 3월</td><td class=\"num\">0</td>"
                        "<td class=\"break\" colspan=\"3\">게임 없음</td>"),
            std::string::npos)
      << months;
  EXPECT_NE(months.find("<td>2025년 4월</td><td class=\"num\">2</td>"), std::string::npos);
}

// Each kind is explained once, in the words the game gives, so that "틀린 믿음" does not
// read as the player's own mistaken beliefs.
TEST(ReportReading, EachKindIsExplainedOnce) {
  test_support::ScratchDir dir;
  Played played;
  played.add("2025-04-01T10:00:00", 4);
  const PlayHistory history = played.read(dir.path());
  const std::string html = report_of(history);
  ASSERT_EQ(history.kinds.size(), 3u);
  for (const RecordKind& kind : history.kinds) {
    ASSERT_FALSE(kind.explanation.empty()) << kind.key;
    EXPECT_EQ(count_of(html, kind.explanation), 1u) << kind.key;
    EXPECT_NE(html.find("<dt>" + kind.label + "</dt><dd>" + kind.explanation + "</dd>"),
              std::string::npos);
  }
  EXPECT_NE(history.kinds[2].explanation.find("이야기 속 사람"), std::string::npos);
  EXPECT_NE(history.kinds[2].explanation.find("찾을지"), std::string::npos);
}

// A log that is there but cannot be read (a folder, a pipe or a device in its place) is not
// "no record yet": the report says which file could not be read, and shows what it could.
TEST(ReportReading, ALogThatCannotBeReadIsSaidWithItsPlace) {
  for (const char* thing : {"folder", "fifo", "device"}) {
    // The session log in the way, or the trial log.
    for (const bool session_log : {true, false}) {
      SCOPED_TRACE(std::string(thing) + (session_log ? " as session log" : " as trial log"));
      test_support::ScratchDir dir;
      Played played;
      played.add("2025-04-01T10:00:00", 4);
      const record_fixture::Files files =
          record_fixture::write(dir.path(), record_fixture::SESSION_HEADER + played.sessions,
                                record_fixture::TRIAL_HEADER + played.trials);
      const fs::path blocked = session_log ? files.sessions : files.trials;
      fs::remove(blocked);
      if (std::string(thing) == "folder") {
        fs::create_directory(blocked);
      } else if (std::string(thing) == "fifo") {
        if (!test_system::make_fifo(blocked)) continue;
      } else {
        const std::optional<fs::path> device = test_system::full_device();
        if (!device) continue;
        fs::create_symlink(*device, blocked);
      }
      const PlayHistory history = record_fixture::history(files);
      ASSERT_FALSE(history.problem.empty());
      const std::string html = report_of(history);
      EXPECT_NE(html.find("기록 파일을 읽지 못했습니다: " + html_escape(blocked.string())),
                std::string::npos)
          << html.substr(0, 3000);
      EXPECT_EQ(html.find("아직 기록이 없습니다"), std::string::npos);
      // What the other file holds still shows: the session, from its row or its trial rows.
      const std::string table = between(html, "<h2>게임별 기록</h2>", "</table>");
      EXPECT_EQ(count_of(table, "<tr><td>"), 1u);
      EXPECT_EQ(count_of(table, session_log ? "기록 없음" : "중간에 멈춤"), 1u);
    }
  }
}

// Rows that could not be trusted are counted at the top of the report, where a reader sees
// them before the numbers they are missing from.
TEST(ReportReading, SkippedRowsAreCountedBeforeTheNumbers) {
  test_support::ScratchDir dir;
  const std::string html = report_of(record_fixture::history(record_fixture::write(dir.path())));
  const std::size_t skipped = html.find("읽지 못해 빼고 센 줄: 게임 기록 1줄, 답 기록 2줄.");
  ASSERT_NE(skipped, std::string::npos);
  EXPECT_LT(skipped, html.find("<h2>"));
}

// In print a heading and its notes never stand alone at a page's foot: each heading opens a
// block kept with what follows it, or a short section kept whole.
TEST(ReportReading, HeadingsStayWithWhatFollowsInPrint) {
  test_support::ScratchDir dir;
  const std::string html = report_of(record_fixture::history(record_fixture::write(dir.path())));
  std::size_t headings = 0;
  for (std::size_t at = html.find("<h2>"); at != std::string::npos;
       at = html.find("<h2>", at + 1)) {
    headings += 1;
    const std::string before = html.substr(at >= 40 ? at - 40 : 0, at >= 40 ? 40 : at);
    EXPECT_TRUE(before.ends_with("<div class=\"lead\">") ||
                before.ends_with("<section class=\"keep\">\n"))
        << before;
  }
  EXPECT_EQ(headings, 7u);
  const std::string print = between(std::string(REPORT_CSS), "@media print {", "\n}");
  EXPECT_NE(print.find(".lead, caption { break-after: avoid; }"), std::string::npos) << print;
  EXPECT_NE(print.find(".lead, .keep, figure, tr { break-inside: avoid; }"), std::string::npos);
}

// With nothing readable at all the report says the record could not be read, not that there
// is none yet.
TEST(ReportReading, NothingReadableIsNotNoRecord) {
  test_support::ScratchDir dir;
  fs::create_directory(dir.path() / "sessions.csv");
  const PlayHistory history = read_play_history(dir.path() / "sessions.csv",
                                                dir.path() / "trials.csv", game_record_content());
  const std::string html = report_of(history);
  EXPECT_NE(html.find("<p class=\"empty\">기록 파일을 읽지 못해 보여 드릴 기록이 없습니다.</p>"),
            std::string::npos);
  EXPECT_EQ(html.find("아직 기록이 없습니다"), std::string::npos);
}

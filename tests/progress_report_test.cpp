// The caregiver's report built from a small record of both logs: its numbers (period,
// sessions, time, each session, accuracy and median times by kind, the real-place answers,
// the months), its escaping of whatever the files hold, and its being one self-contained page
// (well formed for an HTML parser, one style block whose text the build can hash, no script,
// no outside resource).
#include "record/progress_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "content/language.h"
#include "tests/test_system.h"
#include "tests/record_fixture.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

using test_support::between;
using test_support::count_of;

const ReportContext CONTEXT{"누벨로", "2025-03-16T09:30:05"};

std::string report_from(const fs::path& dir,
                        const std::string& sessions = record_fixture::SESSION_ROWS,
                        const std::string& trials = record_fixture::TRIAL_ROWS) {
  const LanguageManager texts;
  return progress_report_html(record_fixture::history(record_fixture::write(dir, sessions, trials)),
                              texts, CONTEXT);
}


// Runs Python on `script` with `file` as its argument; gives its output, or fails the test.
std::string run_python(const fs::path& dir, const std::string& script, const fs::path& file) {
  const fs::path program = dir / "check.py";
  std::ofstream(program) << script;
  const std::string command = test_system::python_command() + " " +
                              test_system::quoted_tool_path(program) + " " +
                              test_system::quoted_tool_path(file) + " 2>&1";
  const std::optional<test_system::CommandResult> result = test_system::run_command(command);
  EXPECT_TRUE(result.has_value());
  if (!result) return {};
  EXPECT_EQ(result->status, 0) << result->output;
  return result->output;
}

}  // namespace

TEST(ProgressReport, NumbersFromBothLogs) {
  test_support::ScratchDir dir;
  const std::string html = report_from(dir.path());
  // The summary.
  EXPECT_NE(html.find("<h1>누벨로 기록 보고서</h1>"), std::string::npos);
  EXPECT_NE(html.find("만든 날짜: 2025. 3. 16. 09:30"), std::string::npos);
  EXPECT_NE(html.find("<dt>기간</dt><dd>2025. 3. 10. ~ 2025. 3. 16.</dd>"), std::string::npos);
  EXPECT_NE(html.find("<dt>게임 횟수</dt><dd>4번</dd>"), std::string::npos);
  EXPECT_NE(html.find("<dt>게임 시간 합계</dt><dd>32분 0초</dd>"),
            std::string::npos);  // 420+300+1200 s
  EXPECT_NE(html.find("아직 끝나지 않은 게임 1번은 걸린 시간을 알 수 없어 합계에 들어 있지 않습니다."),
            std::string::npos) << "the running session's time is unknown, and the page says so";
  // Over all sessions: feeling 5 of 6, intent 1 of 2, false belief 1 of 3.
  EXPECT_NE(html.find("<th scope=\"row\">마음 읽기</th><td class=\"num\">5/6 (83%)</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">속뜻 알기</th><td class=\"num\">1/2 (50%)</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">틀린 믿음</th><td class=\"num\">1/3 (33%)</td>"),
            std::string::npos);

  // The table of sessions: date, start, time played, levels cleared, score, how it ended.
  const std::string sessions = between(html, "<h2>게임별 기록</h2>", "</table>");
  // A session known from its row alone answered in order: 7 answers finished level 1.
  EXPECT_NE(
      sessions.find("<td>2025. 3. 10.</td><td>10:00</td><td class=\"num\">7분 0초</td>"
                    "<td class=\"num\">1</td><td class=\"num\">5 / 7</td><td>중간에 멈춤</td>"),
      std::string::npos);
  EXPECT_NE(sessions.find("<td>2025. 3. 15.</td><td>09:00</td><td class=\"num\">20분 0초</td>"
                          "<td class=\"num\">0</td><td class=\"num\">2 / 5</td><td>끝까지</td>"),
            std::string::npos);
  EXPECT_NE(sessions.find("<td>2025. 3. 16.</td><td>08:00</td><td class=\"num\">모름</td>"
                          "<td class=\"num\">0</td><td class=\"num\">2 / 2</td><td>기록 없음</td>"),
            std::string::npos);
  EXPECT_EQ(count_of(sessions, "<tr>"), 5u) << "a header row and four sessions";

  // Accuracy by kind: a chart per kind (a bar for each session that asked it) and numbers.
  const std::string accuracy = between(html, "<h2>종류별 맞힌 비율</h2>", "</section>");
  EXPECT_EQ(count_of(accuracy, "<svg"), 3u);
  EXPECT_EQ(count_of(accuracy, "<rect class=\"bar\""), 2u + 1u + 1u);
  EXPECT_NE(accuracy.find("<td>2025. 3. 14. 10:00</td><td class=\"num\">3/4 (75%)</td>"
                          "<td class=\"num\">안 나옴</td><td class=\"num\">안 나옴</td>"),
            std::string::npos);
  EXPECT_NE(accuracy.find("<td>2025. 3. 15. 09:00</td><td class=\"num\">안 나옴</td>"
                          "<td class=\"num\">1/2 (50%)</td><td class=\"num\">1/3 (33%)</td>"),
            std::string::npos);
  // The session known only from its row: its kinds are unknown, not "not asked".
  EXPECT_NE(accuracy.find("<td>2025. 3. 10. 10:00</td><td class=\"num\">모름</td>"
                          "<td class=\"num\">모름</td><td class=\"num\">모름</td>"),
            std::string::npos);
  EXPECT_EQ(accuracy.find("안 나왔"), std::string::npos);
  EXPECT_NE(accuracy.find("&#39;모름&#39;은 답의 종류가 기록되지 않은 게임입니다"), std::string::npos);
  // A bar of 75 % of the chart's 120 pixels.
  EXPECT_NE(accuracy.find("height=\"90\"><title>2025. 3. 14. 3/4 (75%)</title>"),
            std::string::npos);

  // Median response times by kind.
  const std::string times =
      between(html, "<h2>답하기까지 걸린 시간 (가운데 값)</h2>", "</section>");
  EXPECT_NE(times.find("<td>2025. 3. 14. 10:00</td><td class=\"num\">2.5초</td>"),
            std::string::npos);
  EXPECT_NE(times.find("<td>2025. 3. 15. 09:00</td><td class=\"num\">안 나옴</td>"
                       "<td class=\"num\">0.7초</td><td class=\"num\">0.5초</td>"),
            std::string::npos);

  // Wrong false-belief answers that named where the thing really was.
  const std::string reality =
      between(html, "<h2>틀린 믿음 문제: 물건이 실제로 있는 곳을 고른 답</h2>", "</section>");
  EXPECT_NE(
      reality.find("<td>2025. 3. 15. 09:00</td><td class=\"num\">3</td><td class=\"num\">2</td>"
                   "<td class=\"num\">1</td>"),
      std::string::npos);
  EXPECT_EQ(count_of(html, "<h2>"), 7u)
      << "the kinds explained, and one real-place section: only false belief has one";

  // The months, and the rows that could not be read.
  const std::string months = between(html, "<h2>달마다 모아 보기</h2>", "</table>");
  EXPECT_NE(
      months.find("<td>2025년 3월</td><td class=\"num\">4</td><td class=\"num\">5/6 (83%)</td>"),
      std::string::npos);
  EXPECT_NE(html.find("읽지 못해 빼고 센 줄: 게임 기록 1줄, 답 기록 2줄."), std::string::npos);
}

TEST(ProgressReport, WhateverTheFilesHoldShowsAsText) {
  test_support::ScratchDir dir;
  const std::string sessions =
      record_fixture::SESSION_HEADER +
      "orbela_75_theory_of_mind,<script>alert(1)</script>,2025-03-14T10:00:00,2025-03-14T10:05:00,"
      "300,ko,0,1,0,0,0,1\r\n"
      "orbela_75_theory_of_mind,\"a \"\"quoted\"\" & <b>bold</b> 'one'\",2025-03-15T10:00:00,"
      "2025-03-15T10:05:00,300,ko,0,1,0,0,0,1\r\n"
      "orbela_75_theory_of_mind,\xFF\xFE bad bytes "
      "\x01,2025-03-16T10:00:00,2025-03-16T10:05:00,300,"
      "ko,0,1,0,0,0,1\r\n";
  const std::string html = report_from(dir.path(), sessions, record_fixture::TRIAL_HEADER);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"), std::string::npos);
  EXPECT_NE(html.find("<td>a &quot;quoted&quot; &amp; &lt;b&gt;bold&lt;/b&gt; &#39;one&#39;</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<td>\xEF\xBF\xBD\xEF\xBF\xBD bad bytes \xEF\xBF\xBD</td>"),
            std::string::npos);

  // A browser's HTML parser reads the status as text, not as an element.
  const fs::path file = dir.path() / "report.html";
  std::ofstream(file, std::ios::binary) << html;
  const std::string shown = run_python(dir.path(), R"py(import sys
from html.parser import HTMLParser
class Cells(HTMLParser):
    def __init__(self):
        super().__init__()
        self.tags, self.cell, self.texts = [], None, []
    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag == "td": self.cell = ""
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
    def handle_endtag(self, tag):
        if tag == "td": self.texts.append(self.cell); self.cell = None
parser = Cells()
parser.feed(open(sys.argv[1], encoding="utf-8").read())
assert "script" not in parser.tags and "b" not in parser.tags, parser.tags
print("\n".join(t for t in parser.texts if "<" in t or "quoted" in t))
)py",
                                       file);
  EXPECT_EQ(shown, "<script>alert(1)</script>\na \"quoted\" & <b>bold</b> 'one'\n");
}

TEST(ProgressReport, OneSelfContainedPageWithOneStyleBlock) {
  test_support::ScratchDir dir;
  const std::string html = report_from(dir.path());
  EXPECT_TRUE(html.starts_with("<!doctype html>\n<html lang=\"ko\">"));
  EXPECT_EQ(count_of(html, "<style>"), 1u);
  EXPECT_EQ(between(html, "<style>", "</style>"), std::string(REPORT_CSS));
  EXPECT_NE(REPORT_CSS.find("@page { size: A4;"), std::string_view::npos);
  EXPECT_NE(REPORT_CSS.find("@media print"), std::string_view::npos);
  // Nothing that runs, nothing from elsewhere, no styling outside the one block.
  for (const std::string_view forbidden :
       {"<script", " style=", "src=", "href=", "url(", "@import", "http:", "https:", "//"}) {
    EXPECT_EQ(html.find(forbidden), std::string::npos) << forbidden;
  }
  // Well formed: every element an HTML parser opens is closed, in order.
  const fs::path file = dir.path() / "report.html";
  std::ofstream(file, std::ios::binary) << html;
  EXPECT_EQ(run_python(dir.path(), R"py(import sys
from html.parser import HTMLParser
VOID = {"meta", "br", "line"}
class Nesting(HTMLParser):
    def __init__(self):
        super().__init__()
        self.open = []
    def handle_starttag(self, tag, attrs):
        if tag not in VOID: self.open.append(tag)
    def handle_startendtag(self, tag, attrs):
        pass
    def handle_endtag(self, tag):
        assert self.open and self.open[-1] == tag, (tag, self.open[-4:])
        self.open.pop()
parser = Nesting()
parser.feed(open(sys.argv[1], encoding="utf-8").read())
assert not parser.open, parser.open
print("ok")
)py",
                       file),
            "ok\n");

  // The build finds the very same style sheet in the source, to hash it for the page's policy.
  const fs::path source = fs::path(NUBELLO_SOURCE_DIR) / "record" / "progress_report.cpp";
  const std::string command =
      test_system::python_command() + " " +
      test_system::quoted_tool_path(fs::path(NUBELLO_SOURCE_DIR) / "scripts" / "report_style_hash.py") +
      " " + test_system::quoted_tool_path(source) + " --css";
  const std::optional<test_system::CommandResult> result = test_system::run_command(command);
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->status, 0);
  const std::string& extracted = result->output;
  EXPECT_EQ(extracted, std::string(REPORT_CSS));
}

TEST(ProgressReport, YearsOfPlayShowTheLastThirtySessionsAndEveryMonth) {
  test_support::ScratchDir dir;
  std::string sessions = record_fixture::SESSION_HEADER;
  std::string trials = record_fixture::TRIAL_HEADER;
  for (int i = 0; i < 40; ++i) {
    char started[32];
    std::snprintf(started, sizeof started, "2024-%02d-%02dT10:00:00", i / 4 + 1, i % 4 * 7 + 1);
    sessions += std::string("orbela_75_theory_of_mind,stopped,") + started + "," + started +
                ",60,ko,0,1,0,0,0,1\r\n";
    trials += std::string(started) + ",1,1,feeling,1,a,a,1,1000,mouse\r\n";
  }
  const std::string html = report_from(dir.path(), sessions, trials);
  EXPECT_NE(html.find("최근 게임 30번만 보입니다 (합계 40번)."), std::string::npos);
  const std::string table = between(html, "<h2>게임별 기록</h2>", "</table>");
  EXPECT_EQ(count_of(table, "<tr><th"), 1u);
  EXPECT_EQ(count_of(table, "<tr><td>"), 30u) << "a row per session, besides the breaks";
  EXPECT_EQ(table.find("2024. 1. 1."), std::string::npos) << "the oldest sessions are left out";
  EXPECT_NE(table.find("2024. 10. 22."), std::string::npos);
  const std::string months = between(html, "<h2>달마다 모아 보기</h2>", "</table>");
  EXPECT_EQ(count_of(months, "<tr>"), 11u) << "every month of the whole period";
  EXPECT_NE(
      months.find("<td>2024년 1월</td><td class=\"num\">4</td><td class=\"num\">4/4 (100%)</td>"),
      std::string::npos);
  EXPECT_NE(html.find("<dt>게임 시간 합계</dt><dd>40분 0초</dd>"), std::string::npos);
}

// The dates under each chart, however many sessions and days: never two that overprint, none
// beyond the chart's edges. A date's width is bounded by 8 px a character, more than any digit,
// dot, space or tilde takes in the chart's 14 px type.
TEST(ProgressReport, DatesUnderAChartNeverOverprint) {
  struct Case {
    const char* name;
    int sessions;
    int days_apart;      // between one session and the next
    std::size_t labels;  // date labels under each chart
    const char* first_label;
  };
  const Case cases[] = {
      {"one session", 1, 0, 1, "2025. 3. 1."},
      {"three on one day", 3, 0, 1, "2025. 3. 1."},
      {"three on three days", 3, 1, 1, "2025. 3. 1. ~ 2025. 3. 3."},
      {"thirty daily", 30, 1, 2, "2025. 3. 1."},
  };
  const std::regex date_text(
      R"re(<text x="(\d+)" y="(\d+)"( text-anchor="end")?>([^<]*\. [^<]*)</text>)re");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScratchDir dir;
    std::string sessions = record_fixture::SESSION_HEADER;
    std::string trials = record_fixture::TRIAL_HEADER;
    for (int i = 0; i < c.sessions; ++i) {
      const int day = 1 + i * c.days_apart;
      char started[32];
      std::snprintf(started, sizeof started, "2025-%02d-%02dT1%d:00:00", 3 + (day - 1) / 31,
                    (day - 1) % 31 + 1, i % 10);
      sessions += std::string("orbela_75_theory_of_mind,stopped,") + started + "," + started +
                  ",60,ko,0,1,0,0,0,1\r\n";
      trials += std::string(started) + ",1,1,feeling,1,a,a,1,1000,mouse\r\n";
    }
    const std::string html = report_from(dir.path(), sessions, trials);
    std::size_t charts = 0;
    for (std::size_t at = html.find("<svg"); at != std::string::npos;
         at = html.find("<svg", at + 1)) {
      charts += 1;
      const std::string svg = html.substr(at, html.find("</svg>", at) - at);
      const int width = std::stoi(between(svg, "viewBox=\"0 0 ", " "));
      struct Span {
        int left, right;
        std::string text;
      };
      std::vector<Span> spans;
      for (auto m = std::sregex_iterator(svg.begin(), svg.end(), date_text);
           m != std::sregex_iterator(); ++m) {
        const int x = std::stoi((*m)[1]);
        const std::string label = (*m)[4];
        const int extent = 8 * static_cast<int>(label.size());  // all of one byte a character
        spans.push_back((*m)[3].matched ? Span{x - extent, x, label} : Span{x, x + extent, label});
      }
      ASSERT_EQ(spans.size(), c.labels) << svg;
      EXPECT_EQ(spans[0].text, c.first_label);
      for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_GE(spans[i].left, 0) << spans[i].text;
        EXPECT_LE(spans[i].right, width) << spans[i].text;
        if (i > 0) {
          EXPECT_LT(spans[i - 1].right, spans[i].left)
              << spans[i - 1].text << " | " << spans[i].text;
        }
      }
    }
    EXPECT_EQ(charts, 3u);
  }
}

// In a chart, a session that asked a kind and got none right shows a 0 in its place, apart from
// a session that did not ask it at all (a dash) and from one with right answers (a bar).
TEST(ProgressReport, NoRightAnswerShowsAZeroWhereItsBarWouldStand) {
  test_support::ScratchDir dir;
  const std::string sessions = record_fixture::SESSION_HEADER +
                               "orbela_75_theory_of_mind,stopped,2025-03-01T10:00:00,2025-03-01T10:"
                               "05:00,300,ko,0,0,2,0,0,0\r\n"
                               "orbela_75_theory_of_mind,stopped,2025-03-02T10:00:00,2025-03-02T10:"
                               "05:00,300,ko,0,1,0,0,0,1\r\n";
  const std::string trials = record_fixture::TRIAL_HEADER +
                             "2025-03-01T10:00:00,1,1,feeling,1,a,b,0,1000,mouse\r\n"
                             "2025-03-01T10:00:00,1,2,feeling,2,a,b,0,1000,mouse\r\n"
                             "2025-03-02T10:00:00,1,1,feeling,3,a,a,1,1000,mouse\r\n";
  const std::string html = report_from(dir.path(), sessions, trials);
  const std::string feeling = between(html, "<figcaption>마음 읽기</figcaption>", "</svg>");
  EXPECT_EQ(count_of(feeling, "<rect class=\"bar\""), 1u);
  EXPECT_EQ(count_of(feeling, "<title>2025. 3. 1. 0/2 (0%)</title>0</text>"), 1u) << feeling;
  EXPECT_EQ(count_of(feeling, "</title>-</text>"), 0u);
  const std::string intent = between(html, "<figcaption>속뜻 알기</figcaption>", "</svg>");
  EXPECT_EQ(count_of(intent, "</title>-</text>"), 2u) << intent;
  EXPECT_EQ(count_of(intent, "</title>0</text>"), 0u);
}

TEST(ProgressReport, WithoutAnySessionItSaysSo) {
  test_support::ScratchDir dir;
  const LanguageManager texts;
  const PlayHistory none =
      read_play_history(dir.path() / "a.csv", dir.path() / "b.csv", game_record_content());
  const std::string html = progress_report_html(none, texts, CONTEXT);
  EXPECT_NE(html.find("<p class=\"empty\">아직 기록이 없습니다.</p>"), std::string::npos);
  EXPECT_EQ(html.find("<table"), std::string::npos);
}

TEST(ProgressReport, EscapingTable) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"마음 읽기", "마음 읽기"},
      {"<&>\"'", "&lt;&amp;&gt;&quot;&#39;"},
      {"tab\tand\nline", "tab\tand\nline"},
      {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
      {"\x7F", "\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong slash
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xEA\xB0", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a character cut short
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // beyond the first plane
  };
  for (const Case& c : cases) EXPECT_EQ(html_escape(c.in), c.out) << c.in;
}

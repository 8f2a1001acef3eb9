// The second game's story library: small files that break one rule each, added to the real
// library so that exactly their fault is reported at its line; the real library as compiled
// into the program; Korean text read back byte for byte; and the seam for the font's fit
// check.
#include "content/stories/story_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/test_support.h"

namespace {

// Feeds small story texts to the parser and to the rule and fit checks, and compares the problems
// and stories that come back with exact values. The rule tests change lines of the valid texts
// HINT and BELIEF with edit and judge the result together with the built-in library, so that the
// minimum of stories per kind is met. Other tests cut the built-in library down or compare it with
// the files on disk. Expected line numbers count from 1 in the fixture text, so a line added to
// HINT or BELIEF shifts them.
constexpr std::string_view FIXTURE = "fixture.txt";

// A valid hint story, lines 1 to 9.
const std::string HINT =
    "번호: hi-90\n"
    "종류: hint\n"
    "이야기: 할머니가 \"아이고, 바람이 차네\" 하셨습니다. 창문이 열려 있습니다.\n"
    "질문: 할머니가 바라는 것은?\n"
    "정답: 창문을 닫아 달라는 뜻이다\n"
    "오답 literal: 날씨가 차다고 알려 준다\n"
    "오답 overreach: 손자에게 화가 났다\n"
    "오답 partial: 할머니가 춥다\n"
    "설명: 할머니는 창문을 닫아 주기를 바라셨습니다.\n";

// A valid false-belief story with its fact question, lines 1 to 14.
const std::string BELIEF =
    "번호: fb-90\n"
    "종류: false_belief\n"
    "이야기: 할아버지가 모자를 현관에 두고 주무셨습니다. 그사이 손자가 모자를 옷장에 넣었습니다.\n"
    "질문: 할아버지는 모자를 어디서 찾으실까요?\n"
    "정답: 현관\n"
    "오답 reality: 옷장 안\n"
    "오답 partial: 신발장 위\n"
    "오답 overreach: 손자가 버린 줄 알고 화를 내신다\n"
    "설명: 할아버지는 모자가 현관에 그대로 있다고 믿으십니다.\n"
    "사실 질문: 모자는 지금 어디에 있나요?\n"
    "사실 정답: 옷장 안\n"
    "사실 오답: 현관\n"
    "사실 오답: 신발장 위\n"
    "사실 오답: 할아버지 방\n"
    "사실 설명: 손자가 모자를 옷장에 넣었습니다.\n";

// `text` with the line `from` replaced by `to` (a whole line, without its line feed; an
// empty `to` removes the line).
std::string edit(const std::string& text, std::string_view from, std::string_view to) {
  // The line feed pins the match to the end of a line, so `종류: hint` does not match `종류: hints`.
  // The start is not pinned, so `from` must be unique: `정답: 옷장 안` on BELIEF would hit the tail of
  // `사실 정답: 옷장 안`.
  const std::string line = std::string(from) + "\n";
  const std::size_t at = text.find(line);
  EXPECT_NE(at, std::string::npos) << "the fixture has no line " << from;
  // npos must not reach the sums below: npos + line.size() wraps round to a small number.
  if (at == std::string::npos) return text;
  // `to` may hold several lines, which moves the lines after it down; an empty `to` adds no line
  // feed, so they move up by one.
  return text.substr(0, at) + (to.empty() ? "" : std::string(to) + "\n") +
         text.substr(at + line.size());
}

// The limits count characters and not bytes: 171 times `바` is 171 characters but 513 bytes.
std::string repeated(std::string_view syllable, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += syllable;
  return text;
}

// Every problem of a fixture file read beside the real library: its reading problems and
// the rules over the library and the fixture together.
std::vector<StoryProblem> problems_beside_library(const std::string& fixture) {
  ParsedStories parsed = parse_story_library(FIXTURE, fixture);
  // A copy, so that the library other tests use stays as it is. On its own, a fixture with one
  // hint story would also be reported for having fewer than 24 of that kind.
  std::vector<Story> stories = built_in_story_library();
  // The fixture goes behind the library: the case that reuses `hi-01` expects the library's story
  // to be named as the first use.
  stories.insert(stories.end(), parsed.stories.begin(), parsed.stories.end());
  for (StoryProblem& problem : check_story_rules(stories)) parsed.problems.push_back(problem);
  return parsed.problems;
}

std::string describe_all(const std::vector<StoryProblem>& problems) {
  std::string text;
  for (const StoryProblem& problem : problems) text += describe_problem(problem) + "\n";
  return text;
}

// Binary mode keeps the line ends as they are on disk, which the byte for byte comparison needs. A
// file that cannot be opened fails the test and gives an empty string.
std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FaultCase {
  const char* name;
  std::string fixture;
  int line;
  const char* message;  // a part of the problem's message
};

// Nothing besides the expected problem may be reported, so a case has to break one rule and keep
// the others, and a fault must not bring a second report with it.
TEST(StoryLibraryRules, EachBrokenRuleIsReportedAtItsLine) {
  const std::string hint2 = edit(HINT, "번호: hi-90", "번호: hi-91");
  // The id changes with the kind, since an id of another kind is a fault of its own. The reality
  // answer becomes a literal one and is not removed, which keeps three wrong answers.
  const std::string so_without_reality = edit(
      edit(edit(BELIEF, "번호: fb-90", "번호: so-90"), "종류: false_belief", "종류: second_order"),
      "오답 reality: 옷장 안", "오답 literal: 옷장 안");
  const FaultCase cases[] = {
      {"an id used twice",
       HINT + "\n" +
           edit(HINT, "이야기: 할머니가 \"아이고, 바람이 차네\" 하셨습니다. 창문이 열려 있습니다.",
                "이야기: 할머니가 \"춥다\" 하셨습니다."),
       11, "the id `hi-90` is used again (first in fixture.txt at line 1)"},
      {"an id of the library used again", edit(HINT, "번호: hi-90", "번호: hi-01"), 1,
       "the id `hi-01` is used again (first in hint.txt at line 3)"},
      {"a story text used twice", HINT + "\n" + hint2, 13, "the same story text is used again"},
      {"no right answer", edit(HINT, "정답: 창문을 닫아 달라는 뜻이다", ""), 1,
       "has no right answer"},
      {"two right answers",
       edit(HINT, "정답: 창문을 닫아 달라는 뜻이다",
            "정답: 창문을 닫아 달라는 뜻이다\n정답: 문을 닫아라"),
       6, "exactly one right answer"},
      {"two equal wrong answers",
       edit(HINT, "오답 partial: 할머니가 춥다", "오답 partial: 손자에게 화가 났다"), 8,
       "the same as the one at line 7"},
      {"a wrong answer equal to the right one",
       edit(HINT, "오답 literal: 날씨가 차다고 알려 준다",
            "오답 literal: 창문을 닫아 달라는 뜻이다"),
       6, "the same as the right answer"},
      {"a wrong answer without a type",
       edit(HINT, "오답 literal: 날씨가 차다고 알려 준다", "오답: 날씨가 차다고 알려 준다"), 6,
       "a wrong answer needs its type"},
      {"a wrong answer of an unknown type",
       edit(HINT, "오답 literal: 날씨가 차다고 알려 준다", "오답 literl: 날씨가 차다고 알려 준다"),
       6, "unknown wrong-answer type `literl`"},
      {"a fact question's type on the story's own question",
       edit(HINT, "오답 literal: 날씨가 차다고 알려 준다",
            "오답 fact_slip: 날씨가 차다고 알려 준다"),
       6, "unknown wrong-answer type `fact_slip`"},
      {"two wrong answers only", edit(HINT, "오답 partial: 할머니가 춥다", ""), 4,
       "has 2 wrong answers"},
      {"no explanation", edit(HINT, "설명: 할머니는 창문을 닫아 주기를 바라셨습니다.", ""), 1,
       "has no explanation"},
      {"an empty explanation",
       edit(HINT, "설명: 할머니는 창문을 닫아 주기를 바라셨습니다.", "설명:"), 9,
       "has no explanation"},
      {"a false-belief story without a reality answer",
       edit(BELIEF, "오답 reality: 옷장 안", "오답 literal: 옷장 안"), 4,
       "needs one `오답 reality`"},
      {"a false-belief story with two reality answers",
       edit(BELIEF, "오답 partial: 신발장 위", "오답 reality: 신발장 위"), 7,
       "has exactly one `오답 reality`"},
      {"a second-order story without a reality answer", so_without_reality, 4,
       "a second_order story needs one `오답 reality`"},
      {"a reality answer in a hint story",
       edit(HINT, "오답 literal: 날씨가 차다고 알려 준다", "오답 reality: 날씨가 차다고 알려 준다"),
       6, "belongs only to false_belief and second_order"},
      {"an unknown kind", edit(HINT, "종류: hint", "종류: hints"), 2, "unknown kind `hints`"},
      {"an id not of its kind", edit(HINT, "번호: hi-90", "번호: hf-90"), 1,
       "an id of kind `hint` is hi- and two digits"},
      {"a line without a colon", edit(HINT, "종류: hint", "종류: hint\n질문 무엇을 바라나요?"), 3,
       "this line has no ':'"},
      {"an unknown name", edit(HINT, "종류: hint", "종류: hint\n제목: 바람"), 3,
       "unknown name `제목`"},
      {"a fact question with two wrong answers", edit(BELIEF, "사실 오답: 할아버지 방", ""), 10,
       "the fact question has 2 wrong answers"},
      {"a fact wrong answer equal to its right one",
       edit(BELIEF, "사실 오답: 할아버지 방", "사실 오답: 옷장 안"), 14,
       "the same as the right answer (line 11)"},
      {"a fact question without its explanation",
       edit(BELIEF, "사실 설명: 손자가 모자를 옷장에 넣었습니다.", ""), 10,
       "has no fact explanation"},
      {"a fact question on a hint story",
       HINT + "사실 질문: 창문은 열려 있었나요?\n사실 정답: 네\n"
              "사실 오답: 아니요\n사실 오답: 모른다\n사실 오답: 닫혀 있었다\n사실 설명: 창문이 "
              "열려 있었습니다.\n",
       10, "a fact question (사실 질문) belongs only to false_belief and second_order"},
      {"a story over 170 characters",
       edit(HINT, "이야기: 할머니가 \"아이고, 바람이 차네\" 하셨습니다. 창문이 열려 있습니다.",
            "이야기: " + repeated("바", 171)),
       3, "the story has 171 characters; at most 170"},
      {"a question over 40 characters",
       edit(HINT, "질문: 할머니가 바라는 것은?", "질문: " + repeated("바", 41)), 4,
       "the question has 41 characters; at most 40"},
      {"a right answer over 28 characters",
       edit(HINT, "정답: 창문을 닫아 달라는 뜻이다", "정답: " + repeated("바", 29)), 5,
       "the answer has 29 characters; at most 28"},
      {"a wrong answer over 28 characters",
       edit(HINT, "오답 partial: 할머니가 춥다", "오답 partial: " + repeated("바", 29)), 8,
       "the wrong answer has 29 characters"},
      {"an explanation over 120 characters",
       edit(HINT, "설명: 할머니는 창문을 닫아 주기를 바라셨습니다.",
            "설명: " + repeated("바", 121)),
       9, "the explanation has 121 characters; at most 120"},
      {"a fact question over 40 characters",
       edit(BELIEF, "사실 질문: 모자는 지금 어디에 있나요?", "사실 질문: " + repeated("바", 41)),
       10, "the fact question has 41 characters"},
      {"a fact wrong answer over 28 characters",
       edit(BELIEF, "사실 오답: 할아버지 방", "사실 오답: " + repeated("바", 29)), 14,
       "the fact wrong answer has 29 characters"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<StoryProblem> problems = problems_beside_library(c.fixture);
    // Guards problems[0] below. A failure here leaves the whole test, so the cases after it are
    // not run.
    ASSERT_EQ(problems.size(), 1u) << describe_all(problems);
    EXPECT_EQ(problems[0].file, FIXTURE);
    EXPECT_EQ(problems[0].line, c.line) << describe_all(problems);
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << describe_all(problems);
  }
}

// The other side of the length cases above: 170, 40, 28 and 120 characters pass where 171, 41, 29
// and 121 are reported.
TEST(StoryLibraryRules, WellFormedStoriesAtTheirLimitsPass) {
  const std::string at_limits = edit(
      edit(edit(edit(HINT,
                     "이야기: 할머니가 \"아이고, 바람이 차네\" 하셨습니다. 창문이 열려 있습니다.",
                     "이야기: " + repeated("바", 170)),
                "질문: 할머니가 바라는 것은?", "질문: " + repeated("바", 40)),
           "정답: 창문을 닫아 달라는 뜻이다", "정답: " + repeated("바", 28)),
      "설명: 할머니는 창문을 닫아 주기를 바라셨습니다.", "설명: " + repeated("바", 120));
  // Notes, blank lines around stories and a second-order story with a fact question.
  const std::string second_order =
      edit(edit(BELIEF, "번호: fb-90", "번호: so-90"), "종류: false_belief", "종류: second_order");
  // The third story is made from BELIEF too, so its story text is replaced; the same text twice
  // would be a fault.
  const std::string file =
      "# 메모\n\n" + at_limits + "\n\n# 다음 이야기\n" + BELIEF + "\n" +
      edit(edit(second_order,
                "이야기: 할아버지가 모자를 현관에 두고 주무셨습니다. 그사이 "
                "손자가 모자를 옷장에 넣었습니다.",
                "이야기: 손자는 할아버지가 모자를 현관에서 찾으실 거라고 생각합니다."),
           "질문: 할아버지는 모자를 어디서 찾으실까요?", "질문: 손자의 생각은?");
  const std::vector<StoryProblem> problems = problems_beside_library(file);
  EXPECT_TRUE(problems.empty()) << describe_all(problems);
  // An empty list of problems would not show a story dropped in silence; the count does.
  EXPECT_EQ(parse_story_library(FIXTURE, file).stories.size(), 3u);
}

TEST(StoryLibraryRules, AKindWithFewerThan24StoriesIsRefused) {
  // The real library with irony's stories cut down to 24, then 23.
  std::vector<Story> stories;
  std::size_t irony = 0;
  for (const Story& story : built_in_story_library()) {
    // The kind is tested first, so ++irony runs for irony stories only: the 24th is kept, the 25th
    // makes it 25 and is left out. After the loop irony holds the library's full number, not the
    // number kept.
    if (story.kind.text == "irony" && ++irony > 24) continue;
    stories.push_back(story);
  }
  ASSERT_GE(irony, 24u);
  EXPECT_TRUE(check_story_rules(stories).empty()) << describe_all(check_story_rules(stories));
  const auto last_irony = std::find_if(stories.rbegin(), stories.rend(),
                                       [](const Story& s) { return s.kind.text == "irony"; });
  ASSERT_NE(last_irony, stories.rend());
  // base() of a reverse iterator points one place behind its element. Stepping on once before
  // base() gives the element itself, so one irony story goes and 23 stay.
  stories.erase(std::next(last_irony).base());
  const std::vector<StoryProblem> problems = check_story_rules(stories);
  ASSERT_EQ(problems.size(), 1u) << describe_all(problems);
  EXPECT_EQ(problems[0].file, "irony.txt");
  EXPECT_EQ(problems[0].line, 0);
  EXPECT_EQ(describe_problem(problems[0]),
            "irony.txt: kind `irony` has 23 stories; each kind needs at least 24");
}

TEST(StoryLibraryText, KoreanTextAndLinesReadBackExactly) {
  // The same file with a byte-order mark and Windows line ends reads the same.
  std::string crlf = "\xEF\xBB\xBF";
  // Both branches give a std::string. Korean bytes pass unchanged, as no byte of a UTF-8 syllable
  // equals a line feed.
  for (const char c : BELIEF) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& text : {BELIEF, crlf}) {
    const ParsedStories parsed = parse_story_library("틀린 믿음.txt", text);
    ASSERT_TRUE(parsed.problems.empty()) << describe_all(parsed.problems);
    ASSERT_EQ(parsed.stories.size(), 1u);
    const Story& story = parsed.stories[0];
    EXPECT_EQ(story.file, "틀린 믿음.txt");
    EXPECT_EQ(story.line, 1);
    EXPECT_EQ(story.id.text, "fb-90");
    EXPECT_EQ(story.kind.text, "false_belief");
    EXPECT_EQ(
        story.story.text,
        "할아버지가 모자를 현관에 두고 주무셨습니다. 그사이 손자가 모자를 옷장에 넣었습니다.");
    EXPECT_EQ(story.story.line, 3);
    EXPECT_EQ(story.question.text, "할아버지는 모자를 어디서 찾으실까요?");
    EXPECT_EQ(story.answer.text, "현관");
    ASSERT_EQ(story.wrong.size(), 3u);
    EXPECT_EQ(story.wrong[0].text, "옷장 안");
    EXPECT_EQ(story.wrong[0].type, "reality");
    EXPECT_EQ(story.wrong[2].text, "손자가 버린 줄 알고 화를 내신다");
    EXPECT_EQ(story.wrong[2].type, "overreach");
    EXPECT_EQ(story.wrong[2].line, 8);
    EXPECT_EQ(story.explanation.text, "할아버지는 모자가 현관에 그대로 있다고 믿으십니다.");
    ASSERT_TRUE(story.fact.has_value());
    // A fact question's line is that of `사실 질문`, which is also where its missing parts are
    // reported.
    EXPECT_EQ(story.fact->line, 10);
    EXPECT_EQ(story.fact->question.text, "모자는 지금 어디에 있나요?");
    EXPECT_EQ(story.fact->answer.text, "옷장 안");
    ASSERT_EQ(story.fact->wrong.size(), 3u);
    EXPECT_EQ(story.fact->wrong[2].text, "할아버지 방");
    // `사실 오답` names no type in the text; the parser has to supply fact_slip, which the rules
    // refuse on a story's own question.
    EXPECT_EQ(story.fact->wrong[2].type, "fact_slip");
    EXPECT_EQ(story.fact->wrong[2].line, 14);
    EXPECT_EQ(story.fact->explanation.text, "손자가 모자를 옷장에 넣었습니다.");
  }
  // Characters, not bytes, against the limits: a syllable is three bytes.
  EXPECT_EQ(count_characters("할머니 a"), 5u);
  EXPECT_EQ(count_characters(""), 0u);
}

TEST(StoryLibraryText, CompiledInFilesAreTheLibraryFilesByteForByte) {
  const std::filesystem::path dir =
      std::filesystem::path(NUBELLO_SOURCE_DIR) / "content" / "stories" / "library";
  std::set<std::string> on_disk;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".txt") on_disk.insert(entry.path().filename().string());
  }
  std::set<std::string> built_in;
  for (const LibraryFile& file : built_in_library_files()) {
    built_in.insert(std::string(file.name));
    EXPECT_EQ(file.text, read_bytes(dir / file.name)) << file.name;
  }
  // Catches both directions: a file on disk that is not compiled in, and a compiled-in file that
  // is no longer on disk.
  EXPECT_EQ(built_in, on_disk);
}

TEST(StoryLibraryBuiltIn, KeepsEveryRuleWithEnoughStoriesOfEachKind) {
  // Reading problems are looked for file by file, since check_story_rules sees only the stories
  // that came out of the reading.
  for (const LibraryFile& file : built_in_library_files()) {
    EXPECT_TRUE(parse_story_library(file.name, file.text).problems.empty()) << file.name;
  }
  const std::vector<Story>& stories = built_in_story_library();
  const std::vector<StoryProblem> problems = check_story_rules(stories);
  EXPECT_TRUE(problems.empty()) << describe_all(problems);
  std::map<std::string, std::size_t> per_kind;
  std::size_t beliefs = 0;
  std::size_t with_fact = 0;
  for (const Story& story : stories) {
    ++per_kind[story.kind.text];
    if (story.kind.text == "false_belief" || story.kind.text == "second_order") {
      ++beliefs;
      if (story.fact) ++with_fact;
    }
  }
  // Must come before the loop, because operator[] there adds a missing kind with 0. An unknown
  // kind in place of a known one would keep this size, but the loop then finds the known one at 0.
  EXPECT_EQ(per_kind.size(), STORY_KINDS.size());
  for (const StoryKind& kind : STORY_KINDS) {
    EXPECT_GE(per_kind[std::string(kind.id)], MIN_STORIES_PER_KIND) << kind.id;
  }
  // Without such stories the next check would be 0 >= 0 and pass.
  EXPECT_GT(beliefs, 0u);
  // At least half must carry a fact question. Doubling avoids a rounded division: with 7 stories
  // and 3 fact questions 6 >= 7 fails, while 3 >= 7 / 2 would pass.
  EXPECT_GE(2 * with_fact, beliefs) << with_fact << " of " << beliefs << " carry a fact question";
  // Read once: the same stories on every call.
  EXPECT_EQ(&built_in_story_library(), &stories);
}

TEST(StoryLibraryFit, EveryTextIsOfferedAndEachThatDoesNotFitIsReported) {
  const std::vector<Story> stories = parse_story_library(FIXTURE, BELIEF).stories;
  std::map<StoryTextRole, int> offered;
  // A measure that finds explanations longer than 20 characters too wide.
  const StoryTextFits fits = [&](StoryTextRole role, std::string_view text) {
    ++offered[role];
    // Of BELIEF's two explanations the story's has 28 characters and is too wide, the fact
    // question's has 18 and fits, so one problem is expected.
    return role != StoryTextRole::explanation || count_characters(text) <= 20;
  };
  const std::vector<StoryProblem> problems = check_story_fit(stories, fits);
  EXPECT_EQ(offered[StoryTextRole::story], 1);
  EXPECT_EQ(offered[StoryTextRole::question], 2);
  // One right and three wrong answers for each of the two questions.
  EXPECT_EQ(offered[StoryTextRole::answer], 8);
  EXPECT_EQ(offered[StoryTextRole::explanation], 2);
  ASSERT_EQ(problems.size(), 1u) << describe_all(problems);
  EXPECT_EQ(describe_problem(problems[0]),
            "fixture.txt:9: story fb-90: `할아버지는 모자가 현관에 그대로 있다고 믿으십니다.` does "
            "not fit its place on the screen");
}

}  // namespace

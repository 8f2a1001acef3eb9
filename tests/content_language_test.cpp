// The game's fixed texts: the key table and its order, lookups with a missing key, the
// texts that must equal one another, exact bytes of a few texts, and the guide's lines.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "content/language.h"

namespace {

// Splits at line feeds; each line keeps its closing line feed, and a final line without
// one is kept as it is.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, stop - start));
    start = stop;
  }
  return lines;
}

}  // namespace

TEST(ContentLanguage, TableHoldsItsKeysInOrder) {
  const std::array<std::string_view, 24> keys{
      "press_space", "controls",     "level",      "question",       "score",
      "found",       "misses",       "find_all",   "study_hint",     "paper_basis",
      "study_now",   "study_continue", "complete", "all_complete",   "next_level",
      "menu",        "press_i",      "license_title", "press_esc",   "pick_answer",
      "correct",     "wrong",        "trial_done",    "press_f11",
  };
  ASSERT_EQ(TRANSLATIONS.size(), keys.size());
  const LanguageManager language;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(std::string(keys[i]));
    EXPECT_EQ(TRANSLATIONS[i].key, keys[i]);
    EXPECT_FALSE(TRANSLATIONS[i].text.empty());
    EXPECT_EQ(language.get_text(keys[i]), TRANSLATIONS[i].text);
  }
}

TEST(ContentLanguage, MissingKeyShowsAsTheKey) {
  const LanguageManager language;
  const std::string_view missing[] = {
      "hint", "", "PRESS_SPACE", "press_space ", " level", "\xEB\x8B\xA8\xEA\xB3\x84" /* 단계 */};
  for (std::string_view key : missing) {
    SCOPED_TRACE(std::string(key));
    EXPECT_EQ(language.get_text(key), key);
  }
}

TEST(ContentLanguage, SharedTextsAreTheSame) {
  const LanguageManager language;
  EXPECT_EQ(language.get_text("controls"), language.get_subtitle());
  EXPECT_EQ(language.get_text("find_all"), language.get_text("pick_answer"));
  EXPECT_EQ(language.get_text("paper_basis"), PAPER_BASIS);
  EXPECT_EQ(language.get_title(), GAME_TITLE);
  EXPECT_EQ(language.get_subtitle(), GAME_SUBTITLE);
  // Line 3 of the guide is the study hint's text.
  EXPECT_EQ(lines_of(LICENSE_TEXT).at(2), language.get_text("study_hint") + "\n");
}

TEST(ContentLanguage, SpotTextsMatchByteForByte) {
  struct Case {
    std::string_view key;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"press_space",  // 화면을 눌러 시작하세요
       "\xED\x99\x94\xEB\xA9\xB4\xEC\x9D\x84 \xEB\x88\x8C\xEB\x9F\xAC "
       "\xEC\x8B\x9C\xEC\x9E\x91\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94"},
      {"level", "\xEB\x8B\xA8\xEA\xB3\x84"},     // 단계
      {"question", "\xEB\xAC\xB8\xED\x95\xAD"},  // 문항
      {"score", "\xEC\xA0\x90\xEC\x88\x98"},     // 점수
      {"press_i", "I: \xEA\xB2\x8C\xEC\x9E\x84 \xEC\x95\x88\xEB\x82\xB4"},  // I: 게임 안내
      {"press_f11", "F11: \xEC\xA0\x84\xEC\xB2\xB4 \xED\x99\x94\xEB\xA9\xB4"},  // F11: 전체 화면
      {"correct", "\xEB\xA7\x9E\xEC\x95\x98\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4."},  // 맞았습니다.
      {"wrong",  // 그 사람의 처지에서 다시 생각해 보세요.
       "\xEA\xB7\xB8 \xEC\x82\xAC\xEB\x9E\x8C\xEC\x9D\x98 \xEC\xB2\x98\xEC\xA7\x80\xEC\x97\x90\xEC\x84\x9C "
       "\xEB\x8B\xA4\xEC\x8B\x9C \xEC\x83\x9D\xEA\xB0\x81\xED\x95\xB4 \xEB\xB3\xB4\xEC\x84\xB8\xEC\x9A\x94."},
      {"controls",  // 짧은 이야기를 읽고 그 사람의 마음을 헤아려 보세요.
       "\xEC\xA7\xA7\xEC\x9D\x80 \xEC\x9D\xB4\xEC\x95\xBC\xEA\xB8\xB0\xEB\xA5\xBC \xEC\x9D\xBD\xEA\xB3\xA0 "
       "\xEA\xB7\xB8 \xEC\x82\xAC\xEB\x9E\x8C\xEC\x9D\x98 \xEB\xA7\x88\xEC\x9D\x8C\xEC\x9D\x84 "
       "\xED\x97\xA4\xEC\x95\x84\xEB\xA0\xA4 \xEB\xB3\xB4\xEC\x84\xB8\xEC\x9A\x94."},
      {"paper_basis",  // 마음이론(사회인지) 훈련 · 관련 연구를 참고했습니다, with U+00B7
       "\xEB\xA7\x88\xEC\x9D\x8C\xEC\x9D\xB4\xEB\xA1\xA0(\xEC\x82\xAC\xED\x9A\x8C\xEC\x9D\xB8\xEC\xA7\x80) "
       "\xED\x9B\x88\xEB\xA0\xA8 \xC2\xB7 \xEA\xB4\x80\xEB\xA0\xA8 \xEC\x97\xB0\xEA\xB5\xAC\xEB\xA5\xBC "
       "\xEC\xB0\xB8\xEA\xB3\xA0\xED\x96\x88\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4"},
  };
  const LanguageManager language;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    EXPECT_EQ(language.get_text(c.key), c.bytes);
  }
  EXPECT_EQ(GAME_TITLE, "\xEB\x88\x84\xEB\xB2\xA8\xEB\xA1\x9C");  // 누벨로
}

TEST(ContentLanguage, GuideHasSixteenLinesEachClosedByALineFeed) {
  const LanguageManager language;
  const std::string guide = language.get_license_text();
  EXPECT_EQ(guide, LICENSE_TEXT);
  EXPECT_EQ(guide.find('\r'), std::string::npos);

  const std::vector<std::string_view> lines = lines_of(guide);
  ASSERT_EQ(lines.size(), 16u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i + 1);
    ASSERT_FALSE(lines[i].empty());
    EXPECT_EQ(lines[i].back(), '\n');
    const bool blank = i == 1 || i == 6 || i == 12;
    EXPECT_EQ(lines[i] == "\n", blank);
  }
  EXPECT_EQ(lines[0], "\xEB\x88\x84\xEB\xB2\xA8\xEB\xA1\x9C \xEC\x95\x88\xEB\x82\xB4\n");  // 누벨로 안내
  // - 뒤 단계의 '틀린 믿음'은 그 사람이 모르는 사실을 나까지 아는 척하지 않아야 풀립니다.
  EXPECT_EQ(lines[5],
            "- \xEB\x92\xA4 \xEB\x8B\xA8\xEA\xB3\x84\xEC\x9D\x98 '\xED\x8B\x80\xEB\xA6\xB0 "
            "\xEB\xAF\xBF\xEC\x9D\x8C'\xEC\x9D\x80 \xEA\xB7\xB8 \xEC\x82\xAC\xEB\x9E\x8C\xEC\x9D\xB4 "
            "\xEB\xAA\xA8\xEB\xA5\xB4\xEB\x8A\x94 \xEC\x82\xAC\xEC\x8B\xA4\xEC\x9D\x84 "
            "\xEB\x82\x98\xEA\xB9\x8C\xEC\xA7\x80 \xEC\x95\x84\xEB\x8A\x94 \xEC\xB2\x99\xED\x95\x98\xEC\xA7\x80 "
            "\xEC\x95\x8A\xEC\x95\x84\xEC\x95\xBC \xED\x92\x80\xEB\xA6\xBD\xEB\x8B\x88\xEB\x8B\xA4.\n");
  // 자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.
  EXPECT_EQ(lines[15],
            "\xEC\x9E\x90\xEC\x84\xB8\xED\x95\x9C \xEC\xB0\xB8\xEA\xB3\xA0 \xEC\x97\xB0\xEA\xB5\xAC\xEB\x8A\x94 "
            "\xED\x95\xA8\xEA\xBB\x98 \xEB\x93\xA4\xEC\x96\xB4 \xEC\x9E\x88\xEB\x8A\x94 RESEARCH_BASIS.md "
            "\xEC\x97\x90 \xEC\xA0\x81\xEC\x96\xB4 \xEB\x91\x90\xEC\x97\x88\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4.\n");
}

TEST(ContentLanguage, LanguageIsAlwaysKorean) {
  const LanguageManager fresh;
  EXPECT_EQ(fresh.current_language, "ko");
  EXPECT_EQ(fresh.get_current_language(), "ko");

  const LanguageManager used;
  for (const TextEntry& entry : TRANSLATIONS) (void)used.get_text(entry.key);
  (void)used.get_license_text();
  EXPECT_EQ(used.get_current_language(), "ko");
}

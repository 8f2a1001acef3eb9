// The question screen: its integer layout, the fitted story size, colour conversion, the
// browser build's content blocks, and pixel probes of a drawn screen.
#include <gtest/gtest.h>

#include "shared/keyboard_nav.h"
#include "shared/senior_helpers.h"
#include "tests/engine_fixtures.h"

using namespace engine_fixtures;

namespace {

Trial text_trial(std::string prompt, std::vector<std::string> options) {
  const std::string answer = options.front();
  return Trial(std::move(prompt), answer, std::move(options));
}

// A game whose single level holds one trial with the given prompt and answer count.
std::unique_ptr<ChoiceGame> game_with_trial(const test_support::ScratchDir& dir, ScreenSize size,
                                            ClassSettings class_settings, Trial trial,
                                            bool web_build = false) {
  auto make_levels = [trial] {
    auto levels = std::make_unique<ScriptedLevelManager>();
    levels->levels = {{trial}};
    return levels;
  };
  auto game = make_game(dir.path(), size, class_settings, web_build, make_levels);
  game->start_level(0);
  return game;
}

const std::vector<std::string> FOUR = {"가", "나", "다", "라"};

}  // namespace

TEST(EngineLayout, WorkedLayoutsComeOutExactly) {
  struct Case {
    const char* name;
    ScreenSize size;
    ClassSettings class_settings;
    std::string prompt;
    Rect board, prompt_rect;
    std::vector<Rect> options;
  };
  const std::string tall = "1\n2\n3\n4\n5";
  const Case cases[] = {
      {"one column 1440x900", {1440, 900}, Game::CLASS_SETTINGS, "짧은 이야기",
       {160, 130, 1120, 172}, {188, 150, 1064, 132},
       {{160, 328, 1120, 115}, {160, 467, 1120, 115}, {160, 606, 1120, 115}, {160, 745, 1120, 115}}},
      {"one column 1100x740", {1100, 740}, Game::CLASS_SETTINGS, "짧은 이야기",
       {40, 130, 1020, 172}, {68, 150, 964, 132},
       {{40, 328, 1020, 75}, {40, 427, 1020, 75}, {40, 526, 1020, 75}, {40, 625, 1020, 75}}},
      {"tall prompt 1440x900", {1440, 900}, Game::CLASS_SETTINGS, tall,
       {160, 130, 1120, 248}, {188, 150, 1064, 208},
       {{160, 404, 1120, 96}, {160, 524, 1120, 96}, {160, 644, 1120, 96}, {160, 764, 1120, 96}}},
      {"tall prompt 1100x740 as short", {1100, 740}, Game::CLASS_SETTINGS, tall,
       {40, 130, 1020, 172}, {68, 150, 964, 132},
       {{40, 328, 1020, 75}, {40, 427, 1020, 75}, {40, 526, 1020, 75}, {40, 625, 1020, 75}}},
      {"two columns 1440x900", {1440, 900}, ChoiceGame::DEFAULT_CLASS_SETTINGS, "짧은 이야기",
       {160, 130, 1120, 380}, {188, 150, 1064, 340},
       {{160, 536, 548, 126}, {732, 536, 548, 126}, {160, 686, 548, 126}, {732, 686, 548, 126}}},
  };
  test_support::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto game = game_with_trial(dir, c.size, c.class_settings, text_trial(c.prompt, FOUR));
    EXPECT_EQ(game->board_rect, c.board);
    EXPECT_EQ(game->prompt_rect, c.prompt_rect);
    EXPECT_EQ(game->option_rects, c.options);
  }
}

TEST(EngineLayout, UnusualAnswerCountsAndPromptHeights) {
  test_support::ScratchDir dir;
  auto game = game_with_trial(dir, {1440, 900}, Game::CLASS_SETTINGS, text_trial("p", FOUR));

  game->_layout(0);  // no answers: one row assumed, nothing to press
  EXPECT_TRUE(game->option_rects.empty());
  EXPECT_EQ(game->board_rect.height, 380);

  game->_layout(8);  // eight answers in one column run below the screen
  ASSERT_EQ(game->option_rects.size(), 8u);
  EXPECT_EQ(game->board_rect.height, 170);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(game->option_rects[i].height, 60);
    EXPECT_EQ(game->option_rects[i].y, 326 + 84 * static_cast<int>(i));
  }
  EXPECT_EQ(game->option_rects.back().bottom(), 974);

  // Five prompt lines make a tall prompt; four do not.
  auto five = game_with_trial(dir, {1440, 900}, Game::CLASS_SETTINGS, text_trial("a\nb\nc\nd\ne", FOUR));
  auto four = game_with_trial(dir, {1440, 900}, Game::CLASS_SETTINGS, text_trial("a\nb\nc\nd", FOUR));
  EXPECT_EQ(five->board_rect.height, 248);
  EXPECT_EQ(four->board_rect.height, 172);
}

TEST(EngineFittedText, StepsDownToTheFloorAndTheLastResort) {
  test_support::ScratchDir dir;
  std::string very_long;
  for (int i = 0; i < 60; ++i) very_long += "마음을 헤아리는 이야기 ";
  struct Case {
    ScreenSize size;
    std::string text;
    int expected;
  };
  const Case cases[] = {
      {{1440, 900}, "아끼던 물건을 잃어버렸습니다. 그 마음은?", 49},
      {{1440, 900}, very_long, 29},  // floor 30, untested last resort one below
      {{1100, 740}, very_long, 24},  // floor 25, last resort 24
      {{1100, 740}, "짧다", 40},
  };
  for (const Case& c : cases) {
    auto game = game_with_trial(dir, c.size, Game::CLASS_SETTINGS, text_trial(c.text, FOUR));
    EXPECT_EQ(game->_fitted_text_size(game->prompt_rect, c.text), c.expected)
        << c.size.width << "x" << c.size.height;
  }
}

TEST(EngineFittedText, AStoryThatNeedsWrappingFitsBelowTheLargestSize) {
  test_support::ScratchDir dir;
  const std::string story =
      "영수 씨가 안경을 책상에 두고 나갔습니다. 그 사이 딸이 안경을 서랍에 넣었습니다.\n"
      "돌아온 영수 씨는 어디를 먼저 찾아볼까요?";
  auto game = game_with_trial(dir, {1440, 900}, Game::CLASS_SETTINGS, text_trial(story, FOUR));
  const int size = game->_fitted_text_size(game->prompt_rect, story);
  // The chosen size fits, and the next larger tested size (if any) did not.
  const Font& font = game->_sized_font(size);
  const int lines = static_cast<int>(wrap_text(story, font, game->prompt_rect.width).size());
  EXPECT_LE(lines * (font.line_size() + 8) - 8, game->prompt_rect.height);
  if (size < game->settings.FONT_SIZE_MEDIUM) {
    const Font& larger = game->_sized_font(size + 2);
    const int larger_lines = static_cast<int>(wrap_text(story, larger, game->prompt_rect.width).size());
    EXPECT_GT(larger_lines * (larger.line_size() + 8) - 8, game->prompt_rect.height);
  }
}

TEST(EngineCssColor, ConvertsSequencesAndPassesOtherValues) {
  EXPECT_EQ(ChoiceGame::_css_color(std::vector<int>{48, 50, 62}), StyleValue(std::string("#30323e")));
  EXPECT_EQ(ChoiceGame::_css_color(std::vector<int>{255, 0, 16, 128}),
            StyleValue(std::string("#ff0010")));
  EXPECT_EQ(ChoiceGame::_css_color(std::string("#abcdef")), StyleValue(std::string("#abcdef")));
  EXPECT_EQ(ChoiceGame::_css_color(std::vector<int>{1, 2}), StyleValue(std::vector<int>{1, 2}));
  EXPECT_EQ(ChoiceGame::_css_color(7LL), StyleValue(7LL));
}

TEST(EngineContentBlocks, BrowserQuestionScreenHasStoryThenAnswers) {
  test_support::ScratchDir dir;
  const Trial trial("아끼던 물건을 잃어버렸습니다. 그 마음은?", "아깝고 아쉽다",
                    {"시원하다", "아깝고 아쉽다", "", "우습다"});
  auto game = game_with_trial(dir, {1440, 900}, Game::CLASS_SETTINGS, trial, /*web_build=*/true);
  game->draw();
  const std::vector<ContentBlock> blocks = game->_build_web_content_blocks();
  ASSERT_EQ(blocks.size(), 4u);  // the empty answer gets a panel but no block
  const std::vector<StyleEntry> story_style = {
      {"fontSize", 49LL}, {"fontWeight", 800LL}, {"color", std::string("#30323e")},
      {"paddingX", 16LL}, {"paddingY", 10LL}, {"lineHeight", 1.25}};
  EXPECT_EQ(blocks[0], (ContentBlock{188, 150, 1064, 132, trial.prompt, story_style}));
  const std::vector<StyleEntry> answer_style = {
      {"fontSize", 49LL}, {"fontWeight", 800LL}, {"color", std::string("#30323e")},
      {"paddingX", 14LL}, {"paddingY", 8LL}, {"lineHeight", 1.15}};
  EXPECT_EQ(blocks[1], (ContentBlock{160, 328, 1120, 115, "시원하다", answer_style}));
  EXPECT_EQ(blocks[2], (ContentBlock{160, 467, 1120, 115, "아깝고 아쉽다", answer_style}));
  EXPECT_EQ(blocks[3], (ContentBlock{160, 745, 1120, 115, "우습다", answer_style}));

  // The list returned is a copy; the next draw starts a fresh one.
  game->_reset_web_content_blocks();
  EXPECT_EQ(blocks.size(), 4u);
  EXPECT_TRUE(game->_build_web_content_blocks().empty());
}

TEST(EngineContentBlocks, DesktopCollectsNoBlocks) {
  test_support::ScratchDir dir;
  auto game = game_with_trial(dir, {1440, 900}, Game::CLASS_SETTINGS, text_trial("이야기", FOUR));
  game->draw();
  EXPECT_TRUE(game->_build_web_content_blocks().empty());
}

TEST(EngineQuestionScreen, PixelProbesOfBoardButtonsAndRing) {
  test_support::ScratchDir dir;
  auto game = game_with_trial(dir, {1440, 900}, Game::CLASS_SETTINGS, text_trial("이야기", FOUR));
  game->keyboard_focus_index = 1;
  game->draw();
  SDL_Surface* surface = game->screen->surface();
  const Palette& colors = game->settings.COLORS;
  const Color white = colors.get("WHITE");
  const Color border = colors.get("PANEL_BORDER");
  const Color accent = colors.get("ACCENT");
  const Color background = colors.get("BACKGROUND");
  using test_support::pixel_at;

  // Board (160, 130, 1120, 172): 2 px outline inside its edge, white inside, rounded corner.
  EXPECT_EQ(pixel_at(surface, 700, 130), border);
  EXPECT_EQ(pixel_at(surface, 700, 131), border);
  EXPECT_EQ(pixel_at(surface, 700, 132), white);
  EXPECT_EQ(pixel_at(surface, 700, 129), background);
  EXPECT_EQ(pixel_at(surface, 160, 131 + 30), border);
  EXPECT_EQ(pixel_at(surface, 160, 130), background);  // outside the 24 px corner arc

  // Answer 0 (160, 328, 1120, 115): 3 px outline, white fill; no ring around it.
  for (int dy = 0; dy < 3; ++dy) EXPECT_EQ(pixel_at(surface, 700, 328 + dy), border);
  EXPECT_EQ(pixel_at(surface, 300, 340), white);
  EXPECT_EQ(pixel_at(surface, 700, 324), background);

  // The ring around answer 1 (160, 467, 1120, 115): (154, 461, 1132, 127), 4 px wide, with
  // its dark edge 2 px wide just outside it.
  for (int dy = 0; dy < 4; ++dy) EXPECT_EQ(pixel_at(surface, 700, 461 + dy), accent);
  EXPECT_EQ(pixel_at(surface, 700, 460), colors.get("BLACK"));
  EXPECT_EQ(pixel_at(surface, 700, 459), colors.get("BLACK"));
  EXPECT_EQ(pixel_at(surface, 700, 458), background);
  EXPECT_EQ(pixel_at(surface, 700, 465), background);  // between ring and button
  EXPECT_EQ(pixel_at(surface, 700, 467), border);     // the button's own outline
  // The edge stands out at least 3:1 against the ground beyond it and the white answer.
  const Color edge = pixel_at(surface, 700, 459);
  EXPECT_GE(test_support::contrast_ratio(edge, pixel_at(surface, 700, 458)), 3.0);
  ASSERT_EQ(pixel_at(surface, 300, 480), white);
  EXPECT_GE(test_support::contrast_ratio(edge, pixel_at(surface, 300, 480)), 3.0);
  test_support::save_picture(surface, "question_screen");
}

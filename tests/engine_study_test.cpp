// The engine's optional features, exercised with a small content of the test's own: the
// picture cache, pictures on the board and as answers, the study phase of a question and
// level study screens.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/utf8_path.h"
#include "tests/engine_fixtures.h"

using namespace engine_fixtures;

namespace {

// Each test makes a small game of its own through the fixture, with trials, study screens and PNG
// files written to a scratch directory. A started game is then judged by what comes out of it:
// pixels of its surface, top bar texts noted by the recording renderer, or the content blocks
// meant for the page. Input is pushed first and takes effect in the next frame, so a check on its
// result has to follow that frame. The two icon tests call load_icon directly and need no game.
const std::vector<std::string> FOUR = {"가", "나", "다", "라"};

// The icon cache lives outside any game, so it is emptied before and after each test; otherwise a
// picture or a remembered failure could reach the next one.
class EngineStudy : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::ensure_sdl();
    clear_icon_cache();
  }
  void TearDown() override { clear_icon_cache(); }

  // A game over one scripted level; `web_build` selects content blocks instead of text.
  void make(std::vector<Trial> trials, std::vector<StudyScreen> screens = {}, bool web = false) {
    // Both lists are captured by copy, so the factory does not depend on make's parameters, which
    // end with the call.
    auto make_levels = [trials, screens] {
      auto levels = std::make_unique<ScriptedLevelManager>();
      levels->levels = {trials};
      if (!screens.empty()) levels->screens = {screens};
      return levels;
    };
    // A test may call make again: the assignment destroys the previous game, and the renderer it
    // held, once the new one exists.
    game = make_game(dir.path(), {1440, 900}, Game::CLASS_SETTINGS, web, make_levels);
    // The game takes ownership through ui_renderer, so this raw pointer is good only until the
    // next make. The record belongs to the fixture and carries over from one game to the next.
    renderer = new RecordingRenderer(*game, record);
    game->ui_renderer.reset(renderer);
  }

  // Tests give pictures that must be told apart different colours, so that one sampled pixel names
  // the picture drawn there.
  std::string picture(const std::string& name, int w, int h, Color color = {200, 40, 40}) {
    const std::filesystem::path path = dir.path() / name;
    write_png(path, w, h, color);
    return path_to_utf8(path);  // an absolute name stands for itself under assets/icons
  }

  // Declared first and so destroyed last: the game made on this directory is gone before the
  // directory object is.
  test_support::ScratchDir dir;
  std::unique_ptr<ChoiceGame> game;
  RendererRecord record;
  RecordingRenderer* renderer = nullptr;
};

// The right answer is the first of FOUR; a test adds the picture or study fields it needs
// afterwards.
Trial text_trial(std::string prompt) { return Trial(std::move(prompt), "가", FOUR); }

}  // namespace

TEST_F(EngineStudy, IconsFitTheirSquareWithoutEnlarging) {
  struct Case {
    int w, h, max_size, out_w, out_h;
  };
  // The longer side is brought down to max_size and the other follows: 1000x500 at 148 gives
  // 148x74. 100x50 at 400 stays as it is, and 2000x3 at 50 would scale to a height of 0.075, so a
  // side is kept at 1 px at least.
  const Case cases[] = {{1000, 500, 148, 148, 74}, {100, 50, 100, 100, 50},
                        {100, 50, 400, 100, 50},  {2000, 3, 50, 50, 1},
                        {3, 2000, 50, 1, 50}};
  for (const Case& c : cases) {
    // 100x50 comes up twice under one name, which does no harm because the cache also keys on the
    // size.
    const std::string name = picture("p" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png", c.w, c.h);
    SDL_Surface* icon = load_icon(name, c.max_size);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->w, c.out_w) << c.w << "x" << c.h << " at " << c.max_size;
    EXPECT_EQ(icon->h, c.out_h) << c.w << "x" << c.h << " at " << c.max_size;
  }
}

TEST_F(EngineStudy, IconCacheIsKeyedByNameAndSizeFailuresIncluded) {
  const std::string name = picture("cached.png", 400, 400);
  SDL_Surface* small = load_icon(name, 100);
  SDL_Surface* large = load_icon(name, 200);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_NE(small, large);
  // The same pointer means a cache hit: small is still alive, so a fresh load would have another
  // address.
  EXPECT_EQ(load_icon(name, 100), small) << "served from the cache";
  std::filesystem::remove(dir.path() / "cached.png");
  EXPECT_EQ(load_icon(name, 100), small) << "the file is not read again";

  // A failure is cached at its size; another size tries the file again.
  const std::string late = path_to_utf8(dir.path() / "late.png");
  EXPECT_EQ(load_icon(late, 100), nullptr);
  picture("late.png", 50, 50);
  EXPECT_EQ(load_icon(late, 100), nullptr);
  EXPECT_NE(load_icon(late, 120), nullptr);

  // A corrupt file is skipped.
  std::ofstream(dir.path() / "corrupt.png") << "not a picture";
  EXPECT_EQ(load_icon(path_to_utf8(dir.path() / "corrupt.png"), 100), nullptr);
}

TEST_F(EngineStudy, BoardShowsTheRowOverTheSinglePictureAndDrawsNoStory) {
  Trial trial = text_trial("이 이야기는 그려지지 않습니다");
  const Color row_color{10, 200, 10};
  const Color single_color{10, 10, 200};
  // Both the row and the single picture are set, in different colours, so the pixels show which of
  // them wins.
  trial.images = {picture("a.png", 50, 50, row_color), picture("b.png", 50, 50, row_color)};
  trial.image = picture("single.png", 80, 80, single_color);
  make({trial}, {}, /*web=*/true);
  game->_start_new_game();
  game->draw();
  SDL_Surface* surface = game->screen->surface();
  // Two 50-px pictures, never enlarged, 12 px apart and centred on the board.
  const Rect board = game->board_rect;
  // The row is 50 + 12 + 50 px wide, so each picture's centre lies 6 + 25 = 31 px from the middle
  // of the board.
  EXPECT_EQ(test_support::pixel_at(surface, board.centerx() - 6 - 25, board.centery()), row_color);
  EXPECT_EQ(test_support::pixel_at(surface, board.centerx() + 6 + 25, board.centery()), row_color);
  // The middle of the board falls in the gap of the row, where an 80-px single picture would have
  // shown.
  EXPECT_NE(test_support::pixel_at(surface, board.centerx(), board.centery()), single_color);
  const auto blocks = game->_build_web_content_blocks();
  ASSERT_EQ(blocks.size(), 4u) << "answers only: no story block under a picture row";
}

TEST_F(EngineStudy, SinglePictureThatFailsFallsBackToTheStoryOnTheDesktopOnly) {
  Trial trial = text_trial("그림 대신 이야기");
  trial.image = path_to_utf8(dir.path() / "missing.png");
  make({trial});
  game->_start_new_game();
  game->draw();
  // Any pixel that is not white inside the prompt's rectangle means the story was painted there.
  EXPECT_TRUE(test_support::any_pixel_differs(game->screen->surface(), game->prompt_rect,
                                              game->settings.COLORS.get("WHITE")));
  make({trial}, {}, /*web=*/true);
  game->_start_new_game();
  game->draw();
  EXPECT_EQ(game->_build_web_content_blocks().size(), 4u) << "no block for the story";
}

TEST_F(EngineStudy, PictureAnswersAreDrawnWithoutLabels) {
  Trial trial = text_trial("그림 답");
  const Color answer_color{250, 0, 250};
  for (int i = 0; i < 4; ++i) {
    trial.option_images.push_back(picture("o" + std::to_string(i) + ".png", 300, 300, answer_color));
  }
  make({trial}, {}, /*web=*/true);
  game->_start_new_game();
  game->draw();
  const auto blocks = game->_build_web_content_blocks();
  ASSERT_EQ(blocks.size(), 1u) << "the story only; picture answers carry no text";
  // The middle of each answer must show the picture's own colour.
  for (const Rect& rect : game->option_rects) {
    EXPECT_EQ(test_support::pixel_at(game->screen->surface(), rect.centerx(), rect.centery()),
              answer_color);
  }
  // A press on a picture answer answers it.
  push_click(answer_center(*game, trial.correct_index));
  frame(*game);
  EXPECT_EQ(game->total_score, 1);
}

TEST_F(EngineStudy, StudyPhaseHidesAnswersUntilAPress) {
  Trial trial = text_trial("외워 두세요");
  trial.study_text = "정답은 가 입니다";
  make({trial, text_trial("둘째")}, {}, /*web=*/true);
  game->_start_new_game();
  ASSERT_TRUE(game->study_phase);
  // Clearing first makes back() below speak of this draw and not of an earlier one.
  record.clear();
  game->draw();
  EXPECT_EQ(record.top_bar_center.back(), "잘 보아 두세요.");
  const auto blocks = game->_build_web_content_blocks();
  ASSERT_EQ(blocks.size(), 3u);  // story, study text, hint
  EXPECT_EQ(blocks[1].text, "정답은 가 입니다");
  // The study text ends at 328 + 107 = 435 and the hint starts 18 px below it, at 453, in the same
  // column.
  EXPECT_EQ((Rect{blocks[1].x, blocks[1].y, blocks[1].w, blocks[1].h}), (Rect{160, 328, 1120, 107}));
  EXPECT_EQ((Rect{blocks[2].x, blocks[2].y, blocks[2].w, blocks[2].h}), (Rect{160, 453, 1120, 61}));
  EXPECT_EQ(blocks[2].style[1], (StyleEntry{"fontWeight", 700LL}));
  // No ring during the study phase: the accent colour appears nowhere around the answers.
  SDL_Surface* surface = game->screen->surface();
  const Color accent = game->settings.COLORS.get("ACCENT");
  // The point lies 6 px above y 328; the same point must turn to the accent colour once the phase
  // is over.
  EXPECT_NE(test_support::pixel_at(surface, 700, 322), accent);

  // Arrow keys and choices are ignored; a press ends the phase.
  push_key(SDLK_DOWN);
  frame(*game);
  EXPECT_EQ(game->keyboard_focus_index, 0);
  EXPECT_EQ(game->total_trials, 0);
  // The corner is far from the answers, which shows that the press need not hit one to end the
  // phase.
  push_click({5, 5});
  record.clear();
  frame(*game);
  EXPECT_FALSE(game->study_phase);
  EXPECT_EQ(record.top_bar_center.back(), "알맞은 것을 골라 주세요.");
  EXPECT_EQ(test_support::pixel_at(surface, 700, 322), accent);
}

TEST_F(EngineStudy, LevelStudyScreensStepThroughThenTheFirstQuestion) {
  const StudyScreen screen{"제목", "", {"하나", "둘"}};
  // The three screens are alike, so only the counter in the top bar tells which one is up.
  make({text_trial("첫 문제")}, {screen, screen, screen});
  game->_start_new_game();
  for (int shown = 1; shown <= 3; ++shown) {
    ASSERT_TRUE(game->level_study_active());
    record.clear();
    game->draw();
    EXPECT_EQ(record.top_bar_right.back(),
              std::vector<std::string>{std::to_string(shown) + " / 3"});
    EXPECT_EQ(record.top_bar_center.back(), "잘 보아 두세요.");
    // Screens 1 and 3 are left with the space key; screen 2 first gets an arrow, which must leave
    // study_index at 1, and then a click.
    push_key(shown % 2 ? SDLK_SPACE : SDLK_DOWN);  // arrows do nothing here
    if (shown % 2 == 0) {
      frame(*game);
      EXPECT_EQ(game->study_index, shown - 1);
      push_click({700, 450});
    }
    frame(*game);
  }
  EXPECT_FALSE(game->level_study_active());
  record.clear();
  game->draw();
  EXPECT_EQ(record.top_bar_left.back()[1], "문항 1 / 1");
  // The press that closed the last screen was not also taken as an answer to the question.
  EXPECT_EQ(game->total_trials, 0);
}

TEST_F(EngineStudy, StudyScreenLineSteps) {
  struct Case {
    bool title;
    // Only zero or not matters here: the picture used is 260 px high whatever the number says.
    int picture_height;  // 0: none
    int lines;
    int line_step;
    int line_size;
  };
  // More lines mean a smaller step and smaller type: with title and picture, 3, 4 and 6 lines take
  // 3 x 82 = 246, 4 x 64 = 256 and 6 x 42 = 252 px.
  const Case cases[] = {
      {true, 260, 3, 82, 49},
      {true, 260, 4, 64, 42},
      {true, 260, 6, 42, 34},
      {false, 0, 8, 76, 50},
  };
  const std::string tall_picture = picture("tall.png", 260, 260);
  for (const Case& c : cases) {
    StudyScreen screen;
    if (c.title) screen.title = "제목";
    if (c.picture_height) screen.image = tall_picture;
    for (int i = 0; i < c.lines; ++i) screen.lines.push_back("줄 " + std::to_string(i + 1));
    make({text_trial("문제")}, {screen}, /*web=*/true);
    game->_start_new_game();
    game->draw();
    const auto blocks = game->_build_web_content_blocks();
    // A title has a block of its own before the lines, while a picture adds none. The hint comes
    // last, so a title and 3 lines make 5 blocks.
    const std::size_t first_line = c.title ? 1 : 0;
    ASSERT_EQ(blocks.size(), first_line + c.lines + 1);
    for (int i = 0; i < c.lines; ++i) {
      const ContentBlock& block = blocks[first_line + i];
      EXPECT_EQ(block.h, c.line_step);
      EXPECT_EQ(block.style[0], (StyleEntry{"fontSize", static_cast<long long>(c.line_size)}));
    }
    if (c.lines > 1) {
      // The distance between lines equals the height of a block, so the blocks touch without
      // overlapping.
      EXPECT_EQ(blocks[first_line + 1].y - blocks[first_line].y, c.line_step);
    }
    const ContentBlock& hint = blocks.back();
    // The hint keeps its place whatever stands above it, ending at 806 + 61 = 867 of the 900 px.
    EXPECT_EQ((Rect{hint.x, hint.y, hint.w, hint.h}), (Rect{160, 806, 1120, 61}));
  }
}

// The game in a window of another size than its picture: a window the player shrank and
// the full screen that F11 gives (on the dummy driver's 1024 x 768 display) show the whole
// picture scaled; presses land on what they look at and a press on the margin reaches
// nothing; F11 is the desktop's alone.
#include <gtest/gtest.h>

#include "platform/presentation.h"
#include "tests/engine_fixtures.h"
#include "tests/test_system.h"

using namespace engine_fixtures;
using test_support::pixel_at;

namespace {

// One level of two questions whose right answers are the third and the first option.
std::function<std::unique_ptr<LevelManagerContract>()> two_questions() {
  return [] {
    auto levels = std::make_unique<ScriptedLevelManager>();
    levels->levels = {{Trial("첫째 이야기", "다", {"가", "나", "다", "라"}),
                       Trial("둘째 이야기", "마", {"마", "바", "사", "아"})}};
    return levels;
  };
}

// The window pixel that shows logical point `p` of the game's picture.
Point on_window(const ChoiceGame& game, Point p) {
  const Rect placed = game.screen->picture_placement();
  return {placed.x + (2 * p.x + 1) * placed.width / (2 * game.screen->width()),
          placed.y + (2 * p.y + 1) * placed.height / (2 * game.screen->height())};
}

// Runs frames until the feedback message has moved the game on.
void finish_feedback(ChoiceGame& game) {
  ASSERT_EQ(game.state, GAME_STATES.FEEDBACK);
  frames_until_state_changes(game, 500, /*draw=*/false);
  game.draw();
}

}  // namespace

TEST(EngineWindow, PressesInASmallerWindowLandOnWhatTheyShow) {
  test_support::ScratchDir dir;
  auto game = make_game(dir.path(), {1440, 900}, Game::CLASS_SETTINGS, false, two_questions());
  const Color background = game->settings.COLORS.get("BACKGROUND");
  push_key(SDLK_RETURN);
  frame(*game);
  ASSERT_EQ(game->state, GAME_STATES.PLAYING);

  // The player shrinks the window to 800 x 450: the picture is 720 x 450 in its middle.
  SDL_SetWindowSize(game->window.get(), 800, 450);
  frame(*game);
  ASSERT_EQ(game->screen->picture_placement(), (Rect{40, 0, 720, 450}));
  SDL_Surface* shown = SDL_GetWindowSurface(game->window.get());
  ASSERT_EQ(shown->w, 800);
  EXPECT_EQ(pixel_at(shown, 20, 225), background) << "the margin";
  EXPECT_EQ(pixel_at(shown, 779, 225), background) << "the margin";
  const Point board = on_window(*game, game->board_rect.center());
  EXPECT_EQ(pixel_at(shown, board.x, board.y), game->settings.COLORS.get("WHITE"));
  test_support::save_picture(shown, "window_800x450_question");
  EXPECT_EQ(game->option_rects, (std::vector<Rect>{{160, 328, 1120, 115}, {160, 467, 1120, 115},
                                                   {160, 606, 1120, 115}, {160, 745, 1120, 115}}))
      << "the layout keeps its logical size";

  // Presses on the margin, beside the answers, reach nothing.
  for (const Point margin : {Point{5, 400}, Point{795, 200}, Point{39, 225}}) {
    push_click(margin);
    frame(*game);
    EXPECT_EQ(game->state, GAME_STATES.PLAYING) << margin.x << "," << margin.y;
  }
  push_finger(10.5f / 800, 300.5f / 450);
  frame(*game);
  EXPECT_EQ(game->state, GAME_STATES.PLAYING);
  EXPECT_EQ(game->total_trials, 0);

  // A click on the third answer where the window shows it chooses it (right).
  push_click(on_window(*game, answer_center(*game, 2)));
  frame(*game);
  EXPECT_EQ(game->total_trials, 1);
  EXPECT_EQ(game->total_score, 1);
  finish_feedback(*game);
  // A finger on the second answer where the window shows it chooses it (wrong).
  const Point second = on_window(*game, answer_center(*game, 1));
  push_finger((second.x + 0.5f) / 800, (second.y + 0.5f) / 450);
  frame(*game);
  EXPECT_EQ(game->total_trials, 2);
  EXPECT_EQ(game->total_score, 1);
  // Near the edge of an answer, the press still falls on it.
  const Rect third = game->option_rects[2];
  for (const Point edge : {Point{third.x + 1, third.y + 1}, Point{third.right() - 2, third.bottom() - 2}}) {
    EXPECT_EQ(game->screen->to_picture(on_window(*game, edge)).has_value(), true);
    EXPECT_TRUE(third.contains(*game->screen->to_picture(on_window(*game, edge))));
  }
}

TEST(EngineWindow, F11ShowsTheWholeGameOnTheFullScreenAndBack) {
  if (!test_system::DUMMY_FULL_SCREEN_RESIZES) {
    GTEST_SKIP() << "this system's dummy video driver does not resize a window made full screen";
  }
  test_support::ScratchDir dir;
  auto game = make_game(dir.path(), {1100, 740}, Game::CLASS_SETTINGS, false, two_questions());
  const Color background = game->settings.COLORS.get("BACKGROUND");
  frame(*game);
  push_key(SDLK_F11);
  frame(*game);
  frame(*game);  // the window's own size events
  ASSERT_TRUE(game->screen->fills_window());
  SDL_DisplayMode display{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &display), 0);
  ASSERT_EQ(game->screen->window_size(), (Size{display.w, display.h}));
  const Rect placed = place_picture(display.w, display.h, 1100, 740, true);
  EXPECT_EQ(game->screen->picture_placement(), placed);
  SDL_Surface* shown = SDL_GetWindowSurface(game->window.get());
  test_support::save_picture(shown, "full_screen_start");
  if (placed.y > 0) {
    EXPECT_FALSE(test_support::any_pixel_differs(shown, {0, 0, display.w, placed.y}, background));
  }

  // On the start screen every press starts a game, but not one on the margin.
  if (placed.y > 0) {
    push_click({display.w / 2, placed.y - 1});
    frame(*game);
    EXPECT_EQ(game->state, GAME_STATES.MENU) << "a press on the margin reaches nothing";
  }
  // Off the record button in the middle of the start screen, which opens the progress screen.
  push_click(on_window(*game, {550, 520}));
  frame(*game);
  ASSERT_EQ(game->state, GAME_STATES.PLAYING);
  test_support::save_picture(SDL_GetWindowSurface(game->window.get()), "full_screen_question");

  // The answers are pressed where the full screen shows them.
  push_click(on_window(*game, answer_center(*game, 0)));  // wrong
  frame(*game);
  EXPECT_EQ(game->total_trials, 1);
  EXPECT_EQ(game->total_score, 0);
  finish_feedback(*game);
  push_click(on_window(*game, answer_center(*game, 0)));  // right
  frame(*game);
  EXPECT_EQ(game->total_score, 1);

  // F11 again: a window again, the picture placed by the window's size alone (the dummy
  // driver keeps the full screen's size), and at its own size in a window of that size.
  push_key(SDLK_F11);
  frame(*game);
  frame(*game);
  EXPECT_FALSE(game->screen->fills_window());
  const Size windowed = game->screen->window_size();
  EXPECT_EQ(game->screen->picture_placement(),
            place_picture(windowed.width, windowed.height, 1100, 740, false));
  SDL_SetWindowSize(game->window.get(), 1100, 740);
  frame(*game);
  EXPECT_EQ(game->screen->picture_placement(), (Rect{0, 0, 1100, 740}));
  EXPECT_EQ(game->screen->to_picture({1099, 739}), (Point{1099, 739}));
  EXPECT_EQ(game->screen->to_picture({1100, 10}), std::nullopt);
}

TEST(EngineWindow, TheBrowserBuildLeavesF11ToThePage) {
  test_support::ScratchDir dir;
  auto game = make_game(dir.path(), {1440, 900}, Game::CLASS_SETTINGS, true, two_questions());
  frame(*game);
  push_key(SDLK_F11);
  frame(*game);
  EXPECT_FALSE(game->screen->fills_window());
  EXPECT_EQ(game->screen->window_size(), (Size{1440, 900}));
  EXPECT_EQ(game->state, GAME_STATES.MENU);
}

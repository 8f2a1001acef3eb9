// The renderer captures of the browser build: what each of the six operations records, that
// the later call in a frame wins and every frame starts from an empty record, that nothing is
// drawn into the canvas in their place, and how the overlay is installed (or not) on a game.
#include <gtest/gtest.h>

#include "tests/web_overlay_fixtures.h"
#include "web/web_dom_overlay.h"

using namespace web_dom_overlay;
using namespace web_overlay_fixtures;

namespace {

// Painted over the canvas before the calls under test, so a pixel of another colour afterwards
// means something was drawn.
const Color CANVAS_FILL{12, 34, 56};

void fill_canvas(ChoiceGame& game) {
  SDL_Surface* surface = game.screen->surface();
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, CANVAS_FILL.r, CANVAS_FILL.g, CANVAS_FILL.b));
}

// Compares the whole canvas with CANVAS_FILL, so it means something only after fill_canvas; a draw
// in that exact colour would go unnoticed.
bool canvas_touched(ChoiceGame& game) {
  return test_support::any_pixel_differs(game.screen->surface(),
                                         {0, 0, game.settings.SCREEN_WIDTH, game.settings.SCREEN_HEIGHT},
                                         CANVAS_FILL);
}

// A browser-build game with the overlay installed, for tests that call the renderer directly.
// Member order matters: destruction runs in reverse, so the overlay goes before the game it refers
// to and the page whose address it was given, and the scratch folder outlives the game that was
// given its path.
struct Installed {
  test_support::ScratchDir dir;
  FakePage page;
  std::unique_ptr<ChoiceGame> game;
  std::unique_ptr<WebOverlay> overlay;

  // The game has to exist before the overlay, which is built around it. The final true selects the
  // browser build; with false, apply_web_dom_overlay returns null and there would be no capture to
  // read.
  Installed() {
    game = make_web_game(dir.path(), two_short_levels());
    overlay = apply_web_dom_overlay(*game, "orbela_75", &page, true);
  }
};

}  // namespace

TEST(WebOverlayCaptures, EachOperationRecordsAndDrawsNothing) {
  Installed installed;
  ChoiceGame& game = *installed.game;
  // A reference to the overlay's own record, so every check below sees the latest renderer call
  // without fetching it again.
  OverlayCapture& capture = installed.overlay->capture;
  UIRenderer& renderer = *game.ui_renderer;
  // Filled once, before the first operation, so the single check at the end covers all six.
  fill_canvas(game);

  // The start screen has no entry in the record: all three stay empty after the call.
  renderer.draw_menu();
  EXPECT_FALSE(capture.hud.has_value());
  EXPECT_EQ(capture.toast, "");
  EXPECT_FALSE(capture.modal.has_value());

  renderer.draw_top_bar({"단계 1", "문항 2 / 4"}, std::string("가운데"),
                        std::vector<std::string>{"점수 1"});
  EXPECT_EQ(capture.hud, (HudRecord{{"단계 1", "문항 2 / 4"}, "가운데", {"점수 1"}}));

  // Only the text is kept; the colour argument has no counterpart in the toast.
  renderer.draw_feedback("맞았습니다.", Color{1, 2, 3});
  EXPECT_EQ(capture.toast, "맞았습니다.");

  // The flag is not among the arguments of _capture_level_complete, so the expected dialog is
  // built from the lines alone.
  renderer.draw_level_complete({"이번 단계 점수 3 / 4"}, true);
  EXPECT_EQ(capture.modal, _capture_level_complete({"이번 단계 점수 3 / 4"}));
  // Literal values are checked too, because comparing with the helper's result alone would not
  // show a mistake inside the helper.
  EXPECT_EQ(capture.modal->primaryAction, "next");
  EXPECT_EQ(capture.modal->modalLines, std::vector<std::string>{"이번 단계 점수 3 / 4"});

  renderer.draw_game_complete({"전체 점수 61 / 80"});
  EXPECT_EQ(capture.modal, _capture_game_complete({"전체 점수 61 / 80"}));
  EXPECT_EQ(capture.modal->modalLines, std::vector<std::string>{"전체 점수 61 / 80"});

  // The scroll position 7 is not part of the expected record, and the guide's own text does not
  // travel in modalLines.
  renderer.draw_license(7);
  EXPECT_EQ(capture.modal, _capture_license());
  EXPECT_TRUE(capture.modal->modalLines.empty());

  EXPECT_FALSE(canvas_touched(game));
}

TEST(WebOverlayCaptures, TopBarWithoutCentreOrRightGivesEmptyEntries) {
  Installed installed;
  UIRenderer& renderer = *installed.game->ui_renderer;
  const OverlayCapture& capture = installed.overlay->capture;

  renderer.draw_top_bar({"왼쪽"}, std::nullopt, std::nullopt);
  EXPECT_EQ(capture.hud, (HudRecord{{"왼쪽"}, "", {}}));

  // A bar with nothing in it still counts as drawn: hud holds an empty HudRecord, which is not
  // equal to an unset optional.
  renderer.draw_top_bar({}, std::string(""), std::vector<std::string>{});
  EXPECT_EQ(capture.hud, (HudRecord{}));
}

TEST(WebOverlayCaptures, LaterCallInAFrameWins) {
  Installed installed;
  UIRenderer& renderer = *installed.game->ui_renderer;
  const OverlayCapture& capture = installed.overlay->capture;

  // The renderer is called directly, with no overlay draw between the calls, so they act as one
  // frame. The three dialogs share one slot, and each replaces the one before.
  renderer.draw_level_complete({"이번 단계 점수 1 / 4"}, false);
  renderer.draw_license(0);
  EXPECT_EQ(capture.modal, _capture_license());
  renderer.draw_game_complete({"전체 점수 2 / 8"});
  EXPECT_EQ(capture.modal, _capture_game_complete({"전체 점수 2 / 8"}));

  renderer.draw_top_bar({"처음"}, std::string("가"), std::vector<std::string>{"1"});
  // The bar is replaced as a whole: the centre "가" and the right "1" of the first call must not
  // survive into the second.
  renderer.draw_top_bar({"나중"}, std::nullopt, std::nullopt);
  EXPECT_EQ(capture.hud, (HudRecord{{"나중"}, "", {}}));

  renderer.draw_feedback("처음", Color{});
  renderer.draw_feedback("나중", Color{});
  EXPECT_EQ(capture.toast, "나중");
}

// The record starts empty in every frame: the message leaves the payload in the frame its
// countdown ends, though the question screen goes on.
TEST(WebOverlayCaptures, EachFrameStartsFromAnEmptyRecord) {
  Installed installed;
  ChoiceGame& game = *installed.game;
  WebOverlay& overlay = *installed.overlay;
  reach_state(game, overlay, GAME_STATES.FEEDBACK);
  ASSERT_EQ(_build_payload(game, overlay.capture).toastText, "맞았습니다.");

  // The limit of 100 frames keeps a countdown that never ends from hanging the test; the state
  // check below would then fail. The loop stops right after the frame that brings the timer to 0,
  // so the checks see that very frame's record.
  int frames = 0;
  while (game.feedback_timer > 0 && frames++ < 100) web_frame(game, overlay);
  EXPECT_EQ(game.state, GAME_STATES.PLAYING);
  EXPECT_EQ(game.level_manager->get_level_info().question, 2);
  EXPECT_EQ(overlay.capture.toast, "");
  EXPECT_EQ(_build_payload(game, overlay.capture).toastText, "");
  // The record still matches what the page last received, so the payload without the message was
  // handed over, not just captured.
  EXPECT_EQ(installed.page.received.back(), encode_payload(_build_payload(game, overlay.capture)));

  // A screen with no status bar leaves none behind from the question before it.
  game.state = GAME_STATES.LICENSE;
  // Only the draw runs, so no event or page action can change the state set just above.
  overlay.draw();
  EXPECT_FALSE(overlay.capture.hud.has_value());
  EXPECT_TRUE(_build_payload(game, overlay.capture).leftLines.empty());
}

// The canvas of the browser build carries no start screen and no status bar: only the
// background, the board, the answer panels and the focus ring.
TEST(WebOverlayCaptures, CanvasShowsNoRendererScreens) {
  Installed installed;
  ChoiceGame& game = *installed.game;
  const Color background = game.settings.COLORS.get("BACKGROUND");
  SDL_Surface* surface = game.screen->surface();
  const Rect whole{0, 0, game.settings.SCREEN_WIDTH, game.settings.SCREEN_HEIGHT};

  installed.overlay->draw();  // the start screen
  EXPECT_FALSE(test_support::any_pixel_differs(surface, whole, background));
  game.state = GAME_STATES.LICENSE;
  installed.overlay->draw();
  EXPECT_FALSE(test_support::any_pixel_differs(surface, whole, background));

  game.start_level(0);
  installed.overlay->draw();
  // The strip from the top edge down to the board must be plain background, while the board itself
  // must not be; the second check shows that the question really was drawn.
  EXPECT_FALSE(test_support::any_pixel_differs(surface, {0, 0, whole.width, game.board_rect.y},
                                               background));
  EXPECT_TRUE(test_support::any_pixel_differs(surface, game.board_rect, background));
}

TEST(WebOverlayCaptures, InstallingTakesOverTheFontsOfTheReplacedRenderer) {
  test_support::ScratchDir dir;
  FakePage page;
  auto game = make_web_game(dir.path(), two_short_levels());
  // Addresses are noted before installing because the renderer is about to be replaced. Equal
  // addresses afterwards prove that the same font objects were handed on, not loaded again.
  const Font* large = game->ui_renderer->font_large.get();
  const Font* medium = game->ui_renderer->font_medium.get();
  const Font* small = game->ui_renderer->font_small.get();
  const UIRenderer* replaced = game->ui_renderer.get();

  auto overlay = apply_web_dom_overlay(*game, "orbela_75", &page, true);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(&overlay->game, game.get());
  EXPECT_NE(game->ui_renderer.get(), replaced);
  ASSERT_NE(dynamic_cast<CapturingRenderer*>(game->ui_renderer.get()), nullptr);
  EXPECT_EQ(game->ui_renderer->font_large.get(), large);
  EXPECT_EQ(game->ui_renderer->font_medium.get(), medium);
  EXPECT_EQ(game->ui_renderer->font_small.get(), small);
  // Comparing addresses shows that the new renderer works on the game's own screen and language
  // manager, not on copies.
  EXPECT_EQ(&game->ui_renderer->screen, game->screen.get());
  EXPECT_EQ(&game->ui_renderer->lang, game->language_manager.get());
}

TEST(WebOverlayCaptures, OutsideTheBrowserBuildTheGameIsLeftAsItWas) {
  test_support::ScratchDir dir;
  FakePage page;
  auto game = make_web_game(dir.path(), two_short_levels());
  const UIRenderer* renderer = game->ui_renderer.get();

  // The last argument is the only difference from a normal installation: with false there is no
  // overlay and the renderer object stays the same.
  EXPECT_EQ(apply_web_dom_overlay(*game, "orbela_75", &page, false), nullptr);
  EXPECT_EQ(game->ui_renderer.get(), renderer);
  EXPECT_EQ(dynamic_cast<CapturingRenderer*>(game->ui_renderer.get()), nullptr);

  // The renderer still draws its start screen into the canvas, and the page hears nothing.
  page.pending.push_back(text_value("start"));
  // A plain engine frame, since there is no overlay to run. The waiting "start" stays unread, so
  // the game remains on its start screen.
  engine_fixtures::frame(*game);
  EXPECT_TRUE(test_support::any_pixel_differs(
      game->screen->surface(), {0, 0, game->settings.SCREEN_WIDTH, game->settings.SCREEN_HEIGHT},
      game->settings.COLORS.get("BACKGROUND")));
  EXPECT_EQ(game->state, GAME_STATES.MENU);
  EXPECT_EQ(page.consume_calls, 0);
  EXPECT_TRUE(page.set_state_calls.empty());
}

// With no renderer to replace, none is created, yet the overlay still works: its update takes the
// page's "start", begins the game and focuses the canvas once.
TEST(WebOverlayCaptures, GameWithoutARendererGetsTheWrappersOnly) {
  test_support::ScratchDir dir;
  FakePage page;
  auto game = make_web_game(dir.path(), two_short_levels());
  game->ui_renderer.reset();
  auto overlay = apply_web_dom_overlay(*game, "orbela_75", &page, true);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(game->ui_renderer, nullptr);
  page.pending.push_back(text_value("start"));
  overlay->update();
  EXPECT_EQ(game->state, GAME_STATES.PLAYING);
  EXPECT_EQ(page.focus_calls, 1);
}

// The page's actions: every action in every state of a real game (what changes, whether the
// canvas gets the focus, which session rows are written), and the cases where one action's
// side effects matter: totals, a leftover feedback countdown, the guide's scroll, next level,
// the guide opened from the page's start screen.
#include <gtest/gtest.h>

#include "tests/web_overlay_fixtures.h"
#include "web/web_dom_overlay.h"

using namespace web_dom_overlay;
using namespace web_overlay_fixtures;
using engine_fixtures::push_key;
using engine_fixtures::push_wheel;

namespace {

struct Outcome {
  std::string_view state;             // the state after the action
  bool focused;                       // whether the canvas was given the focus
  std::vector<std::string> new_rows;  // statuses of the session rows the action wrote
};

}  // namespace

class WebOverlayActions : public WebOverlayOnPage {};

TEST_F(WebOverlayActions, EachActionInEachState) {
  const std::optional<std::string> actions[] = {"start", "next",    "menu",
                                                "guide", "restart", std::nullopt};
  const Outcome NOTHING_IN_MENU{GAME_STATES.MENU, false, {}};
  const Outcome NOTHING_IN_PLAYING{GAME_STATES.PLAYING, false, {}};
  const Outcome NOTHING_IN_FEEDBACK{GAME_STATES.FEEDBACK, false, {}};
  const Outcome NOTHING_IN_LEVEL{GAME_STATES.LEVEL_COMPLETE, false, {}};
  const Outcome NOTHING_IN_GAME{GAME_STATES.GAME_COMPLETE, false, {}};
  const Outcome NOTHING_IN_GUIDE{GAME_STATES.LICENSE, false, {}};
  struct Row {
    std::string_view state;
    Outcome outcomes[6];  // in the order of `actions`
  };
  const Row rows[] = {
      {GAME_STATES.MENU,
       {{GAME_STATES.PLAYING, true, {}},
        NOTHING_IN_MENU,
        NOTHING_IN_MENU,
        {GAME_STATES.LICENSE, true, {}},
        NOTHING_IN_MENU,
        NOTHING_IN_MENU}},
      {GAME_STATES.PLAYING,
       {NOTHING_IN_PLAYING, NOTHING_IN_PLAYING, NOTHING_IN_PLAYING, NOTHING_IN_PLAYING,
        NOTHING_IN_PLAYING, NOTHING_IN_PLAYING}},
      {GAME_STATES.FEEDBACK,
       {NOTHING_IN_FEEDBACK, NOTHING_IN_FEEDBACK, NOTHING_IN_FEEDBACK, NOTHING_IN_FEEDBACK,
        NOTHING_IN_FEEDBACK, NOTHING_IN_FEEDBACK}},
      {GAME_STATES.LEVEL_COMPLETE,
       {NOTHING_IN_LEVEL,
        {GAME_STATES.PLAYING, true, {}},
        {GAME_STATES.MENU, true, {"stopped"}},
        NOTHING_IN_LEVEL,
        NOTHING_IN_LEVEL,
        NOTHING_IN_LEVEL}},
      {GAME_STATES.GAME_COMPLETE,
       {NOTHING_IN_GAME,
        NOTHING_IN_GAME,
        {GAME_STATES.MENU, true, {}},
        NOTHING_IN_GAME,
        NOTHING_IN_GAME,
        NOTHING_IN_GAME}},
      {GAME_STATES.LICENSE,
       {NOTHING_IN_GUIDE,
        NOTHING_IN_GUIDE,
        {GAME_STATES.MENU, true, {}},
        NOTHING_IN_GUIDE,
        NOTHING_IN_GUIDE,
        NOTHING_IN_GUIDE}},
  };
  for (const Row& row : rows) {
    for (std::size_t index = 0; index < std::size(actions); ++index) {
      const std::optional<std::string>& action = actions[index];
      const Outcome& outcome = row.outcomes[index];
      SCOPED_TRACE(std::string(row.state) + " / " + action.value_or("(none)"));
      install();
      reach_state(*game, *overlay, row.state);
      ASSERT_EQ(game->state, row.state);
      const std::size_t rows_before = session_rows(*game).size();
      const bool session_before = game->session_active;
      const int focus_before = page.focus_calls;

      if (action) page.pending.push_back(text_value(*action));
      overlay->update();

      EXPECT_EQ(game->state, outcome.state);
      EXPECT_EQ(page.focus_calls - focus_before, outcome.focused ? 1 : 0);
      const std::vector<std::string> statuses = session_statuses(*game);
      EXPECT_EQ(std::vector<std::string>(statuses.begin() + static_cast<long>(rows_before),
                                         statuses.end()),
                outcome.new_rows);
      if (!outcome.focused) {
        EXPECT_EQ(game->session_active, session_before);
      }
    }
  }
}

TEST_F(WebOverlayActions, ActionShowsInThePayloadOfTheSameFrameOnePerFrame) {
  install();
  web_frame(*game, *overlay);
  page.pending = {text_value("start"), text_value("menu")};

  web_frame(*game, *overlay);
  EXPECT_EQ(game->state, GAME_STATES.PLAYING);
  EXPECT_EQ(page.pending.size(), 1u);  // the second press waits for a later frame
  EXPECT_EQ(page.received.back(), encode_payload(_build_payload(*game, overlay->capture)));
  EXPECT_FALSE(_build_payload(*game, overlay->capture).menuVisible);
  EXPECT_TRUE(_build_payload(*game, overlay->capture).hudVisible);
}

// "menu" keeps the totals; "start" then sets both to 0, so the next total line counts only
// the new game's questions.
TEST_F(WebOverlayActions, StartAfterAFinishedGameCountsOnlyTheNewGame) {
  install();
  reach_state(*game, *overlay, GAME_STATES.GAME_COMPLETE);
  ASSERT_EQ(game->total_trials, 4);

  page.pending.push_back(text_value("menu"));
  web_frame(*game, *overlay);
  ASSERT_EQ(game->state, GAME_STATES.MENU);
  ASSERT_EQ(game->total_trials, 4);
  page.pending.push_back(text_value("start"));
  web_frame(*game, *overlay);
  EXPECT_EQ(game->state, GAME_STATES.PLAYING);
  EXPECT_EQ(game->total_score, 0);
  EXPECT_EQ(game->total_trials, 0);
  EXPECT_EQ(game->level_manager->current_level, 0);

  // The second game: one wrong answer, then right ones, with the page's "next" between levels.
  push_key(SDLK_DOWN);
  for (int answer = 0; answer < 4; ++answer) {
    push_key(SDLK_SPACE);
    web_frame(*game, *overlay);
    web_frames_until_state_changes(*game, *overlay);
    if (game->state == GAME_STATES.LEVEL_COMPLETE) {
      page.pending.push_back(text_value("next"));
      web_frame(*game, *overlay);
    }
  }
  ASSERT_EQ(game->state, GAME_STATES.GAME_COMPLETE);
  EXPECT_EQ(_build_payload(*game, overlay->capture).modalLines,
            std::vector<std::string>{"전체 점수 3 / 4"});
  EXPECT_EQ(session_statuses(*game), (std::vector<std::string>{"completed", "completed"}));
}

// A question left with Esc during its message leaves the countdown running; "start" clears it,
// so the new game's first question shows no old message and does not move on by itself.
TEST_F(WebOverlayActions, StartClearsALeftoverFeedbackCountdown) {
  install();
  reach_state(*game, *overlay, GAME_STATES.FEEDBACK);
  push_key(SDLK_ESCAPE);
  web_frame(*game, *overlay);
  ASSERT_EQ(game->state, GAME_STATES.MENU);
  ASSERT_GT(game->feedback_timer, 0);

  page.pending.push_back(text_value("start"));
  web_frame(*game, *overlay);
  EXPECT_EQ(game->feedback_timer, 0);
  EXPECT_EQ(game->feedback_text, "");
  EXPECT_EQ(_build_payload(*game, overlay->capture).toastText, "");
  for (int frame = 0; frame < 70; ++frame) web_frame(*game, *overlay);
  EXPECT_EQ(game->state, GAME_STATES.PLAYING);
  EXPECT_EQ(game->level_manager->get_level_info().question, 1);
  EXPECT_EQ(session_statuses(*game), std::vector<std::string>{"stopped"});
}

TEST_F(WebOverlayActions, MenuFromTheGuideResetsItsScroll) {
  install();
  reach_state(*game, *overlay, GAME_STATES.LICENSE);
  push_wheel(-1);  // toward the user: further down the guide
  web_frame(*game, *overlay);
  ASSERT_EQ(game->license_scroll_offset, 1);

  page.pending.push_back(text_value("menu"));
  web_frame(*game, *overlay);
  EXPECT_EQ(game->state, GAME_STATES.MENU);
  EXPECT_EQ(game->license_scroll_offset, 0);
  EXPECT_TRUE(session_rows(*game).empty());
}

TEST_F(WebOverlayActions, NextStartsTheFollowingLevelAtItsFirstQuestion) {
  install();
  reach_state(*game, *overlay, GAME_STATES.LEVEL_COMPLETE);
  ASSERT_TRUE(game->session_active);

  page.pending.push_back(text_value("next"));
  web_frame(*game, *overlay);
  EXPECT_EQ(game->state, GAME_STATES.PLAYING);
  EXPECT_EQ(game->level_manager->current_level, 1);
  EXPECT_EQ(game->level_manager->get_level_info().question, 1);
  EXPECT_TRUE(game->session_active);
  EXPECT_TRUE(session_rows(*game).empty());
  EXPECT_EQ(game->total_score, 2);  // the totals run on across levels
  EXPECT_EQ(_build_payload(*game, overlay->capture).leftLines,
            (std::vector<std::string>{"단계 2", "문항 1 / 2"}));
}

// "guide" from the page's start screen opens the guide at its top, shows its dialog in the
// same frame, and "menu" brings the start screen back; no session is started on the way.
TEST_F(WebOverlayActions, GuideFromTheStartScreenOpensTheGuideAtItsTop) {
  install();
  reach_state(*game, *overlay, GAME_STATES.LICENSE);
  push_wheel(-1);  // one row down: the guide scrolls no further than its last row
  web_frame(*game, *overlay);
  push_key(SDLK_ESCAPE);
  web_frame(*game, *overlay);
  ASSERT_EQ(game->state, GAME_STATES.MENU);
  ASSERT_EQ(game->license_scroll_offset, 1) << "Esc leaves the guide where it was scrolled";

  page.pending.push_back(text_value("guide"));
  web_frame(*game, *overlay);
  EXPECT_EQ(game->state, GAME_STATES.LICENSE);
  EXPECT_EQ(game->license_scroll_offset, 0);
  const StatePayload payload = _build_payload(*game, overlay->capture);
  EXPECT_TRUE(payload.modalVisible);
  EXPECT_EQ(payload.modalKicker, "GUIDE");
  EXPECT_EQ(page.received.back(), encode_payload(payload));

  page.pending.push_back(text_value("menu"));
  web_frame(*game, *overlay);
  EXPECT_EQ(game->state, GAME_STATES.MENU);
  EXPECT_FALSE(game->session_active);
  EXPECT_TRUE(session_rows(*game).empty());
}

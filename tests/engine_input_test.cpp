// Presses and keys as a player makes them: a pointer or finger press that comes within the
// guard time after the screen changed (the tail of a double-click, or a press queued before
// the change) does nothing, after every kind of screen change; keys are never held back; and
// text input stays off, so an input method cannot take a letter key for itself. Events go
// through SDL's real queue with their own timestamps; the game's clock is the test's.
#include <gtest/gtest.h>

#include <functional>

#include "platform/platform_utils.h"
#include "tests/engine_fixtures.h"
#include "tests/sdl_events.h"
#include "tests/web_overlay_fixtures.h"

using namespace engine_fixtures;

namespace {

// The clock reading at which the screen under test changes; everything before it happens
// at least a second earlier.
constexpr Uint32 CHANGE_AT = 1'000'000;

// What a press can change; a press acted when any of it differs afterwards.
struct Seen {
  std::string state;
  int trials = 0;
  int study_index = 0;
  bool study_phase = false;
  int level = 0;
  bool operator==(const Seen&) const = default;
};

Seen seen(const ChoiceGame& game) {
  return {std::string(game.state), game.total_trials, game.study_index, game.study_phase,
          game.level_manager->current_level};
}

Trial story(std::string prompt) {
  return web_overlay_fixtures::story(std::move(prompt), {"가", "나", "다", "라"});
}

Trial studied(std::string prompt) {
  Trial trial = story(std::move(prompt));
  trial.study_text = "잘 기억해 두세요";
  return trial;
}

// A game over scripted levels whose clock the test sets; the player's own presses (those
// that bring the game to the screen under test) come a second after the clock's reading.
class GuardedGame {
 public:
  GuardedGame(const std::filesystem::path& dir, std::vector<std::vector<Trial>> levels,
              std::vector<std::vector<StudyScreen>> screens = {}, bool web = false) {
    auto make_levels = [levels, screens] {
      auto manager = std::make_unique<ScriptedLevelManager>();
      manager->levels = levels;
      manager->screens = screens;
      return manager;
    };
    game = make_game(dir, {1440, 900}, Game::CLASS_SETTINGS, web, make_levels);
    game->ticks = [this] { return now; };
  }

  void key(SDL_Keycode key) {
    now += 1000;
    push_key_at(key, now);
    frame(*game, false);
  }
  void press(Point position) {
    now += 1000;
    push_click_at(position, now);
    frame(*game, false);
  }
  // Right answers until the state changes, waiting out each message.
  void answer_right() {
    key(SDLK_RETURN);
    ASSERT_EQ(game->state, GAME_STATES.FEEDBACK);
  }
  void wait_out_message() {
    now += 1000;
    frames_until_state_changes(*game, 500, false);
  }

  // Where a press acts on the screen now shown: the first answer while a question waits for
  // one, anywhere else otherwise.
  Point press_point() const {
    const bool answering =
        game->state == GAME_STATES.PLAYING && !game->level_study_active() && !game->study_phase;
    return answering ? answer_center(*game, 0) : Point{700, 60};
  }

  Uint32 now = 10'000;
  std::unique_ptr<ChoiceGame> game;
};

const std::vector<std::vector<Trial>> TWO_LEVELS = {{story("하나"), story("둘")},
                                                    {story("셋"), story("넷")}};
const std::vector<std::vector<Trial>> ONE_STUDIED = {{studied("하나")}};
const std::vector<std::vector<StudyScreen>> TWO_PAGES = {
    {StudyScreen{"첫 장", "", {"사과"}}, StudyScreen{"둘째 장", "", {"배"}}}};

// One way the screen changes: `reach` brings a fresh game to the screen before, `change`
// makes the change while the clock reads CHANGE_AT, after which `shows` is on the screen.
struct ScreenChange {
  const char* name;
  const std::vector<std::vector<Trial>>* levels;
  const std::vector<std::vector<StudyScreen>>* screens;
  std::function<void(GuardedGame&)> reach;
  std::function<void(GuardedGame&)> change;
  std::string_view shows;
};

void nothing(GuardedGame&) {}
void by_key(GuardedGame& g, SDL_Keycode key) {
  push_key_at(key, CHANGE_AT);
  frame(*g.game, false);
}
void by_press(GuardedGame& g) {
  push_click_at(g.press_point(), CHANGE_AT);
  frame(*g.game, false);
}
void by_countdown(GuardedGame& g) {
  frames_until_state_changes(*g.game, 500, false);
}
void to_level_score(GuardedGame& g) {
  g.key(SDLK_RETURN);
  g.answer_right();
  g.wait_out_message();
  g.answer_right();
  g.wait_out_message();
}
void to_total_score(GuardedGame& g) {
  to_level_score(g);
  g.key(SDLK_RETURN);
  g.answer_right();
  g.wait_out_message();
  g.answer_right();
  g.wait_out_message();
}

const std::vector<std::vector<StudyScreen>> NO_PAGES;

const ScreenChange SCREEN_CHANGES[] = {
    {"NewGameByKey", &TWO_LEVELS, &NO_PAGES, nothing,
     [](GuardedGame& g) { by_key(g, SDLK_RETURN); }, GAME_STATES.PLAYING},
    {"NewGameByPress", &TWO_LEVELS, &NO_PAGES, nothing, by_press, GAME_STATES.PLAYING},
    {"NextQuestionAfterTheMessage", &TWO_LEVELS, &NO_PAGES,
     [](GuardedGame& g) {
       g.key(SDLK_RETURN);
       g.answer_right();
     },
     by_countdown, GAME_STATES.PLAYING},
    {"LevelScoreAfterTheLastMessage", &TWO_LEVELS, &NO_PAGES,
     [](GuardedGame& g) {
       g.key(SDLK_RETURN);
       g.answer_right();
       g.wait_out_message();
       g.answer_right();
     },
     by_countdown, GAME_STATES.LEVEL_COMPLETE},
    {"NextLevelByPress", &TWO_LEVELS, &NO_PAGES, to_level_score, by_press, GAME_STATES.PLAYING},
    {"NextLevelByKey", &TWO_LEVELS, &NO_PAGES, to_level_score,
     [](GuardedGame& g) { by_key(g, SDLK_SPACE); }, GAME_STATES.PLAYING},
    {"TotalScoreAfterTheLastMessage", &TWO_LEVELS, &NO_PAGES,
     [](GuardedGame& g) {
       to_level_score(g);
       g.key(SDLK_RETURN);
       g.answer_right();
       g.wait_out_message();
       g.answer_right();
     },
     by_countdown, GAME_STATES.GAME_COMPLETE},
    {"StartScreenFromTheTotalScoreByPress", &TWO_LEVELS, &NO_PAGES, to_total_score, by_press,
     GAME_STATES.MENU},
    {"StartScreenFromTheTotalScoreByKey", &TWO_LEVELS, &NO_PAGES, to_total_score,
     [](GuardedGame& g) { by_key(g, SDLK_RETURN); }, GAME_STATES.MENU},
    {"StartScreenFromAQuestionByEsc", &TWO_LEVELS, &NO_PAGES,
     [](GuardedGame& g) { g.key(SDLK_RETURN); }, [](GuardedGame& g) { by_key(g, SDLK_ESCAPE); },
     GAME_STATES.MENU},
    {"StartScreenFromAMessageByEsc", &TWO_LEVELS, &NO_PAGES,
     [](GuardedGame& g) {
       g.key(SDLK_RETURN);
       g.answer_right();
     },
     [](GuardedGame& g) { by_key(g, SDLK_ESCAPE); }, GAME_STATES.MENU},
    {"GuideFromTheStartScreen", &TWO_LEVELS, &NO_PAGES, nothing,
     [](GuardedGame& g) { by_key(g, SDLK_i); }, GAME_STATES.LICENSE},
    {"StartScreenFromTheGuideByEsc", &TWO_LEVELS, &NO_PAGES, [](GuardedGame& g) { g.key(SDLK_i); },
     [](GuardedGame& g) { by_key(g, SDLK_ESCAPE); }, GAME_STATES.MENU},
    {"StartScreenFromTheGuideByPress", &TWO_LEVELS, &NO_PAGES,
     [](GuardedGame& g) { g.key(SDLK_i); }, by_press, GAME_STATES.MENU},
    {"FirstStudyPageOfALevel", &TWO_LEVELS, &TWO_PAGES, nothing,
     [](GuardedGame& g) { by_key(g, SDLK_RETURN); }, GAME_STATES.PLAYING},
    {"NextStudyPage", &TWO_LEVELS, &TWO_PAGES, [](GuardedGame& g) { g.key(SDLK_RETURN); }, by_press,
     GAME_STATES.PLAYING},
    {"QuestionAfterTheLastStudyPage", &TWO_LEVELS, &TWO_PAGES,
     [](GuardedGame& g) {
       g.key(SDLK_RETURN);
       g.key(SDLK_SPACE);
     },
     by_press, GAME_STATES.PLAYING},
    {"AnswersAfterTheStudyPhase", &ONE_STUDIED, &NO_PAGES,
     [](GuardedGame& g) { g.key(SDLK_RETURN); }, by_press, GAME_STATES.PLAYING},
};

void PrintTo(const ScreenChange& change, std::ostream* out) {
  *out << change.name;
}

class PressGuard : public ::testing::TestWithParam<ScreenChange> {
 protected:
  void SetUp() override { test_support::ensure_sdl(); }

  // A fresh game brought through the change; it shows what the change leads to.
  std::unique_ptr<GuardedGame> changed() {
    const ScreenChange& change = GetParam();
    auto g = std::make_unique<GuardedGame>(dir.path(), *change.levels, *change.screens);
    frame(*g->game, false);
    change.reach(*g);
    EXPECT_LE(g->now + 1000, CHANGE_AT);
    g->now = CHANGE_AT;
    const Seen before = seen(*g->game);
    change.change(*g);
    EXPECT_EQ(g->game->state, change.shows);
    EXPECT_NE(seen(*g->game), before) << "the change did not happen";
    return g;
  }

  test_support::ScratchDir dir;
};

}  // namespace

TEST_P(PressGuard, PressesWithinTheGuardTimeDoNothingLaterOnesAct) {
  enum class Kind { mouse, finger };
  struct Probe {
    Kind kind;
    int after_ms;  // the press's stamp, in milliseconds after the change
    bool acts;
  };
  const Probe probes[] = {
      {Kind::mouse, -5, false},  // queued before the change
      {Kind::mouse, 0, false},
      {Kind::mouse, 120, false},
      {Kind::mouse, PRESS_GUARD_MS - 1, false},
      {Kind::finger, 120, false},
      {Kind::mouse, PRESS_GUARD_MS, true},
      {Kind::finger, PRESS_GUARD_MS, true},
      {Kind::mouse, 2000, true},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE((probe.kind == Kind::mouse ? "mouse press " : "finger press ") +
                 std::to_string(probe.after_ms) + " ms after the change");
    std::unique_ptr<GuardedGame> g = changed();
    ASSERT_FALSE(HasFailure());
    const Seen before = seen(*g->game);
    const Point at = g->press_point();
    const Uint32 stamp = CHANGE_AT + static_cast<Uint32>(probe.after_ms);
    if (probe.kind == Kind::mouse) {
      push_click_at(at, stamp);
    } else {
      push_finger_at(static_cast<float>(at.x) / 1440.0f, static_cast<float>(at.y) / 900.0f, stamp);
    }
    frame(*g->game, false);
    if (probe.acts) {
      EXPECT_NE(seen(*g->game), before) << "a press after the guard time must act";
    } else {
      EXPECT_EQ(seen(*g->game), before) << "a press within the guard time must do nothing";
    }
  }
}

TEST_P(PressGuard, KeysAreNeverHeldBack) {
  std::unique_ptr<GuardedGame> g = changed();
  ASSERT_FALSE(HasFailure());
  const Seen before = seen(*g->game);
  // The guide leaves with Esc; every other screen goes on with Return.
  push_key_at(g->game->state == GAME_STATES.LICENSE ? SDLK_ESCAPE : SDLK_RETURN, CHANGE_AT);
  frame(*g->game, false);
  EXPECT_NE(seen(*g->game), before);
}

INSTANTIATE_TEST_SUITE_P(EachScreenChange, PressGuard, ::testing::ValuesIn(SCREEN_CHANGES),
                         [](const ::testing::TestParamInfo<ScreenChange>& info) {
                           return std::string(info.param.name);
                         });

TEST(PressGuardDoubleClick, BothPressesInOneFrameStartTheGameAndAnswerNothing) {
  test_support::ensure_sdl();
  test_support::ScratchDir dir;
  GuardedGame g(dir.path(), TWO_LEVELS);
  frame(*g.game, false);
  g.now = CHANGE_AT;
  g.game->_layout(4);
  const Point answer = answer_center(*g.game, 2);
  // Pumped together, as when the program was busy: both carry the pump's stamp or close to it.
  push_click_at(answer, CHANGE_AT - 40);
  push_click_at(answer, CHANGE_AT - 40 + 120);
  frame(*g.game, false);
  EXPECT_EQ(g.game->state, GAME_STATES.PLAYING);
  EXPECT_EQ(g.game->total_trials, 0);
  EXPECT_TRUE(g.game->session_active);
}

TEST(PressGuardDoubleClick, GuardRunsFromWhenTheNewScreenIsDrawn) {
  // SDL stamps a press when it takes it from the system, at the start of a frame: the second
  // click, made while the first question's slow frame was being drawn, carries a stamp from
  // after that frame.
  test_support::ensure_sdl();
  test_support::ScratchDir dir;
  for (const bool late_enough : {false, true}) {
    GuardedGame g(dir.path(), TWO_LEVELS);
    frame(*g.game);
    g.now = CHANGE_AT;
    push_key_at(SDLK_RETURN, CHANGE_AT);
    g.game->handle_events();
    g.game->update();
    ASSERT_EQ(g.game->state, GAME_STATES.PLAYING);
    g.now = CHANGE_AT + 450;  // the frame took 450 ms to draw
    g.game->draw();
    const Uint32 pumped = g.now + (late_enough ? PRESS_GUARD_MS : 10);
    push_click_at(answer_center(*g.game, 0), pumped);
    frame(*g.game);
    EXPECT_EQ(g.game->total_trials, late_enough ? 1 : 0) << (late_enough ? "late" : "early");
  }
}

TEST(PressGuardDoubleClick, GuardHoldsWhereSdlsMillisecondCountWraps) {
  test_support::ensure_sdl();
  test_support::ScratchDir dir;
  GuardedGame g(dir.path(), TWO_LEVELS);
  g.now = 0xFFFFFF00u;  // 256 ms before the count wraps to 0
  frame(*g.game, false);
  push_key_at(SDLK_RETURN, g.now);
  frame(*g.game, false);
  ASSERT_EQ(g.game->state, GAME_STATES.PLAYING);
  const Point answer = answer_center(*g.game, 0);
  push_click_at(answer, g.now + 200);  // wrapped: a small number
  frame(*g.game, false);
  EXPECT_EQ(g.game->total_trials, 0);
  push_click_at(answer, g.now + PRESS_GUARD_MS);
  frame(*g.game, false);
  EXPECT_EQ(g.game->total_trials, 1);
}

TEST(PressGuardDoubleClick, PageActionsChangeTheScreenLikeThePlayersOwn) {
  using namespace web_overlay_fixtures;
  test_support::ensure_sdl();
  test_support::ScratchDir dir;
  struct Case {
    const char* action;
    std::string_view from;
    std::string_view shows;
  };
  const Case cases[] = {{"start", GAME_STATES.MENU, GAME_STATES.PLAYING},
                        {"next", GAME_STATES.LEVEL_COMPLETE, GAME_STATES.PLAYING},
                        {"menu", GAME_STATES.GAME_COMPLETE, GAME_STATES.MENU}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    for (const Uint32 after : {Uint32{120}, PRESS_GUARD_MS}) {
      GuardedGame g(dir.path(), two_short_levels(), {}, true);
      FakePage page;
      auto overlay = web_dom_overlay::apply_web_dom_overlay(*g.game, "orbela_75", &page, true);
      ASSERT_NE(overlay, nullptr);
      reach_state(*g.game, *overlay, c.from);
      ASSERT_EQ(g.game->state, c.from);
      g.now = CHANGE_AT;
      page.pending.push_back(text_value(c.action));
      web_frame(*g.game, *overlay);
      ASSERT_EQ(g.game->state, c.shows);
      // The second click of a double-click on the page's button lands on the canvas, where
      // the third answer lies under the button of the level score dialog.
      const Seen before = seen(*g.game);
      const Point at =
          g.game->state == GAME_STATES.PLAYING ? answer_center(*g.game, 2) : Point{720, 450};
      push_click_at(at, CHANGE_AT + after);
      web_frame(*g.game, *overlay);
      if (after < PRESS_GUARD_MS) {
        EXPECT_EQ(seen(*g.game), before);
      } else {
        EXPECT_NE(seen(*g.game), before);
      }
    }
  }
}

TEST(TextInput, IsTurnedOffOnTheDesktopOnly) {
  test_support::ensure_sdl();
  struct Case {
    std::string_view platform_id;
    bool stays_on;
  };
  for (const Case c : {Case{"linux", false}, Case{"win32", false}, Case{"darwin", false},
                       Case{"emscripten", true}}) {
    SDL_StartTextInput();
    turn_text_input_off(c.platform_id);
    EXPECT_EQ(SDL_IsTextInputActive() == SDL_TRUE, c.stays_on) << c.platform_id;
  }
}

TEST(TextInput, IsOffOnceTheGameIsBuilt) {
  test_support::ensure_sdl();
  test_support::ScratchDir dir;
  // SDL turns text input on when its video starts; whatever it was, the game turns it off.
  SDL_StartTextInput();
  ASSERT_TRUE(SDL_IsTextInputActive());
  auto game = make_game(dir.path());
  EXPECT_FALSE(SDL_IsTextInputActive());
  frame(*game);
  EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST(TextInput, IsTurnedOffAgainWhenTheWindowGetsTheKeyboard) {
  test_support::ensure_sdl();
  test_support::ScratchDir dir;
  auto game = make_game(dir.path());
  SDL_StartTextInput();
  sdl_events::push(sdl_events::window_event(game->window.get(), SDL_WINDOWEVENT_FOCUS_GAINED));
  frame(*game);
  EXPECT_FALSE(SDL_IsTextInputActive());
  // Letter keys still arrive as keys: I opens the guide.
  push_key(SDLK_i);
  frame(*game);
  EXPECT_EQ(game->state, GAME_STATES.LICENSE);
}

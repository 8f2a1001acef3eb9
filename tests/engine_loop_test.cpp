// The frame loop on a still screen: a frame in which nothing can change draws nothing, the
// feedback countdown still draws every one of its frames, and a whole scripted game shows
// exactly the pictures (and hands the page exactly the states) that drawing every frame does.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <thread>

#include "tests/engine_fixtures.h"
#include "tests/sdl_events.h"
#include "tests/web_overlay_fixtures.h"

using namespace engine_fixtures;
using namespace web_overlay_fixtures;

namespace {

// Two levels of two questions each; every right answer is the first option.
std::function<std::unique_ptr<LevelManagerContract>()> short_levels() {
  return [] {
    auto levels = std::make_unique<ScriptedLevelManager>();
    levels->levels = two_short_levels();
    return levels;
  };
}

// A 64-bit FNV-1a hash of a surface's visible pixels.
std::uint64_t picture_hash(const SDL_Surface* surface) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  const std::size_t row_bytes = static_cast<std::size_t>(surface->w) * surface->format->BytesPerPixel;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = static_cast<const unsigned char*>(surface->pixels) +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch);
    for (std::size_t x = 0; x < row_bytes; ++x) hash = (hash ^ row[x]) * 0x100000001b3ull;
  }
  return hash;
}

// An event pushed before a frame, and whether the game acts on it (a key press, a press,
// the wheel, the window asking for its picture, the close) or not (pointer motion).
struct ScriptedEvent {
  std::function<void(ChoiceGame&)> push;
  bool acts = true;
};

// A whole scripted session, as events pushed before given frames: the start screen and the
// guide with its wheel, a question answered by arrow and Space, one by click, one by
// finger, the level score, the next level, Esc during a message, window and motion events,
// and the window closed at the end.
std::map<int, ScriptedEvent> session_script() {
  std::map<int, ScriptedEvent> script;
  const ScriptedEvent motion{[](ChoiceGame&) {
                               sdl_events::push(sdl_events::mouse_motion({300, 300}));
                             },
                             false};
  auto exposed = [](ChoiceGame& game) {
    sdl_events::push(sdl_events::window_event(game.window.get(), SDL_WINDOWEVENT_EXPOSED));
  };
  script[3] = motion;
  script[5] = {[](ChoiceGame&) { push_key(SDLK_i); }};
  script[8] = {[](ChoiceGame&) { push_wheel(-2); }};
  script[10] = {[](ChoiceGame&) { push_wheel(5); }};
  script[12] = {[](ChoiceGame&) { push_key(SDLK_ESCAPE); }};
  script[15] = {[](ChoiceGame&) { push_key(SDLK_RETURN); }};
  script[18] = {[](ChoiceGame&) { push_key(SDLK_DOWN); }};
  script[20] = {[](ChoiceGame&) { push_key(SDLK_SPACE); }};  // wrong: the second answer
  script[40] = motion;
  script[110] = {[](ChoiceGame& game) { push_click(answer_center(game, 0)); }};
  script[200] = {exposed};
  script[205] = {[](ChoiceGame&) { push_key(SDLK_RETURN); }};  // level 2
  script[210] = {[](ChoiceGame& game) {
    const Point at = answer_center(game, 0);
    push_finger((at.x + 0.5f) / game.screen->width(), (at.y + 0.5f) / game.screen->height());
  }};
  script[230] = {[](ChoiceGame&) { push_key(SDLK_ESCAPE); }};  // during the message
  script[240] = {[](ChoiceGame&) { push_key(SDLK_RETURN); }};  // a new game
  script[250] = motion;
  script[300] = {[](ChoiceGame&) { push_quit(); }};
  return script;
}

constexpr int SESSION_FRAMES = 320;

struct SessionRecord {
  std::vector<std::uint64_t> pictures;  // the picture after each frame
  std::vector<std::string_view> states;
  std::vector<bool> drew;            // whether each frame drew
  std::vector<bool> could_change;    // whether anything could change the picture in it
  int frames_drawn = 0;
  int frames_run = 0;
};

// Runs the session with `step` as the loop's turn; gives what each frame left on the screen.
// `actions` are the page's button presses by frame (browser build only).
SessionRecord run_session(ChoiceGame& game, const std::function<FrameOutcome(ChoiceGame&)>& step,
                          const std::map<int, bool>& actions = {}) {
  SessionRecord record;
  const auto script = session_script();
  for (int index = 0; index < SESSION_FRAMES; ++index) {
    bool acts = index == 0 || game.feedback_timer > 0 || actions.contains(index);
    if (auto event = script.find(index); event != script.end()) {
      event->second.push(game);
      acts = acts || event->second.acts;
    }
    const FrameOutcome outcome = step(game);
    record.frames_run += 1;
    record.frames_drawn += outcome.drew ? 1 : 0;
    record.drew.push_back(outcome.drew);
    record.could_change.push_back(acts);
    record.pictures.push_back(picture_hash(game.screen->surface()));
    record.states.push_back(game.state);
    if (!outcome.running) break;
  }
  return record;
}

// The loop as it was: every frame draws.
FrameOutcome draw_every_frame(ChoiceGame& game) {
  const bool running = game.handle_events();
  game.update();
  game.draw();
  return {running, true};
}

}  // namespace

TEST(EngineLoop, AStillScreenDrawsNothingUntilSomethingChanges) {
  test_support::ScratchDir dir;
  auto game = make_game(dir.path(), {1100, 740}, Game::CLASS_SETTINGS, false, short_levels());
  EXPECT_TRUE(game->run_frame().drew) << "the first frame shows the start screen";
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(game->run_frame().drew) << "frame " << i;

  // Events the game does not act on change nothing.
  sdl_events::push(sdl_events::mouse_motion({0, 0}));
  sdl_events::push(sdl_events::key_up(SDLK_RETURN));
  EXPECT_FALSE(game->run_frame().drew);

  push_key(SDLK_RETURN);
  EXPECT_TRUE(game->run_frame().drew);
  EXPECT_EQ(game->state, GAME_STATES.PLAYING);
  EXPECT_FALSE(game->run_frame().drew);
  push_key(SDLK_DOWN);
  EXPECT_TRUE(game->run_frame().drew);
  EXPECT_EQ(game->keyboard_focus_index, 1);
  EXPECT_FALSE(game->run_frame().drew);

  // Changes made from outside the game's events say so, and the next frame draws.
  game->keyboard_focus_index = 0;
  game->mark_changed();
  EXPECT_TRUE(game->run_frame().drew);
  EXPECT_FALSE(game->needs_draw());
}

TEST(EngineLoop, EveryFrameOfTheFeedbackCountdownDraws) {
  test_support::ScratchDir dir;
  for (const bool web : {false, true}) {
    SCOPED_TRACE(web ? "browser build" : "desktop");
    auto game = make_game(dir.path(), {1440, 900}, Game::CLASS_SETTINGS, web, short_levels());
    push_key(SDLK_RETURN);
    game->run_frame();
    ASSERT_FALSE(game->run_frame().drew);
    push_key(SDLK_SPACE);
    // Counting the answer's frame as frame 0, the message shows in frames 0 to 70 (58 in the
    // browser build) and the frame after them shows the next question; each of them draws.
    const int message_frames = web ? 59 : 71;
    for (int index = 0; index <= message_frames; ++index) {
      const FrameOutcome outcome = game->run_frame();
      ASSERT_TRUE(outcome.drew) << "frame " << index;
      if (index < message_frames) {
        ASSERT_EQ(game->state, GAME_STATES.FEEDBACK) << "frame " << index;
      }
    }
    EXPECT_EQ(game->state, GAME_STATES.PLAYING);
    EXPECT_EQ(game->level_manager->get_level_info().question, 2);
    EXPECT_EQ(game->feedback_timer, 0);
    EXPECT_FALSE(game->run_frame().drew) << "the next question waits without drawing";
  }
}

TEST(EngineLoop, AWholeSessionShowsThePicturesThatDrawingEveryFrameShows) {
  test_support::ScratchDir dir;
  auto every = make_game(dir.path(), {1100, 740}, Game::CLASS_SETTINGS, false, short_levels());
  const SessionRecord expected = run_session(*every, draw_every_frame);
  every.reset();
  auto still = make_game(dir.path(), {1100, 740}, Game::CLASS_SETTINGS, false, short_levels());
  const SessionRecord got = run_session(*still, [](ChoiceGame& game) { return game.run_frame(); });

  ASSERT_EQ(got.frames_run, expected.frames_run);
  EXPECT_EQ(got.frames_run, 301) << "the quit's frame is the last one";
  EXPECT_EQ(got.states, expected.states);
  for (std::size_t i = 0; i < expected.pictures.size(); ++i) {
    ASSERT_EQ(got.pictures[i], expected.pictures[i]) << "frame " << i << " in " << got.states[i];
  }
  // A frame draws exactly when an event the game acts on came or the countdown ran.
  EXPECT_EQ(got.drew, got.could_change);
  EXPECT_LT(got.frames_drawn, got.frames_run - 100) << got.frames_drawn << " frames drawn";
  EXPECT_EQ(expected.frames_drawn, expected.frames_run);
}

TEST(EngineLoop, ABrowserSessionHandsThePageTheStatesThatDrawingEveryFrameHandsIt) {
  test_support::ScratchDir dir;
  // The page's own buttons, pressed between canvas events.
  const std::map<int, std::string> actions = {{4, "start"}, {60, "next"}, {150, "menu"}, {170, "start"}};
  std::map<int, bool> action_frames;
  for (const auto& [index, name] : actions) action_frames[index] = true;
  struct PageRun {
    FakePage page;
    SessionRecord record;
    std::vector<std::size_t> handed_over;  // states handed over by the end of each frame
  };
  auto run_page = [&](bool still, PageRun& run) {
    auto game = make_web_game(dir.path(), two_short_levels());
    auto overlay = web_dom_overlay::apply_web_dom_overlay(*game, "orbela_75", &run.page, true);
    run.record = run_session(
        *game,
        [&](ChoiceGame& played) {
          const int index = static_cast<int>(run.handed_over.size());
          if (auto action = actions.find(index); action != actions.end()) {
            run.page.pending.push_back(text_value(action->second));
          }
          const FrameOutcome outcome =
              still ? overlay->run_frame() : FrameOutcome{web_frame(played, *overlay), true};
          run.handed_over.push_back(run.page.received.size());
          return outcome;
        },
        action_frames);
  };
  PageRun every;
  run_page(false, every);
  PageRun still;
  run_page(true, still);

  EXPECT_EQ(still.page.received, every.page.received) << "the same states, in the same order";
  EXPECT_EQ(still.handed_over, every.handed_over) << "each handed over in the same frame";
  EXPECT_EQ(still.record.pictures, every.record.pictures) << "the canvas shows the same";
  EXPECT_EQ(still.page.consume_calls, every.page.consume_calls) << "the action is taken every frame";
  EXPECT_EQ(still.page.consume_calls, still.record.frames_run);
  EXPECT_GT(still.page.received.size(), 10u);
  EXPECT_EQ(still.record.drew, still.record.could_change);
  EXPECT_LT(still.record.frames_drawn, still.record.frames_run - 100);
}

TEST(EngineLoop, WaitingForEventsLeavesTheEventForTheNextFrame) {
  test_support::ScratchDir dir;
  auto game = make_game(dir.path(), {1100, 740}, Game::CLASS_SETTINGS, false, short_levels());
  game->run_frame();
  push_key(SDLK_i);
  game->wait_for_events(60000);  // an event is waiting: no sleep at all
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);
  EXPECT_TRUE(game->run_frame().drew);
  EXPECT_EQ(game->state, GAME_STATES.LICENSE);

  // A quit pushed from another thread while the loop sleeps ends the real loop.
  std::thread closer([] {
    SDL_Delay(50);
    push_quit();
  });
  game->run();
  closer.join();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the loop shut SDL down after the close";
  test_support::ensure_sdl();
}

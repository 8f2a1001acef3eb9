// Random input for the real game: 100,000 seeded random events (any key code, any mouse
// button anywhere, fingers at any fraction, wheels of any size, window and quit events)
// pushed into SDL's queue between frames, starting from each of the six screens in turn.
// After every frame the game's invariants and its session log are checked.
// NUBELLO_FUZZ_SEED=<seed> replays a run; the seed is printed at the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <sstream>

#include "tests/engine_fixtures.h"

using namespace engine_fixtures;
namespace fs = std::filesystem;

namespace {

constexpr int EVENT_COUNT = 100'000;
// Drawing costs far more than the rest of a frame: every tenth random frame is drawn, and
// none of the scripted frames that bring a new game to its first screen.
constexpr int DRAW_EVERY = 10;
constexpr int MAX_EVENTS_PER_FRAME = 32;
constexpr std::string_view GAME_KEY = "orbela_75_theory_of_mind";

const std::string_view ALL_STATES[] = {GAME_STATES.MENU,          GAME_STATES.PLAYING,
                                       GAME_STATES.FEEDBACK,      GAME_STATES.LEVEL_COMPLETE,
                                       GAME_STATES.GAME_COMPLETE, GAME_STATES.LICENSE,
                                       GAME_STATES.PROGRESS};

// The keys the game acts on; the rest of the key space is drawn at random as well.
const SDL_Keycode GAME_KEYS[] = {SDLK_SPACE, SDLK_RETURN, SDLK_i,    SDLK_r,       SDLK_LEFT,
                                 SDLK_RIGHT, SDLK_UP,     SDLK_DOWN, SDLK_KP_ENTER};

// Integers at and around the edges of their type, where arithmetic breaks.
const int EDGE_INTS[] = {INT_MIN, INT_MIN + 1, -65536, -1, 0, 1, 65535, INT_MAX - 1, INT_MAX};

std::uint64_t fuzz_seed() {
  if (const char* text = std::getenv("NUBELLO_FUZZ_SEED")) return std::strtoull(text, nullptr, 10);
  std::random_device device;
  return (std::uint64_t{device()} << 32) | device();
}

// What one frame's events may do to the log and the totals.
struct FrameEvents {
  int escapes = 0;         // Esc presses (not repeats): each may finish a session
  bool quit = false;       // a window close, always the frame's last event
  bool may_start = false;  // Space, Return or a primary press: each may start a new game
};

// What the checks compare from one frame to the next.
struct Snapshot {
  std::string state;
  int total_score = 0;
  int total_trials = 0;
  bool session_active = false;
  std::size_t rows = 0;
};

class RandomInput {
 public:
  explicit RandomInput(std::uint64_t seed) : rng_(seed) {}

  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  int any_int() {
    if (chance(0.3)) return EDGE_INTS[between(0, std::size(EDGE_INTS) - 1)];
    return static_cast<int>(static_cast<std::uint32_t>(rng_()));
  }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[between(0, static_cast<int>(N) - 1)];
  }

  // A coordinate: inside an answer, on the screen, or anywhere an int reaches.
  Point press_position(const ChoiceGame& game) {
    const double roll = std::uniform_real_distribution<double>(0, 1)(rng_);
    if (roll < 0.4 && !game.option_rects.empty()) {
      const Rect rect = game.option_rects[between(0, game.option_rects.size() - 1)];
      return {rect.x + between(-8, rect.width + 8), rect.y + between(-8, rect.height + 8)};
    }
    if (roll < 0.75)
      return {between(-50, game.screen->width() + 50), between(-50, game.screen->height() + 50)};
    return {any_int(), any_int()};
  }

  float finger_fraction() {
    switch (between(0, 7)) {
      case 0:
        return std::numeric_limits<float>::quiet_NaN();
      case 1:
        return chance(0.5) ? std::numeric_limits<float>::infinity()
                           : -std::numeric_limits<float>::infinity();
      case 2:
        return chance(0.5) ? FLT_MAX : -FLT_MAX;
      case 3:
        return chance(0.5) ? FLT_MIN / 4 : -0.0f;  // a subnormal or minus zero
      case 4:
        return std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng_);
      case 5:
        return std::uniform_real_distribution<float>(-2.0f, 3.0f)(rng_);
      default:
        return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_);
    }
  }

  // Pushes one random event (never a quit) and notes what it may do. Without `presses`
  // no mouse button or finger goes down, so screens that any press leaves (the guide, the
  // score screens) get to see the keys and the wheel for longer.
  void push_one(const ChoiceGame& game, double escape_share, bool presses, FrameEvents& noted) {
    SDL_Event event{};
    int kind = between(0, 99);
    if (!presses && kind >= 40 && kind < 77) kind = between(77, 99);
    if (kind < 40) {
      event.type = chance(0.85) ? SDL_KEYDOWN : SDL_KEYUP;
      event.key.state = event.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.key.repeat = chance(0.15) ? 1 : 0;
      event.key.keysym.mod = static_cast<Uint16>(chance(0.2) ? any_int() : 0);
      if (chance(escape_share)) {
        event.key.keysym.sym = SDLK_ESCAPE;
      } else if (chance(0.6)) {
        event.key.keysym.sym = pick(GAME_KEYS);
      } else {
        event.key.keysym.sym = any_int();  // unknown codes, scancode-masked ones, negatives
      }
      event.key.keysym.scancode = static_cast<SDL_Scancode>(between(0, SDL_NUM_SCANCODES - 1));
      if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_ESCAPE) noted.escapes += 1;
        if (key == SDLK_SPACE || key == SDLK_RETURN) noted.may_start = true;
      }
    } else if (kind < 65) {
      event.type = SDL_MOUSEBUTTONDOWN;
      event.button.button = chance(0.6) ? SDL_BUTTON_LEFT : static_cast<Uint8>(between(0, 255));
      event.button.state = SDL_PRESSED;
      event.button.clicks = static_cast<Uint8>(between(0, 255));
      event.button.which = chance(0.1) ? SDL_TOUCH_MOUSEID : 0;
      const Point at = press_position(game);
      event.button.x = at.x;
      event.button.y = at.y;
      if (event.button.button == SDL_BUTTON_LEFT) noted.may_start = true;
    } else if (kind < 77) {
      event.type = SDL_FINGERDOWN;
      event.tfinger.touchId = any_int();
      event.tfinger.fingerId = any_int();
      event.tfinger.x = finger_fraction();
      event.tfinger.y = finger_fraction();
      event.tfinger.pressure = finger_fraction();
      noted.may_start = true;
    } else if (kind < 87) {
      event.type = SDL_MOUSEWHEEL;
      event.wheel.x = any_int();
      event.wheel.y = chance(0.5) ? between(-12, 12) : any_int();
      event.wheel.preciseY = static_cast<float>(event.wheel.y);
      event.wheel.direction = chance(0.8) ? SDL_MOUSEWHEEL_NORMAL : SDL_MOUSEWHEEL_FLIPPED;
    } else if (kind < 95) {
      event.type = SDL_WINDOWEVENT;
      event.window.windowID = SDL_GetWindowID(game.window.get());
      event.window.event =
          static_cast<Uint8>(between(SDL_WINDOWEVENT_NONE, SDL_WINDOWEVENT_DISPLAY_CHANGED));
      event.window.data1 = any_int();
      event.window.data2 = any_int();
    } else {
      // Events the game has no use for: motion, releases, typed text, a user event.
      const Uint32 types[] = {SDL_MOUSEMOTION,  SDL_MOUSEBUTTONUP, SDL_FINGERUP,
                              SDL_FINGERMOTION, SDL_TEXTINPUT,     SDL_USEREVENT};
      event.type = pick(types);
      if (event.type == SDL_MOUSEMOTION) {
        event.motion.x = any_int();
        event.motion.y = any_int();
        event.motion.xrel = any_int();
      } else if (event.type == SDL_TEXTINPUT) {
        std::snprintf(event.text.text, sizeof event.text.text, "%s", chance(0.5) ? "누" : "i ");
      }
    }
    SDL_PushEvent(&event);
  }

 private:
  std::mt19937_64 rng_;
};

class ReliabilityFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    seed_ = fuzz_seed();
    std::cout << "[ SEED     ] NUBELLO_FUZZ_SEED=" << seed_ << std::endl;
    RecordProperty("seed", std::to_string(seed_));
  }

  void new_game() {
    game_.reset();
    game_ = make_game(dir_.path());
    last_ = snapshot();
  }

  std::size_t rows_in_log() {
    const fs::path file = log_file(*game_);
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error) return 0;
    if (size == log_size_) return rows_;
    log_size_ = size;
    const auto rows = read_csv(file);
    EXPECT_FALSE(rows.empty()) << "a log file without its header";
    if (rows.empty()) return 0;
    EXPECT_EQ(rows[0],
              std::vector<std::string>(SESSION_LOG_COLUMNS.begin(), SESSION_LOG_COLUMNS.end()));
    for (std::size_t i = std::max<std::size_t>(1, rows_ + 1); i < rows.size(); ++i) {
      const auto& row = rows[i];
      EXPECT_EQ(row.size(), 12u) << "row " << i;
      if (row.size() != 12u) continue;
      EXPECT_EQ(row[0], GAME_KEY) << "row " << i;
      EXPECT_TRUE(row[1] == "stopped" || row[1] == "completed") << "row " << i << ": " << row[1];
      EXPECT_EQ(row[5], "ko") << "row " << i;
      for (int column = 6; column < 12; ++column) {
        EXPECT_EQ(row[column].find_first_not_of("0123456789"), std::string::npos)
            << "row " << i << " column " << SESSION_LOG_COLUMNS[column] << ": " << row[column];
      }
      EXPECT_EQ(row[11], row[7]) << "row " << i << ": the score is the number of right answers";
    }
    rows_ = rows.size() - 1;
    return rows_;
  }

  Snapshot snapshot() {
    return {std::string(game_->state), game_->total_score, game_->total_trials,
            game_->session_active, rows_in_log()};
  }

  // One frame as the loop runs it (drawn when `draw`), then every invariant against the
  // frame before.
  bool step(const FrameEvents& events, bool draw = false) {
    const bool running = game_->handle_events();
    game_->update();
    if (draw) game_->draw();
    frames_ += 1;
    check(events, running);
    return running;
  }

  void check(const FrameEvents& events, bool running) {
    const ChoiceGame& game = *game_;
    const Snapshot now = snapshot();
    std::ostringstream where;
    where << "frame " << frames_ << ", from \"" << last_.state << "\" to \"" << now.state << "\"";
    SCOPED_TRACE(where.str());

    EXPECT_NE(std::find(std::begin(ALL_STATES), std::end(ALL_STATES), now.state),
              std::end(ALL_STATES))
        << "not a state name: " << now.state;
    EXPECT_EQ(running, !events.quit);
    if (!game.option_rects.empty()) {
      EXPECT_GE(game.keyboard_focus_index, 0);
      EXPECT_LT(game.keyboard_focus_index, static_cast<int>(game.option_rects.size()));
    }
    EXPECT_GE(game.license_scroll_offset, 0);
    EXPECT_LE(game.license_scroll_offset, game.ui_renderer->license_layout().max_scroll());
    if (now.state == GAME_STATES.FEEDBACK) {
      EXPECT_GT(game.feedback_timer, 0) << "a message that never ends";
    }
    if (now.state == GAME_STATES.PLAYING || now.state == GAME_STATES.FEEDBACK) {
      const LevelInfo info = game.level_manager->get_level_info();
      EXPECT_GE(info.level, 1);
      EXPECT_LE(info.level, TOTAL_LEVELS);
    }

    // A session runs exactly while a game is on: questions, messages and level scores.
    const bool in_game = now.state == GAME_STATES.PLAYING || now.state == GAME_STATES.FEEDBACK ||
                         now.state == GAME_STATES.LEVEL_COMPLETE;
    EXPECT_EQ(now.session_active, in_game && running);

    // Totals only grow, by at most one answer a frame; only a new game sets them back, and
    // then at most the new game's first answer can follow in the same frame.
    EXPECT_LE(now.total_score, now.total_trials);
    if (now.total_trials < last_.total_trials || now.total_score < last_.total_score) {
      EXPECT_TRUE(events.may_start) << "totals fell from " << last_.total_score << "/"
                                    << last_.total_trials << " without a new game";
      EXPECT_LE(now.total_trials, 1);
    } else {
      EXPECT_LE(now.total_trials - last_.total_trials, 1);
      EXPECT_LE(now.total_score - last_.total_score, 1);
    }

    // A session writes at most one row, and one that ends always writes it.
    const bool completed =
        now.state == GAME_STATES.GAME_COMPLETE && last_.state != GAME_STATES.GAME_COMPLETE;
    const int written = static_cast<int>(now.rows) - static_cast<int>(last_.rows);
    EXPECT_GE(written, 0);
    EXPECT_LE(written, events.escapes + (events.quit ? 1 : 0) + (completed ? 1 : 0));
    if ((last_.session_active && !now.session_active) || completed) {
      EXPECT_GE(written, 1);
    }
    last_ = now;
  }

  // Plays with scripted events until the game shows `wanted`, checking every frame.
  void drive_to(std::string_view wanted) {
    auto press = [this](SDL_Keycode key) {
      push_key(key);
      FrameEvents events;
      events.escapes = key == SDLK_ESCAPE ? 1 : 0;
      events.may_start = key == SDLK_SPACE || key == SDLK_RETURN;
      step(events);
    };
    auto answer_and_wait = [&] {
      press(SDLK_SPACE);
      while (game_->state == GAME_STATES.FEEDBACK && !HasFailure()) step({});
    };
    if (wanted == GAME_STATES.MENU) return;
    if (wanted == GAME_STATES.LICENSE) return press(SDLK_i);
    if (wanted == GAME_STATES.PROGRESS) return press(SDLK_r);
    press(SDLK_RETURN);
    if (wanted == GAME_STATES.PLAYING) return;
    if (wanted == GAME_STATES.FEEDBACK) return press(SDLK_SPACE);
    for (int question = 0; question < 4; ++question) answer_and_wait();
    if (wanted == GAME_STATES.LEVEL_COMPLETE) return;
    game_->level_manager->current_level = TOTAL_LEVELS - 2;  // straight on to the last level
    press(SDLK_RETURN);
    for (int question = 0; question < 4; ++question) answer_and_wait();
  }

  std::uint64_t seed_ = 0;
  test_support::ScratchDir dir_;
  std::unique_ptr<ChoiceGame> game_;
  Snapshot last_;
  std::uintmax_t log_size_ = 0;
  std::size_t rows_ = 0;
  long long frames_ = 0;
};

}  // namespace

TEST_F(ReliabilityFuzz, RandomEventsKeepEveryInvariantFromEveryScreen) {
  SCOPED_TRACE("replay with NUBELLO_FUZZ_SEED=" + std::to_string(seed_));
  RandomInput input(seed_);
  int events_left = EVENT_COUNT;
  int games = 0;
  int start_index = 0;
  std::map<std::string, int> frames_in_state;
  int deepest_level = 0;
  long long random_frames = 0;

  while (events_left > 0 && !HasFailure()) {
    new_game();
    games += 1;
    const std::string_view start = ALL_STATES[start_index++ % std::size(ALL_STATES)];
    drive_to(start);
    ASSERT_EQ(game_->state, start);
    // Each game gets its own temper: Esc often, now and then, or hardly ever, so that some
    // games stay long enough to move through their levels.
    const double escape_share = input.pick({0.08, 0.01, 0.001});
    const double quit_chance = input.pick({1.0 / 400, 1.0 / 2500});
    const bool presses = input.chance(0.7);

    bool running = true;
    while (running && events_left > 0 && !HasFailure()) {
      FrameEvents events;
      const int count = input.chance(0.5) ? 0 : input.between(1, MAX_EVENTS_PER_FRAME);
      for (int i = 0; i < count && events_left > 0; ++i, --events_left) {
        if (input.chance(quit_chance)) {
          push_quit();  // closing the window is the frame's last event
          events.quit = true;
          break;
        }
        input.push_one(*game_, escape_share, presses, events);
      }
      // Now and then the window really changes size, as a user would drag it.
      if (input.chance(0.002)) {
        SDL_SetWindowSize(game_->window.get(), input.between(1, 2560), input.between(1, 1600));
      }
      frames_in_state[std::string(game_->state)] += 1;
      running = step(events, ++random_frames % DRAW_EVERY == 0);
      deepest_level = std::max(deepest_level, game_->level_manager->get_level_info().level);
    }
    if (!running) {
      // The closing steps after the loop write nothing more: the close finished the session.
      const std::size_t before = rows_in_log();
      game_->_finish_session("stopped");
      game_->flush_session_log();
      EXPECT_EQ(rows_in_log(), before);
    }
  }
  std::cout << "[ FUZZ     ] " << games << " games, " << frames_ << " frames (" << random_frames
            << " with random events, every " << DRAW_EVERY << "th drawn), " << rows_
            << " session rows, deepest level " << deepest_level << "; frames by state:";
  for (const auto& [state, frames] : frames_in_state) std::cout << " " << state << " " << frames;
  std::cout << std::endl;
  if (HasFailure()) return;
  for (const std::string_view state : ALL_STATES) {
    EXPECT_GT(frames_in_state[std::string(state)], 0) << "no random frame on " << state;
  }
}

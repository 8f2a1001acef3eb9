// Fixtures for the browser overlay tests: a hosting page that records every call the program
// makes, serves scripted action values and can lose its object or fail; browser-build games
// with scripted levels; one frame as the browser loop runs it; and the session rows on disk.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_page.h"
#include "tests/engine_fixtures.h"
#include "tests/test_support.h"
#include "web/web_dom_overlay.h"

namespace web_overlay_fixtures {

// A page the test controls. While `failing`, every method "throws": nothing reaches the page
// and nothing comes back (the program's call is still counted in `set_state_calls`).
class FakePage : public HostPage {
 public:
  bool game_ui = true;               // whether the page has published its object now
  bool failing = false;
  std::deque<PageValue> pending;     // what consumeAction gives, oldest first
  std::vector<std::string> set_state_calls;  // every text the program tried to hand over
  std::vector<std::string> received;         // the texts the page actually accepted
  int focus_calls = 0;               // focusCanvas calls that went through
  int consume_calls = 0;             // consumeAction calls made

  bool has_game_ui() override { return game_ui; }
  void focus_canvas() override {
    if (!failing) focus_calls += 1;
  }
  PageValue consume_action() override {
    consume_calls += 1;
    if (failing || pending.empty()) return {};
    PageValue value = pending.front();
    pending.pop_front();
    return value;
  }
  void set_state(const std::string& text) override {
    set_state_calls.push_back(text);
    if (!failing) received.push_back(text);
  }
};

inline PageValue text_value(std::string text) {
  PageValue value;
  value.kind = PageValue::Kind::text;
  value.text = std::move(text);
  return value;
}

inline PageValue number_value(double number) {
  PageValue value;
  value.kind = PageValue::Kind::number;
  value.number = number;
  return value;
}

inline PageValue boolean_value(bool boolean) {
  PageValue value;
  value.kind = PageValue::Kind::boolean;
  value.boolean = boolean;
  return value;
}

inline PageValue other_value(std::string page_text_form) {
  PageValue value;
  value.kind = PageValue::Kind::other;
  value.text = std::move(page_text_form);
  return value;
}

// A text question whose right answer is its first option.
inline Trial story(std::string prompt, std::vector<std::string> options) {
  const std::string answer = options.front();
  return Trial(std::move(prompt), answer, std::move(options));
}

// A browser-build game (this game's class settings, 1440 x 900) whose levels hold `levels`.
inline std::unique_ptr<ChoiceGame> make_web_game(const std::filesystem::path& log_dir,
                                                 std::vector<std::vector<Trial>> levels) {
  auto make_levels = [levels] {
    auto manager = std::make_unique<engine_fixtures::ScriptedLevelManager>();
    manager->levels = levels;
    return manager;
  };
  return engine_fixtures::make_game(log_dir, {1440, 900}, Game::CLASS_SETTINGS, true, make_levels);
}

// Two levels of two questions each; every right answer is the first option.
inline std::vector<std::vector<Trial>> two_short_levels() {
  return {{story("첫째 이야기", {"가", "나", "다", "라"}), story("둘째 이야기", {"마", "바", "사", "아"})},
          {story("셋째 이야기", {"자", "차", "카", "타"}), story("넷째 이야기", {"파", "하", "거", "너"})}};
}

// What most overlay tests start from: a browser-build game in a scratch folder of its own,
// on a FakePage, with the overlay installed. A test calls install() first; a table of cases
// calls it for each case, which drops the previous game and starts afresh.
class WebOverlayOnPage : public ::testing::Test {
 protected:
  void install(std::vector<std::vector<Trial>> levels = two_short_levels()) {
    overlay.reset();
    game.reset();
    page = FakePage{};
    dir.reset();
    dir.emplace();
    game = make_web_game(dir->path(), std::move(levels));
    overlay = web_dom_overlay::apply_web_dom_overlay(*game, "orbela_75", &page, true);
  }

  std::optional<test_support::ScratchDir> dir;
  FakePage page;
  std::unique_ptr<ChoiceGame> game;
  std::unique_ptr<web_dom_overlay::WebOverlay> overlay;
};

// One frame as the browser loop runs it: the canvas events, the wrapped update and draw.
inline bool web_frame(ChoiceGame& game, web_dom_overlay::WebOverlay& overlay) {
  const bool running = game.handle_events();
  overlay.update();
  overlay.draw();
  return running;
}

// Frames until the state changes (at most `limit`).
inline void web_frames_until_state_changes(ChoiceGame& game, web_dom_overlay::WebOverlay& overlay,
                                           int limit = 200) {
  const std::string_view before = game.state;
  for (int frame = 0; frame < limit && game.state == before; ++frame) web_frame(game, overlay);
}

// Drives a fresh game of `two_short_levels` from the start screen into `state` with the
// canvas's own keys (right answers only), so the overlay's actions play no part in it.
inline void reach_state(ChoiceGame& game, web_dom_overlay::WebOverlay& overlay,
                        std::string_view state) {
  using engine_fixtures::push_key;
  web_frame(game, overlay);
  if (state == GAME_STATES.MENU) return;
  if (state == GAME_STATES.LICENSE) {
    push_key(SDLK_i);
    web_frame(game, overlay);
    return;
  }
  push_key(SDLK_SPACE);  // a new game
  web_frame(game, overlay);
  if (state == GAME_STATES.PLAYING) return;
  push_key(SDLK_SPACE);  // the focused first answer, which is right
  web_frame(game, overlay);
  if (state == GAME_STATES.FEEDBACK) return;
  const int levels_to_play = state == GAME_STATES.LEVEL_COMPLETE ? 1 : 2;
  for (int level = 0; level < levels_to_play; ++level) {
    if (level > 0) {
      push_key(SDLK_SPACE);  // on to the next level
      web_frame(game, overlay);
      push_key(SDLK_SPACE);
      web_frame(game, overlay);
    }
    web_frames_until_state_changes(game, overlay);  // first question's message ends
    push_key(SDLK_SPACE);
    web_frame(game, overlay);
    web_frames_until_state_changes(game, overlay);  // second question's message ends
  }
}

// The session rows written so far, header excluded.
inline std::vector<std::vector<std::string>> session_rows(const ChoiceGame& game) {
  const std::filesystem::path file = engine_fixtures::log_file(game);
  if (!std::filesystem::exists(file)) return {};
  std::vector<std::vector<std::string>> rows = engine_fixtures::read_csv(file);
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

// The status column of each session row.
inline std::vector<std::string> session_statuses(const ChoiceGame& game) {
  const auto column = std::find(SESSION_LOG_COLUMNS.begin(), SESSION_LOG_COLUMNS.end(), "status");
  const auto index = static_cast<std::size_t>(column - SESSION_LOG_COLUMNS.begin());
  std::vector<std::string> statuses;
  for (const auto& row : session_rows(game)) statuses.push_back(row.at(index));
  return statuses;
}

}  // namespace web_overlay_fixtures

// Fixtures for the engine tests: games built under the dummy video driver with their log in
// a scratch directory, scripted level managers for the engine's optional features, a
// renderer that records what the engine hands it, and events pushed into SDL's real queue.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game.h"
#include "content/constants.h"
#include "content/language.h"
#include "engine/choice_engine.h"
#include "tests/test_support.h"
#include "ui/ui.h"

namespace engine_fixtures {

// A level manager that serves trials and study screens a test wrote by hand.
class ScriptedLevelManager : public LevelManagerContract {
 public:
  std::vector<std::vector<Trial>> levels;           // trials of each level
  std::vector<std::vector<StudyScreen>> screens;   // study screens of each level (optional)
  int current_trial_index = 0;
  int score = 0;

  void start_level(int level_index) override;
  const Trial* get_current_trial() const override { return current_trial; }
  bool check_answer(int option_index) override;
  bool next_trial() override;
  bool is_last_level() const override;
  void next_level() override { current_level += 1; }
  LevelInfo get_level_info() const override;

 private:
  const std::vector<Trial>& trials() const;
};

// Content with this game's palette and texts at a given logical screen size, and a level
// manager the test provides (this game's own when none is given).
GameContent content_for(ScreenSize screen,
                        std::function<std::unique_ptr<LevelManagerContract>()> make_levels = {});

// A game built for tests: its session log goes to `log_dir`. Its scripted player never
// presses within the press guard's time after a screen change: the game's clock is read a
// minute behind the stamps SDL gives pushed events. Tests of the guard hand in their own.

std::unique_ptr<ChoiceGame> make_game(const std::filesystem::path& log_dir,
                                      ScreenSize screen = {1440, 900},
                                      ClassSettings class_settings = Game::CLASS_SETTINGS,
                                      bool web_build = false,
                                      std::function<std::unique_ptr<LevelManagerContract>()> make_levels = {});

// What the engine handed the renderer during the frames since the last clear.
struct RendererRecord {
  std::vector<std::vector<std::string>> top_bar_left;
  std::vector<std::string> top_bar_center;
  std::vector<std::vector<std::string>> top_bar_right;
  std::vector<std::string> feedback_texts;
  std::vector<std::vector<std::string>> level_complete_lines;
  std::vector<std::vector<std::string>> game_complete_lines;
  int menus = 0;
  int licenses = 0;
  void clear() { *this = RendererRecord{}; }
};

// Draws like the real renderer and records each call.
class RecordingRenderer : public UIRenderer {
 public:
  RecordingRenderer(const ChoiceGame& game, RendererRecord& record);
  void draw_menu() override;
  void draw_top_bar(const std::vector<std::string>& left_lines,
                    const std::optional<std::string>& center_line,
                    const std::optional<std::vector<std::string>>& right_lines) override;
  void draw_feedback(std::string_view text, Color color) override;
  void draw_level_complete(const std::vector<std::string>& summary_lines, bool is_last_level) override;
  void draw_game_complete(const std::vector<std::string>& summary_lines) override;
  void draw_license(long long scroll_offset) override;

 private:
  RendererRecord& record_;
};

// Events pushed into SDL's queue, as the window system would deliver them.
void push_key(SDL_Keycode key);
void push_click(Point position, Uint8 button = SDL_BUTTON_LEFT);
void push_finger(float x, float y);
void push_wheel(int amount);
void push_quit();
// The same, stamped with `timestamp` (SDL_PushEvent would stamp the time of the push).
void push_key_at(SDL_Keycode key, Uint32 timestamp);
void push_click_at(Point position, Uint32 timestamp);
void push_finger_at(float x, float y, Uint32 timestamp);
// One frame as the loop runs it; gives what handle_events gave. Without `draw`, the frame
// skips drawing (for long scripted runs whose pictures do not matter).
bool frame(ChoiceGame& game, bool draw = true);
// Frames until the state changes or `limit` frames have run; gives the frames run.
int frames_until_state_changes(ChoiceGame& game, int limit = 500, bool draw = true);

// The centre of answer `index` on the question screen.
Point answer_center(const ChoiceGame& game, int index);

// Rows of a CSV file read with a strict RFC 4180 reader; the header row included.
std::vector<std::vector<std::string>> read_csv(const std::filesystem::path& file);
std::filesystem::path log_file(const ChoiceGame& game);

// A PNG of the given size written to `path`, filled with one opaque colour.
void write_png(const std::filesystem::path& path, int width, int height, Color color);

}  // namespace engine_fixtures

// What a game of the four-choice family hands to the shared engine and toolkit: its
// settings, its questions (the level manager contract) and its texts. Plain types only,
// so a game's content modules can provide them without knowing SDL or the engine.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/palette.h"

// The screens of the game; states are compared by these names.
struct GameStateNames {
  std::string_view MENU = "menu";
  std::string_view PLAYING = "playing";
  std::string_view FEEDBACK = "feedback";
  std::string_view LEVEL_COMPLETE = "level_complete";
  std::string_view GAME_COMPLETE = "game_complete";
  std::string_view LICENSE = "license";
  // The player's progress screen, reached from the start screen (desktop only).
  std::string_view PROGRESS = "progress";
};
inline constexpr GameStateNames GAME_STATES{};

// Values fixed for the whole run that shape how a game looks and is paced.
struct ChoiceSettings {
  int SCREEN_WIDTH = 1440;
  int SCREEN_HEIGHT = 900;
  int FPS = 60;
  int FEEDBACK_DURATION = 72;
  int FONT_SIZE_LARGE = 67;
  int FONT_SIZE_MEDIUM = 49;
  int FONT_SIZE_SMALL = 34;
  Palette COLORS;
};

// One question. The picture and study fields are optional features of the engine; an
// empty value switches the feature off.
struct Trial {
  Trial() = default;
  // Builds a text question; `options` must contain `answer`.
  Trial(std::string prompt, std::string answer, std::vector<std::string> options);

  std::string prompt;
  std::string answer;
  std::vector<std::string> options;
  int correct_index = 0;
  std::string image;
  std::vector<std::string> images;
  std::string study_text;
  std::vector<std::string> option_images;
  // What the record of answers says about the trial: a kind label and the item's number
  // within the game's bank (1-based; 0 when the game does not number its items). The engine
  // only writes them down; it never interprets them.
  std::string kind;
  int item = 0;
};

// A screen to memorise before a level's first question; every field may be empty.
struct StudyScreen {
  std::string title;
  std::string image;
  std::vector<std::string> lines;
};

// Where the player stands, for the status bar and the level's summary line.
struct LevelInfo {
  int level = 1;            // level index + 1
  int question = 1;         // trial index + 1
  int total_questions = 0;  // trials in the level
  int score = 0;            // right answers in the current level
};

// The level manager contract: everything the engine knows about questions.
class LevelManagerContract {
 public:
  virtual ~LevelManagerContract() = default;

  // Builds the level's trials and makes the first one current.
  virtual void start_level(int level_index) = 0;
  // The current trial, or nullptr before the first start_level.
  virtual const Trial* get_current_trial() const = 0;
  // True when `option_index` is the right answer of the current trial (and counts it).
  virtual bool check_answer(int option_index) = 0;
  // Moves to the next trial; false after the level's last one.
  virtual bool next_trial() = 0;
  // True on the last level of the game.
  virtual bool is_last_level() const = 0;
  // Steps the level index by one; the caller then starts that level.
  virtual void next_level() = 0;
  // The level info of the current position.
  virtual LevelInfo get_level_info() const = 0;

  // Fields the engine reads directly.
  int current_level = 0;
  const Trial* current_trial = nullptr;
  // Optional: screens shown before the level's first question; empty for most games.
  std::vector<StudyScreen> study_screens;
};

// The language manager contract: every fixed text the engine and renderer show.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // The text of `key`, or the key itself when the table lacks it.
  virtual std::string get_text(std::string_view key) const = 0;
  virtual std::string get_current_language() const = 0;
  virtual std::string get_title() const = 0;
  virtual std::string get_subtitle() const = 0;
  // The guide text, whole, with its line feeds.
  virtual std::string get_license_text() const = 0;
};

// A value for a "{name}" mark in a text.
using TextValue = std::pair<std::string_view, std::string_view>;
// `text` with every "{name}" mark replaced by the value given for that name; marks without a
// value stay as they are.
std::string fill_placeholders(std::string_view text, std::initializer_list<TextValue> values);

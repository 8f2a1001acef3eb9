// The whole contract between a game of the four-choice family and the engine under it, in
// one place: the game's screens, settings and palette, the questions it hands over (the
// level manager contract), its texts (the language manager contract), what its record of
// play needs to know, and the bundle a game gives the engine. Plain types only, so a
// game's content can provide them without knowing SDL or the engine. Each member says what
// an empty or odd value means.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/geometry.h"

// A game's palette: named colours in a fixed order, looked up by their role name. An empty
// palette gives every lookup its fallback.
struct NamedColor {
  std::string_view key;
  Color rgb;
};

class Palette {
 public:
  constexpr Palette() = default;
  constexpr explicit Palette(std::span<const NamedColor> entries) : entries_(entries) {}

  // The colour of `key`, or nullptr when the palette has no such entry.
  constexpr const Color* find(std::string_view key) const {
    for (const NamedColor& entry : entries_) {
      if (entry.key == key) return &entry.rgb;
    }
    return nullptr;
  }
  // The colour of `key`, or `fallback` when the palette lacks it.
  constexpr Color get(std::string_view key, Color fallback = {}) const {
    const Color* found = find(key);
    return found ? *found : fallback;
  }
  constexpr std::span<const NamedColor> entries() const { return entries_; }

 private:
  std::span<const NamedColor> entries_;
};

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
  int SCREEN_WIDTH = 1440;     // the logical screen the game lays out in, in pixels
  int SCREEN_HEIGHT = 900;
  int FPS = 60;                // frames a second while something moves
  int FEEDBACK_DURATION = 72;  // frames the right/wrong message stays (the browser's is shorter)
  int FONT_SIZE_LARGE = 67;    // titles and answers
  int FONT_SIZE_MEDIUM = 49;   // stories and messages
  int FONT_SIZE_SMALL = 34;    // hints and the status bar
  // Looked up by role (BACKGROUND, SUCCESS, ERROR, ACCENT, ...); a missing role draws black.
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

// A kind of question as a game names it: its key in the trial log and its label on screen.
// A trial whose kind matches no RecordKind is skipped by the record and counted as such.
struct RecordKind {
  std::string key;
  std::string label;
  // Its stories have a reality option (see RecordContent::reality_option).
  bool has_reality_option = false;
  // What the kind asks, in a plain sentence for a caregiver; empty when the game gives none.
  std::string explanation;
};

// What a game tells the shared record about its questions.
struct RecordContent {
  // The kinds, in the order the screens list them; empty: the record counts sessions only.
  std::vector<RecordKind> kinds;
  // For a kind whose stories have one, the option that names where the thing really is at
  // the time of the question (a false-belief story's moved place); empty otherwise. An
  // empty function: no kind has one.
  std::function<std::string(std::string_view kind, int item)> reality_option;
  // Questions in a level: a level is finished once that many of its questions are answered.
  // 0 when the game does not say; levels are then taken from the session rows alone.
  int questions_per_level = 0;
};

// The three settings a game's subclass overrides. CAPTION is the window's title;
// SESSION_NAME names the game's log files and must hold no path separator; OPTION_COLUMNS
// is 1 or 2 (answers in one column or two).
struct ClassSettings {
  std::string_view CAPTION;
  std::string_view SESSION_NAME;
  int OPTION_COLUMNS;
};

// What a game hands the engine: its settings, how to make its two collaborators, and what
// the record of answers needs to know about its questions (kinds, labels, reality options).
struct GameContent {
  ChoiceSettings settings;
  // Each makes the game's collaborator once, when the engine is built; both must be set.
  std::function<std::unique_ptr<TextSource>()> make_language_manager;
  std::function<std::unique_ptr<LevelManagerContract>()> make_level_manager;
  RecordContent record;
};

// The game's fixed settings: the logical screen size rule, pacing, the palette, the font
// sizes that follow from the screen height, and the level plan (which question kinds
// each level draws from). Plain values and tables only; the display query that feeds
// get_optimal_screen_size lives in the platform layer.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "content/game_contract.h"  // GAME_STATES, ChoiceSettings

struct ScreenSize {
  int width;
  int height;
};

// The logical screen size: 1440 x 900 in the browser build or when the display size is
// unknown; otherwise width = min(1440, max(1100, dw - 60)), height = min(900, max(740, dh - 90)).
ScreenSize get_optimal_screen_size(std::optional<ScreenSize> display, bool web_build);

inline constexpr int FPS = 60;
inline constexpr int TOTAL_LEVELS = 20;
inline constexpr int FEEDBACK_DURATION = 72;  // frames the right-or-wrong message stays
inline constexpr int OPTION_COUNT = 4;        // answers per question
inline constexpr int TRIALS_PER_LEVEL = 4;    // questions per level

// The palette in its fixed order; keys name roles, not hues.
inline constexpr std::array<NamedColor, 12> COLOR_TABLE{{
    {"WHITE", {255, 255, 255}},
    {"BLACK", {48, 50, 62}},
    {"DARK_GRAY", {106, 110, 128}},
    {"LIGHT_GRAY", {236, 238, 246}},
    {"BACKGROUND", {251, 249, 252}},
    {"PANEL", {245, 239, 249}},
    {"PANEL_BORDER", {196, 176, 214}},
    {"SUCCESS", {73, 171, 112}},
    {"ERROR", {215, 95, 95}},
    {"ACCENT", {250, 191, 96}},
    {"HEADER", {140, 114, 168}},
    {"SOFT_BLUE", {246, 240, 250}},
}};
inline constexpr Palette COLORS{COLOR_TABLE};

struct FontSizes {
  int large;
  int medium;
  int small;
};

// max(52, h*3/40), max(38, h*11/200), max(28, h*19/500), each product rounded down.
FontSizes font_sizes_for_height(int screen_height);

// The settings record the engine and renderer read, for a logical screen of `screen`.
ChoiceSettings make_settings(ScreenSize screen);

// Which question kinds a level draws from, in plan order; kind names are the keys of BUILDERS.
struct LevelConfig {
  std::vector<std::string_view> kinds;
};

// The plan for a zero-based level index; each call gives a new record.
LevelConfig get_level_config(int level_index);

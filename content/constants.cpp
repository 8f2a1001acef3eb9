// The screen-size rule, the font sizes derived from the screen height, and the level
// plan table with its lookup.
#include "content/constants.h"

#include <algorithm>
#include <limits>
#include <span>

namespace {

constexpr ScreenSize FALLBACK_SCREEN{1440, 900};

// A display dimension less a margin, kept within [low, high]; computed wide so that an
// absurd display size cannot overflow.
int clamp_dimension(int display, int margin, int low, int high) {
  const long long wanted = static_cast<long long>(display) - margin;
  return static_cast<int>(std::clamp<long long>(wanted, low, high));
}

// The height times an exact decimal factor num/den, rounded down for every height where
// it can matter: below zero the result is under every lower bound either way. Computed
// wide so that a large height cannot overflow.
int scaled_down(int height, int num, int den) {
  return static_cast<int>(static_cast<long long>(height) * num / den);
}

constexpr std::string_view FEELING_ONLY[] = {"feeling"};
constexpr std::string_view FEELING_INTENT[] = {"feeling", "intent"};
constexpr std::string_view INTENT_FALSE_BELIEF[] = {"intent", "false_belief"};
constexpr std::string_view FALSE_BELIEF_INTENT[] = {"false_belief", "intent"};

// Rows are tested in order, each as "level index <= last_index"; the last row takes the rest.
struct LevelPlanRow {
  int last_index;
  std::span<const std::string_view> kinds;
};
constexpr LevelPlanRow LEVEL_PLAN[] = {
    {5, FEELING_ONLY},
    {11, FEELING_INTENT},
    {16, INTENT_FALSE_BELIEF},
    {std::numeric_limits<int>::max(), FALSE_BELIEF_INTENT},
};

}  // namespace

ScreenSize get_optimal_screen_size(std::optional<ScreenSize> display, bool web_build) {
  if (web_build || !display) return FALLBACK_SCREEN;
  return {clamp_dimension(display->width, 60, 1100, 1440),
          clamp_dimension(display->height, 90, 740, 900)};
}

FontSizes font_sizes_for_height(int screen_height) {
  return {std::max(52, scaled_down(screen_height, 3, 40)),
          std::max(38, scaled_down(screen_height, 11, 200)),
          std::max(28, scaled_down(screen_height, 19, 500))};
}

ChoiceSettings make_settings(ScreenSize screen) {
  const FontSizes fonts = font_sizes_for_height(screen.height);
  ChoiceSettings settings;
  settings.SCREEN_WIDTH = screen.width;
  settings.SCREEN_HEIGHT = screen.height;
  settings.FPS = FPS;
  settings.FEEDBACK_DURATION = FEEDBACK_DURATION;
  settings.FONT_SIZE_LARGE = fonts.large;
  settings.FONT_SIZE_MEDIUM = fonts.medium;
  settings.FONT_SIZE_SMALL = fonts.small;
  settings.COLORS = COLORS;
  return settings;
}

LevelConfig get_level_config(int level_index) {
  for (const LevelPlanRow& row : LEVEL_PLAN) {
    if (level_index <= row.last_index) return LevelConfig{std::vector<std::string_view>(row.kinds.begin(), row.kinds.end())};
  }
  return {};  // unreachable: the last row's bound admits every index
}

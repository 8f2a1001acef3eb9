// The game's settings: the logical screen size chosen from the display, the font sizes
// that follow from the screen height, the settings record, the palette and the level plan.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/constants.h"

namespace {

// One row of the table below: a display report and build kind, with the logical screen and font
// sizes they must lead to. An empty display means its size is unknown.
struct ScreenCase {
  const char* name;
  std::optional<ScreenSize> display;
  bool web_build;
  ScreenSize screen;
  FontSizes fonts;
};

// The expected sizes follow from taking 60 off the display width and 90 off its height, then
// holding the width within 1100 to 1440 and the height within 740 to 900. For 1366x768 that gives
// 1306 and 678, and 678 is raised to 740. A browser build gets 1440x900 whatever the display
// reports.
const ScreenCase SCREEN_CASES[] = {
    {"full HD display", ScreenSize{1920, 1080}, false, {1440, 900}, {67, 49, 34}},
    {"1366x768 display", ScreenSize{1366, 768}, false, {1306, 740}, {55, 40, 28}},
    {"1600x900 display", ScreenSize{1600, 900}, false, {1440, 810}, {60, 44, 30}},
    {"display below the lower bounds", ScreenSize{1024, 768}, false, {1100, 740}, {55, 40, 28}},
    {"exact upper bounds plus margins", ScreenSize{1500, 990}, false, {1440, 900}, {67, 49, 34}},
    {"one pixel under the upper bounds", ScreenSize{1499, 989}, false, {1439, 899}, {67, 49, 34}},
    {"display size unknown", std::nullopt, false, {1440, 900}, {67, 49, 34}},
    {"browser with a small page", ScreenSize{1024, 768}, true, {1440, 900}, {67, 49, 34}},
    {"browser without display", std::nullopt, true, {1440, 900}, {67, 49, 34}},
    // The margin subtraction must not overflow for absurd reports.
    {"most negative display", ScreenSize{INT_MIN, INT_MIN}, false, {1100, 740}, {55, 40, 28}},
    {"largest display", ScreenSize{INT_MAX, INT_MAX}, false, {1440, 900}, {67, 49, 34}},
};

}  // namespace

TEST(ContentSettings, ScreenSizeAndFontsFollowTheDisplay) {
  for (const ScreenCase& c : SCREEN_CASES) {
    SCOPED_TRACE(c.name);
    const ScreenSize screen = get_optimal_screen_size(c.display, c.web_build);
    EXPECT_EQ(screen.width, c.screen.width);
    EXPECT_EQ(screen.height, c.screen.height);

    // Built from the computed screen, not the expected one, so a wrong height also shows up as
    // wrong fonts under the same trace.
    const ChoiceSettings settings = make_settings(screen);
    EXPECT_EQ(settings.SCREEN_WIDTH, c.screen.width);
    EXPECT_EQ(settings.SCREEN_HEIGHT, c.screen.height);
    EXPECT_EQ(settings.FONT_SIZE_LARGE, c.fonts.large);
    EXPECT_EQ(settings.FONT_SIZE_MEDIUM, c.fonts.medium);
    EXPECT_EQ(settings.FONT_SIZE_SMALL, c.fonts.small);
  }
}

// Each size is a share of the height, 0.075, 0.055 and 0.038, cut to a whole number and then
// raised to at least 52, 38 and 28. At 810 the products 60.75, 44.55 and 30.78 become 60, 44 and
// 30.
TEST(ContentSettings, FontSizesRoundDownThenApplyLowerBounds) {
  struct Case {
    int height;
    FontSizes fonts;
  };
  const Case cases[] = {
      {900, {67, 49, 34}},    // 67.5, 49.5, 34.2: rounding to nearest would give 68 and 50
      {740, {55, 40, 28}},    // 55.5, 40.7, 28.12
      {810, {60, 44, 30}},
      {1000, {75, 55, 38}},   // exact products
      {600, {52, 38, 28}},    // 45, 33, 22.8: every lower bound wins
      {0, {52, 38, 28}},
      {-500, {52, 38, 28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    const FontSizes fonts = font_sizes_for_height(c.height);
    EXPECT_EQ(fonts.large, c.fonts.large);
    EXPECT_EQ(fonts.medium, c.fonts.medium);
    EXPECT_EQ(fonts.small, c.fonts.small);
  }
}

TEST(ContentSettings, SettingsCarryPacingAndThePalette) {
  const ChoiceSettings settings = make_settings({1306, 740});
  EXPECT_EQ(settings.FPS, 60);
  EXPECT_EQ(settings.FEEDBACK_DURATION, 72);
  ASSERT_EQ(settings.COLORS.entries().size(), COLOR_TABLE.size());
  // Comparing data pointers instead of values shows that the settings' palette refers to
  // COLOR_TABLE itself; a copy with equal colours would fail here.
  EXPECT_EQ(settings.COLORS.entries().data(), COLOR_TABLE.data());
}

TEST(ContentPalette, TwelveColoursInOrderWithTheirValues) {
  struct Expected {
    std::string_view key;
    int r, g, b;
  };
  const Expected expected[] = {
      {"WHITE", 255, 255, 255},     {"BLACK", 48, 50, 62},         {"DARK_GRAY", 106, 110, 128},
      {"LIGHT_GRAY", 236, 238, 246}, {"BACKGROUND", 251, 249, 252}, {"PANEL", 245, 239, 249},
      {"PANEL_BORDER", 196, 176, 214}, {"SUCCESS", 73, 171, 112},   {"ERROR", 215, 95, 95},
      {"ACCENT", 250, 191, 96},     {"HEADER", 140, 114, 168},     {"SOFT_BLUE", 246, 240, 250},
  };
  const auto entries = COLORS.entries();
  // Stops the test on a count mismatch, since the loop below indexes expected by the palette's
  // size.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(std::string(expected[i].key));
    EXPECT_EQ(entries[i].key, expected[i].key);
    const Color want{static_cast<std::uint8_t>(expected[i].r), static_cast<std::uint8_t>(expected[i].g),
                     static_cast<std::uint8_t>(expected[i].b)};
    EXPECT_EQ(entries[i].rgb, want);
    EXPECT_EQ(COLORS.get(expected[i].key), want);
  }
  EXPECT_EQ(COLORS.find("RED"), nullptr);
}

TEST(ContentLevelPlan, KindsChangeAtTheLevelBoundaries) {
  using Kinds = std::vector<std::string_view>;
  const Kinds feeling{"feeling"};
  const Kinds feeling_intent{"feeling", "intent"};
  const Kinds intent_false_belief{"intent", "false_belief"};
  const Kinds false_belief_intent{"false_belief", "intent"};
  // The kinds are held by reference, so the vectors above must outlive the table. Vector
  // comparison also checks order: index 17 expects the same two kinds as 16, only swapped.
  struct Case {
    int level_index;
    const Kinds& kinds;
  };
  // Both sides of each change are listed: 5 and 6, 11 and 12, 16 and 17. Negative indexes share
  // the first band, and the last band has no upper end.
  const Case cases[] = {
      {INT_MIN, feeling},
      {-1, feeling},
      {0, feeling},
      {5, feeling},
      {6, feeling_intent},
      {11, feeling_intent},
      {12, intent_false_belief},
      {16, intent_false_belief},
      {17, false_belief_intent},
      {19, false_belief_intent},
      {20, false_belief_intent},
      {1000, false_belief_intent},
      {INT_MAX, false_belief_intent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level_index);
    EXPECT_EQ(get_level_config(c.level_index).kinds, c.kinds);
  }
}

// The start-up banner and the settings the run is built on.
#include <gtest/gtest.h>

#include <sstream>

#include "app/entry.h"
#include "app/game.h"
#include "app/settings.h"
#include "tests/test_support.h"

TEST(AppEntry, BannerIsFiveExactLines) {
  const std::string banner = banner_text();
  std::vector<std::string> lines;
  std::stringstream stream(banner);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(banner.back(), '\n');
  const std::string rule(60, '=');
  EXPECT_EQ(lines[0], rule);
  EXPECT_EQ(lines[1], "누벨로");
  EXPECT_EQ(lines[2], "짧은 이야기를 읽고 그 사람의 마음을 헤아려 보세요.");
  EXPECT_EQ(lines[3], rule);
  EXPECT_EQ(lines[4], "현재 플랫폼: Linux");
  EXPECT_EQ(banner.find('\r'), std::string::npos);
}

TEST(AppEntry, SettingsFollowTheDisplayOnceAndStay) {
  test_support::ensure_sdl();
  const ChoiceSettings& first = loaded_settings();
  // The dummy display is 1024 x 768: the lower bounds win.
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  const int expected_width = std::min(1440, std::max(1100, mode.w - 60));
  const int expected_height = std::min(900, std::max(740, mode.h - 90));
  EXPECT_EQ(first.SCREEN_WIDTH, expected_width);
  EXPECT_EQ(first.SCREEN_HEIGHT, expected_height);
  EXPECT_EQ(&loaded_settings(), &first) << "computed once for the whole run";
  EXPECT_EQ(game_content().settings.SCREEN_HEIGHT, first.SCREEN_HEIGHT);
}

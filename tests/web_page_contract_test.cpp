// The hosting page and the program agree: the page's core script (web/page/page.js) holds
// the press guard time the program's contract names, so the two builds guard a
// double-click for the same time, and the logical screen size the browser build draws at,
// which the page lays its frame out in; the canvas index.html gives the program has that
// size too.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <regex>
#include <string>

#include "content/constants.h"
#include "platform/host_page.h"
#include "tests/test_support.h"

namespace {

std::string read_page_file(const std::string& name) {
  const std::string bytes =
      test_support::read_bytes(std::filesystem::path(NUBELLO_SOURCE_DIR) / "web/page" / name);
  EXPECT_FALSE(bytes.empty()) << "web/page/" << name << " cannot be read";
  return bytes;
}

// The value of `const NAME = <integer>;` in a script, or nothing when it is not there once.
std::optional<int> script_constant(const std::string& script, const std::string& name) {
  const std::regex pattern("const " + name + R"( = (\d+);)");
  const auto first = std::sregex_iterator(script.begin(), script.end(), pattern);
  if (std::distance(first, std::sregex_iterator()) != 1) return std::nullopt;
  return std::stoi((*first)[1]);
}

// The logical screen of the browser build, whatever the page's size is.
ScreenSize browser_screen() { return get_optimal_screen_size(std::nullopt, true); }

}  // namespace

TEST(WebPageContract, PageKeepsPressesOffForTheProgramsGuardTime) {
  const std::optional<int> guard = script_constant(read_page_file("page.js"), "PRESS_GUARD_MS");
  ASSERT_TRUE(guard) << "page.js names its guard time PRESS_GUARD_MS, once";
  EXPECT_EQ(*guard, PAGE_PRESS_GUARD_MS);
}

TEST(WebPageContract, PageLaysOutTheBrowserBuildsScreenSize) {
  const std::string script = read_page_file("page.js");
  const std::optional<int> width = script_constant(script, "LOGICAL_WIDTH");
  const std::optional<int> height = script_constant(script, "LOGICAL_HEIGHT");
  ASSERT_TRUE(width) << "page.js names the screen's width LOGICAL_WIDTH, once";
  ASSERT_TRUE(height) << "page.js names the screen's height LOGICAL_HEIGHT, once";
  EXPECT_EQ(*width, browser_screen().width);
  EXPECT_EQ(*height, browser_screen().height);
  // Whatever display the browser reports, its build keeps that one size.
  const ScreenSize small = get_optimal_screen_size(ScreenSize{1024, 768}, true);
  EXPECT_EQ(small.width, *width);
  EXPECT_EQ(small.height, *height);
}

TEST(WebPageContract, PageCanvasHasTheBrowserBuildsScreenSize) {
  const std::string page = read_page_file("index.html");
  std::smatch canvas;
  ASSERT_TRUE(std::regex_search(page, canvas, std::regex(R"(<canvas id="canvas"[^>]*>)")))
      << "index.html has the program's canvas";
  const std::string tag = canvas.str();
  std::smatch width;
  std::smatch height;
  ASSERT_TRUE(std::regex_search(tag, width, std::regex(R"re( width="(\d+)")re")));
  ASSERT_TRUE(std::regex_search(tag, height, std::regex(R"re( height="(\d+)")re")));
  EXPECT_EQ(std::stoi(width[1]), browser_screen().width);
  EXPECT_EQ(std::stoi(height[1]), browser_screen().height);
}

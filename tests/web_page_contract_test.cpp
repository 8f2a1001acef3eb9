// The hosting page and the program agree: the page's script holds the press guard time the
// program's contract names, so the two builds guard a double-click for the same time.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "platform/host_page.h"
#include "tests/test_support.h"

TEST(WebPageContract, PageKeepsPressesOffForTheProgramsGuardTime) {
  const std::string script =
      test_support::read_bytes(std::filesystem::path(NUBELLO_SOURCE_DIR) / "web/page/page.js");
  ASSERT_FALSE(script.empty()) << "web/page/page.js cannot be read";
  std::smatch found;
  ASSERT_TRUE(std::regex_search(script, found, std::regex(R"(const PRESS_GUARD_MS = (\d+);)")))
      << "page.js names its guard time PRESS_GUARD_MS";
  EXPECT_EQ(std::stoi(found[1]), PAGE_PRESS_GUARD_MS);
}

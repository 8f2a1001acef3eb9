// The hosting page and the program agree: the page's script holds the press guard time the
// program's contract names, so the two builds guard a double-click for the same time.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "platform/host_page.h"

TEST(WebPageContract, PageKeepsPressesOffForTheProgramsGuardTime) {
  std::ifstream in(std::string(NUBELLO_SOURCE_DIR) + "/web/page/page.js", std::ios::binary);
  ASSERT_TRUE(in) << "web/page/page.js cannot be read";
  const std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::smatch found;
  ASSERT_TRUE(std::regex_search(script, found, std::regex(R"(const PRESS_GUARD_MS = (\d+);)")))
      << "page.js names its guard time PRESS_GUARD_MS";
  EXPECT_EQ(std::stoi(found[1]), PAGE_PRESS_GUARD_MS);
}

// Broken or missing resources beside the program: a zero-byte or corrupt preferred font, no
// font configuration, no assets folder, corrupt pictures. The resource directory is the
// program's own, so each case links two programs into a directory holding the bad files:
// this test program, whose child check runs the real game there and looks at its pixels,
// and the real program, which must print its banner and end with status 0 on SIGTERM.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "app/entry.h"
#include "content/language.h"
#include "platform/platform_utils.h"
#include "platform/utf8_path.h"
#include "tests/engine_fixtures.h"
#include "tests/test_support.h"
#include "tests/test_system.h"

using namespace engine_fixtures;
namespace fs = std::filesystem;

using test_support::read_bytes;
using test_support::write_bytes;

namespace {

// Set for the copied test program: the font source its check expects.
constexpr const char* CHILD_ENV = "NUBELLO_RESOURCE_CHILD";
constexpr const char* CHILD_SUITE = "ReliabilityResourcesChild";
// How long a program may take before it counts as hung; a guard, not a measure.
constexpr auto HANG_GUARD = std::chrono::seconds(120);

const Color PICTURE_RED{200, 40, 40};
constexpr int PICTURE_W = 60;
constexpr int PICTURE_H = 40;
// Pictures under assets/icons: one good, the rest broken in different ways, one missing.
const std::vector<std::string> ROW_PICTURES = {"good.png",  "corrupt.png", "truncated.png",
                                               "empty.png", "text.png",    "missing.png"};

// Bytes that start like a TrueType file and then are noise.
std::string corrupt_font_bytes() {
  std::string bytes("\x00\x01\x00\x00\x00\x0c\x00\x80", 8);
  std::mt19937 noise(75);
  for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>(noise() & 0xff));
  return bytes;
}

const char* source_name(FontSource source) {
  switch (source) {
    case FontSource::file:
      return "file";
    case FontSource::installed:
      return "installed";
    case FontSource::builtin:
      return "builtin";
  }
  return "?";
}

// The code points of a UTF-8 text (well-formed input assumed: the game's own title).
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k)
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points.push_back(point);
    i += length;
  }
  return points;
}

int count_pixels(SDL_Surface* surface, Rect area, Color color) {
  int count = 0;
  for (int y = std::max(0, area.y); y < std::min(surface->h, area.bottom()); ++y) {
    for (int x = std::max(0, area.x); x < std::min(surface->w, area.right()); ++x) {
      if (test_support::pixel_at(surface, x, y) == color) count += 1;
    }
  }
  return count;
}

// --- The check that runs inside the copied test program ---------------------------------

class ChildGameCheck : public ::testing::Test {
  void TestBody() override {
    const std::string expected_source = std::getenv(CHILD_ENV);
    const bool pictures = fs::exists(get_resource_path("assets/icons/good.png"));
    test_support::ensure_sdl();

    // The chain skips what cannot be opened and ends where the case expects.
    EXPECT_EQ(source_name(load_ui_font_with_source(default_font_chain(), 24).source),
              expected_source);

    // The real game starts, and its title is drawn in Korean: every letter is in the face
    // and ink lands where the title stands.
    Game game;
    const Color background = game.settings.COLORS.get("BACKGROUND");
    for (const char32_t point : code_points(GAME_TITLE)) {
      EXPECT_TRUE(TTF_GlyphIsProvided32(game.ui_renderer->font_large->raw(), point))
          << "no glyph for U+" << std::hex << static_cast<unsigned>(point);
    }
    game.draw();
    const int cx = game.settings.SCREEN_WIDTH / 2;
    EXPECT_TRUE(test_support::any_pixel_differs(game.screen->surface(), {cx - 150, 80, 300, 80},
                                                background));
    push_key(SDLK_RETURN);
    frame(game);
    ASSERT_EQ(game.state, GAME_STATES.PLAYING);
    EXPECT_TRUE(test_support::any_pixel_differs(game.screen->surface(), game.prompt_rect,
                                                game.settings.COLORS.get("WHITE")))
        << "the story is drawn on the board";

    check_pictures(pictures);
  }

  // Broken pictures are skipped: in a row the good one stands alone in the middle, a
  // single broken picture gives way to the story, a broken answer picture leaves its
  // panel empty.
  void check_pictures(bool good_present) {
    Trial row("첫 이야기", "가", {"가", "나", "다", "라"});
    row.images = ROW_PICTURES;
    Trial single("둘째 이야기", "가", {"가", "나", "다", "라"});
    single.image = "corrupt.png";
    Trial answers("셋째 이야기", "가", {"가", "나", "다", "라"});
    answers.option_images = {"corrupt.png", "good.png", "truncated.png", "missing.png"};
    const test_support::ScratchDir logs;
    auto game = make_game(logs.path(), {1440, 900}, Game::CLASS_SETTINGS, false, [&] {
      auto levels = std::make_unique<ScriptedLevelManager>();
      levels->levels = {{row, single, answers}};
      return levels;
    });
    const Color white = game->settings.COLORS.get("WHITE");
    SDL_Surface* surface = game->screen->surface();
    auto next_question = [&] {
      push_click(answer_center(*game, 0));
      frame(*game);
      frames_until_state_changes(*game, 500, false);
      frame(*game);
    };

    push_key(SDLK_RETURN);
    frame(*game);
    const Rect board = game->board_rect;
    const Point middle = board.center();
    if (good_present) {
      EXPECT_EQ(count_pixels(surface, board, PICTURE_RED), PICTURE_W * PICTURE_H)
          << "one picture only";
      EXPECT_EQ(test_support::pixel_at(surface, middle.x, middle.y), PICTURE_RED);
      EXPECT_EQ(test_support::pixel_at(surface, middle.x - PICTURE_W / 2, middle.y), PICTURE_RED);
      EXPECT_EQ(test_support::pixel_at(surface, middle.x - PICTURE_W / 2 - 1, middle.y), white);
    } else {
      EXPECT_FALSE(test_support::any_pixel_differs(surface, board.inflate(-60, -60), white))
          << "no picture loads, and a row draws no story either";
    }

    next_question();
    ASSERT_EQ(game->level_manager->get_level_info().question, 2);
    EXPECT_EQ(count_pixels(surface, board, PICTURE_RED), 0);
    EXPECT_TRUE(test_support::any_pixel_differs(surface, game->prompt_rect, white))
        << "the story stands in for the broken picture";

    next_question();
    ASSERT_EQ(game->level_manager->get_level_info().question, 3);
    for (int index = 0; index < 4; ++index) {
      const Point center = answer_center(*game, index);
      const Color expected = index == 1 && good_present ? PICTURE_RED : white;
      EXPECT_EQ(test_support::pixel_at(surface, center.x, center.y), expected)
          << "answer " << index;
    }
  }
};

// Registered only when this program runs as the copy a resource case made.
[[maybe_unused]] const bool CHILD_CHECK_REGISTERED = [] {
  if (std::getenv(CHILD_ENV) == nullptr) return false;
  ::testing::RegisterTest(
      CHILD_SUITE, "GameShowsKoreanTextAndSkipsBrokenPictures", nullptr, nullptr, __FILE__,
      __LINE__, []() -> ::testing::Test* { return std::make_unique<ChildGameCheck>().release(); });
  return true;
}();

// --- The cases, run from the ordinary test program -----------------------------------------

enum class FontFile { none, zero_bytes, corrupt };

struct ResourceCase {
  const char* name;
  FontFile preferred_font;  // what lies at assets/fonts/malgun.ttf
  bool assets;              // an assets folder at all (with good and broken pictures)
  bool font_configuration;  // false: fontconfig reads an empty configuration
  const char* font_source;  // where the font chain must end
  // Where it ends on Windows: the tests' wine prefix has no Malgun Gothic installed.
  const char* font_source_under_wine;
};

void PrintTo(const ResourceCase& c, std::ostream* out) {
  *out << c.name;
}

const ResourceCase RESOURCE_CASES[] = {
    {"ZeroBytePreferredFont", FontFile::zero_bytes, true, true, "installed", "builtin"},
    {"CorruptPreferredFont", FontFile::corrupt, true, true, "installed", "builtin"},
    {"CorruptFontWithoutFontConfiguration", FontFile::corrupt, true, false, "builtin", "builtin"},
    {"NoAssetsFolder", FontFile::none, false, true, "installed", "builtin"},
    {"NoAssetsFolderWithoutFontConfiguration", FontFile::none, false, false, "builtin",
     "builtin"},
};

class ReliabilityResources : public ::testing::TestWithParam<ResourceCase> {
 protected:
  void SetUp() override {
    const ResourceCase& c = GetParam();
    home_ = scratch_.path() / "program";
    fs::create_directories(home_);
    if (c.assets) {
      const fs::path fonts = home_ / "assets" / "fonts";
      const fs::path icons = home_ / "assets" / "icons";
      fs::create_directories(fonts);
      write_png(icons / "good.png", PICTURE_W, PICTURE_H, PICTURE_RED);
      const std::string png = read_bytes(icons / "good.png");
      write_bytes(icons / "truncated.png", png.substr(0, png.size() / 2));
      write_bytes(icons / "corrupt.png", png.substr(0, 16) + std::string(png.size(), '\x5a'));
      write_bytes(icons / "empty.png", "");
      write_bytes(icons / "text.png", "이것은 그림이 아닙니다\n");
    }
    if (c.preferred_font == FontFile::zero_bytes) write_bytes(home_ / FONT_RELATIVE_PATH, "");
    if (c.preferred_font == FontFile::corrupt)
      write_bytes(home_ / FONT_RELATIVE_PATH, corrupt_font_bytes());
    if (!c.font_configuration) {
      // A configuration that names no font directory: fontconfig finds no font at all.
      write_bytes(scratch_.path() / "fonts.conf",
                  "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
      env_["FONTCONFIG_FILE"] = (scratch_.path() / "fonts.conf").string();
    }
    env_["SDL_VIDEODRIVER"] = "dummy";
    env_["SDL_AUDIODRIVER"] = "dummy";
  }

  // `program` placed in the case's directory (a hard link where possible), as its own file.
  fs::path place(const fs::path& program) {
    const fs::path placed = home_ / program.filename();
    std::error_code error;
    fs::create_hard_link(program, placed, error);
    if (error) fs::copy_file(program, placed, fs::copy_options::overwrite_existing);
    return placed;
  }

  std::string output(const char* name) { return read_bytes(scratch_.path() / name); }

  const char* expected_font_source() const {
    return test_system::THIS_BUILD.windows ? GetParam().font_source_under_wine
                                           : GetParam().font_source;
  }

  // The child's options: output into the scratch folder, started elsewhere than beside its
  // files, so that nothing may come from the working directory.
  test_system::ChildProcess::Options options(std::vector<std::string> args) const {
    return {std::move(args), env_,  unset_, scratch_.path() / "out", scratch_.path() / "err",
            scratch_.path().root_path()};
  }

  test_support::ScratchDir scratch_;
  fs::path home_;
  std::map<std::string, std::string> env_;
  // Inherited settings that would change what the child does: another font configuration,
  // or test sharding that could leave the child's one check unrun.
  std::vector<std::string> unset_{"FONTCONFIG_FILE", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX",
                                  "GTEST_SHARD_STATUS_FILE"};
};

}  // namespace

TEST_P(ReliabilityResources, GameStartsShowsKoreanTextAndSkipsBrokenPictures) {
  env_[CHILD_ENV] = expected_font_source();
  test_system::ChildProcess child(
      place(test_system::this_program()),
      options({std::string("--gtest_filter=") + CHILD_SUITE + ".*"}));
  ASSERT_TRUE(child.started()) << child.error();
  const std::optional<std::string> status = child.wait(HANG_GUARD);
  const std::string out = output("out");
  EXPECT_EQ(status.value_or("still running after the guard"), "exit status 0")
      << out << output("err");
  EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << "the check did not run:\n"
                                                                 << out;
}

TEST_P(ReliabilityResources, ProgramStartsAndEndsWithStatusZeroOnSigterm) {
  const fs::path program = test_system::this_program().parent_path() /
                           ("nubello" + path_to_utf8(test_system::this_program().extension()));
  if (!fs::exists(program)) GTEST_SKIP() << "the program is not built: " << program;
  test_system::ChildProcess child(place(program), options({}));
  ASSERT_TRUE(child.started()) << child.error();

  // Wait for the banner, then give the loop a moment of frames before closing.
  const std::string banner = banner_text();
  const auto deadline = std::chrono::steady_clock::now() + HANG_GUARD;
  while (child.running() && output("out").size() < banner.size() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(child.running()) << "the program ended by itself: "
                               << child.wait(HANG_GUARD).value_or("?") << "\n"
                               << output("err");
  if (!child.request_end()) {
    GTEST_SKIP() << "this system has no request to end a program (closing the window is "
                    "tested end to end)";
  }
  const std::optional<std::string> status = child.wait(HANG_GUARD);

  EXPECT_EQ(status.value_or("still running after the guard"), "exit status 0") << output("err");
  EXPECT_EQ(output("out"), banner);
  EXPECT_EQ(output("err"), "") << "broken resources are handled without a word";
  EXPECT_FALSE(fs::exists(home_ / "session_logs")) << "no session was played";
}

INSTANTIATE_TEST_SUITE_P(ReliabilityResources, ReliabilityResources,
                         ::testing::ValuesIn(RESOURCE_CASES),
                         [](const ::testing::TestParamInfo<ResourceCase>& info) {
                           return std::string(info.param.name);
                         });

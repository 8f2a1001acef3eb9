// Platform names and the rules keyed on the platform identifier, the process set-up
// (audio driver variable and touch hints), the resource directory, the per-user folder, the
// display size, and the clock that measures elapsed time through sleep.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "platform/elapsed_clock.h"
#include "platform/platform_utils.h"
#include "platform/utf8_path.h"
#include "tests/test_support.h"
#include "tests/test_system.h"

namespace {

// Puts an environment variable back as it was before the test.
class EnvVarGuard {
 public:
  explicit EnvVarGuard(const char* name) : name_(name), saved_(test_system::get_env(name)) {}
  ~EnvVarGuard() {
    if (saved_) {
      test_system::set_env(name_, *saved_);
    } else {
      test_system::unset_env(name_);
    }
  }
  EnvVarGuard(const EnvVarGuard&) = delete;
  EnvVarGuard& operator=(const EnvVarGuard&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Puts the working directory back as it was before the test.
class WorkingDirGuard {
 public:
  WorkingDirGuard() : saved_(std::filesystem::current_path()) {}
  ~WorkingDirGuard() { std::filesystem::current_path(saved_); }
  WorkingDirGuard(const WorkingDirGuard&) = delete;
  WorkingDirGuard& operator=(const WorkingDirGuard&) = delete;

 private:
  std::filesystem::path saved_;
};

std::optional<std::string> audio_driver() {
  return test_system::get_env("SDL_AUDIODRIVER");
}

}  // namespace

TEST(PlatformNames, IdentifierDecidesNameFontFamilyAndTests) {
  struct Case {
    const char* id;
    const char* name;
    const char* font;
    bool windows;
    bool macos;
    bool linux_;
  };
  const Case cases[] = {
      {"win32", "Windows", "malgungothic", true, false, false},
      {"win64", "Windows", "malgungothic", true, false, false},
      {"darwin", "macOS", "applegothic", false, true, false},
      {"linux", "Linux", "notosanscjkkr", false, false, true},
      {"linux2", "Linux", "notosanscjkkr", false, false, true},
      {"emscripten", "emscripten", "notosanscjkkr", false, false, false},
      {"freebsd14", "freebsd14", "notosanscjkkr", false, false, false},
      // Only the beginning counts: a name that merely contains a prefix is another system.
      {"cygwin", "cygwin", "notosanscjkkr", false, false, false},
      {"", "", "notosanscjkkr", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(platform_name_for(c.id), c.name);
    EXPECT_EQ(font_name_for(c.id), c.font);
    EXPECT_EQ(is_windows_id(c.id), c.windows);
    EXPECT_EQ(is_macos_id(c.id), c.macos);
    EXPECT_EQ(is_linux_id(c.id), c.linux_);
  }
}

TEST(PlatformNames, ThisBuildIsTheDesktopBuildOfItsSystem) {
  // The tests are built for Linux and for Windows; this pins the one place the build is
  // decided against what the compiler targeted.
  const test_system::BuildTarget& target = test_system::THIS_BUILD;
  EXPECT_EQ(PLATFORM_ID, target.id);
  EXPECT_FALSE(IS_WEB_PLATFORM);
  EXPECT_EQ(get_platform(), target.name);
  EXPECT_EQ(get_font_name(), target.font_family);
  EXPECT_EQ(is_linux(), target.linux_);
  EXPECT_EQ(is_windows(), target.windows);
  EXPECT_FALSE(is_macos());
}

TEST(PlatformEnvironment, AudioDriverIsSetOnlyOnLinuxAndOnlyWhenAbsent) {
  struct Case {
    const char* id;
    std::optional<std::string> before;
    std::optional<std::string> after;
  };
  const Case cases[] = {
      {"linux", std::nullopt, "pulseaudio"},
      {"linux", "", ""},
      {"linux", "alsa", "alsa"},
      {"win32", std::nullopt, std::nullopt},
      {"darwin", std::nullopt, std::nullopt},
      {"emscripten", std::nullopt, std::nullopt},
      {"unknown", std::nullopt, std::nullopt},
  };
  const EnvVarGuard guard("SDL_AUDIODRIVER");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " with " + c.before.value_or("(absent)"));
    // A present but empty variable cannot be set up where "" removes it.
    if (c.before == "" && !test_system::KEEPS_EMPTY_ENV_VALUES) continue;
    if (c.before) {
      test_system::set_env("SDL_AUDIODRIVER", *c.before);
    } else {
      test_system::unset_env("SDL_AUDIODRIVER");
    }
    apply_audio_driver_rule(c.id);
    EXPECT_EQ(audio_driver(), c.after);
  }
}

TEST(PlatformEnvironment, SetupPicksAudioDriverAndMakesOneTapOnePress) {
  const EnvVarGuard guard("SDL_AUDIODRIVER");
  test_system::unset_env("SDL_AUDIODRIVER");
  // Start from SDL's own defaults so that the set-up has something to change.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");

  setup_sdl_environment();

  // The audio driver rule is Linux's alone.
  EXPECT_EQ(audio_driver(), test_system::THIS_BUILD.linux_
                                ? std::optional<std::string>("pulseaudio")
                                : std::nullopt);
  ASSERT_NE(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), nullptr);
  ASSERT_NE(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), nullptr);
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), "0");
}

TEST(PlatformResources, ResourceDirIsTheProgramsDirectoryWhateverTheWorkingDirectory) {
  const std::filesystem::path program_dir = test_system::this_program().parent_path();
  const test_support::ScratchDir elsewhere;
  const WorkingDirGuard guard;
  std::filesystem::current_path(elsewhere.path());

  const std::filesystem::path dir = get_resource_dir();
  EXPECT_TRUE(dir.is_absolute());
  EXPECT_EQ(dir, program_dir);
  EXPECT_EQ(get_resource_path("assets/icons/cup.png"),
            program_dir / "assets" / "icons" / "cup.png");
  // Joining does not look at the file system.
  EXPECT_FALSE(std::filesystem::exists(get_resource_path("assets/icons/cup.png")));
}

TEST(PlatformDisplay, DesktopSizeIsReportedAndSdlStaysStarted) {
  if (!test_system::get_env("SDL_VIDEODRIVER")) test_system::set_env("SDL_VIDEODRIVER", "dummy");

  const std::optional<DisplaySize> size = query_display_size();

  ASSERT_TRUE(size.has_value()) << SDL_GetError();
  EXPECT_GT(size->width, 0);
  EXPECT_GT(size->height, 0);
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  SDL_DisplayMode mode{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  EXPECT_EQ(size->width, mode.w);
  EXPECT_EQ(size->height, mode.h);
}

TEST(PlatformResources, PerUserFolderIsSdlsPreferencePathAndIsCreated) {
  test_support::ScratchDir scratch;
  const test_system::UserDataHome home =
      test_system::use_user_data_home(scratch.path() / "data home");
  ASSERT_FALSE(home.path.empty()) << "the system names no per-user folder";
  // Korean names with a space as well, which reach the system through SDL's UTF-8 and the
  // system's wide calls. Where the user's real folder is used, the names are the test's own.
  std::string own;
  if (!home.redirected) own.append(" ").append(path_to_utf8(scratch.path().filename()));
  const std::pair<std::string, std::string> names[] = {
      {"nubello" + own, "session_logs"},
      {"누벨로 시험" + own, "기록 폴더"},
  };
  for (const auto& [org, app] : names) {
    SCOPED_TRACE(org + "/" + app);
    const auto folder = get_user_data_dir(org, app);
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, home.path / path_from_utf8(org) / path_from_utf8(app));
    EXPECT_TRUE(std::filesystem::is_directory(*folder));
    std::ofstream(*folder / path_from_utf8("기록.csv")) << "kept";
    EXPECT_EQ(std::filesystem::file_size(*folder / path_from_utf8("기록.csv")), 4u);
    if (!home.redirected) std::filesystem::remove_all(home.path / path_from_utf8(org));
  }

  // A data home that cannot hold folders gives none.
  if (!home.redirected) return;
  std::ofstream(scratch.path() / "file") << "not a folder";
  const test_system::UserDataHome blocked =
      test_system::use_user_data_home(scratch.path() / "file");
  EXPECT_EQ(get_user_data_dir("nubello", "session_logs"), std::nullopt);
}

// The clock that counts through sleep is Linux's CLOCK_BOOTTIME and Windows's tick count; the
// other monotonic clock stops while the computer sleeps. Where the two differ (after a real
// sleep, or in a time namespace whose boot time is set ahead, as the test named
// PlatformClock.CountsTimeAsleep runs this) the reading must follow the first.
// NUBELLO_EXPECT_SLEPT_SECONDS says how far apart they are known to be, so that such a run
// cannot pass without the gap.
TEST(PlatformClock, ElapsedClockFollowsTheClockThatCountsSleep) {
  using std::chrono::seconds;
  const std::chrono::nanoseconds boot_before = test_system::clock_counting_sleep();
  const std::chrono::nanoseconds elapsed = ElapsedClock::now().time_since_epoch();
  const std::chrono::nanoseconds boot_after = test_system::clock_counting_sleep();
  const std::chrono::nanoseconds awake = test_system::clock_stopping_in_sleep();
  EXPECT_LE(boot_before, elapsed);
  EXPECT_LE(elapsed, boot_after);
  if (const std::optional<std::string> slept =
          test_system::get_env("NUBELLO_EXPECT_SLEPT_SECONDS")) {
    EXPECT_GE(boot_after - awake, seconds(std::stoi(*slept)) - seconds(1))
        << "the run was meant to have the boot clock ahead of the monotonic one";
    EXPECT_GE(elapsed - awake, seconds(std::stoi(*slept)) - seconds(1));
  }
  EXPECT_TRUE(ElapsedClock::is_steady);
}

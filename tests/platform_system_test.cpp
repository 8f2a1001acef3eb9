// Platform names and the rules keyed on the platform identifier, the process set-up
// (audio driver variable and touch hints), the resource directory, the per-user folder, the
// display size, and the clock that measures elapsed time through sleep.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/elapsed_clock.h"
#include "platform/platform_utils.h"
#include "tests/test_support.h"

namespace {

// Puts an environment variable back as it was before the test.
class EnvVarGuard {
 public:
  explicit EnvVarGuard(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~EnvVarGuard() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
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
  const char* value = std::getenv("SDL_AUDIODRIVER");
  return value ? std::optional<std::string>(value) : std::nullopt;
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

TEST(PlatformNames, ThisBuildIsTheNativeLinuxBuild) {
  // The tests are built and run on Linux only; this pins the one place the build is decided.
  EXPECT_EQ(PLATFORM_ID, "linux");
  EXPECT_FALSE(IS_WEB_PLATFORM);
  EXPECT_EQ(get_platform(), "Linux");
  EXPECT_EQ(get_font_name(), "notosanscjkkr");
  EXPECT_TRUE(is_linux());
  EXPECT_FALSE(is_windows());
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
    if (c.before) {
      setenv("SDL_AUDIODRIVER", c.before->c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
    apply_audio_driver_rule(c.id);
    EXPECT_EQ(audio_driver(), c.after);
  }
}

TEST(PlatformEnvironment, SetupPicksAudioDriverAndMakesOneTapOnePress) {
  const EnvVarGuard guard("SDL_AUDIODRIVER");
  unsetenv("SDL_AUDIODRIVER");
  // Start from SDL's own defaults so that the set-up has something to change.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");

  setup_sdl_environment();

  EXPECT_EQ(audio_driver(), std::optional<std::string>("pulseaudio"));
  ASSERT_NE(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), nullptr);
  ASSERT_NE(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), nullptr);
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), "0");
}

TEST(PlatformResources, ResourceDirIsTheProgramsDirectoryWhateverTheWorkingDirectory) {
  const std::filesystem::path program_dir =
      std::filesystem::canonical("/proc/self/exe").parent_path();
  const test_support::ScratchDir elsewhere;
  const WorkingDirGuard guard;
  std::filesystem::current_path(elsewhere.path());

  const std::filesystem::path dir = get_resource_dir();
  EXPECT_TRUE(dir.is_absolute());
  EXPECT_EQ(dir, program_dir);
  EXPECT_EQ(get_resource_path("assets/icons/cup.png"), program_dir / "assets" / "icons" / "cup.png");
  // Joining does not look at the file system.
  EXPECT_FALSE(std::filesystem::exists(get_resource_path("assets/icons/cup.png")));
}

TEST(PlatformDisplay, DesktopSizeIsReportedAndSdlStaysStarted) {
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);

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
  EnvVarGuard guard("XDG_DATA_HOME");
  setenv("XDG_DATA_HOME", (scratch.path() / "data home").c_str(), 1);
  const auto folder = get_user_data_dir("nubello", "session_logs");
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, scratch.path() / "data home" / "nubello" / "session_logs");
  EXPECT_TRUE(std::filesystem::is_directory(*folder));

  // A data home that cannot hold folders gives none.
  std::ofstream(scratch.path() / "file") << "not a folder";
  setenv("XDG_DATA_HOME", (scratch.path() / "file").c_str(), 1);
  EXPECT_EQ(get_user_data_dir("nubello", "session_logs"), std::nullopt);
}

namespace {

std::chrono::nanoseconds read_clock(clockid_t clock) {
  timespec reading{};
  clock_gettime(clock, &reading);
  return std::chrono::seconds(reading.tv_sec) + std::chrono::nanoseconds(reading.tv_nsec);
}

}  // namespace

// On Linux the clock that counts through sleep is CLOCK_BOOTTIME; CLOCK_MONOTONIC stops while
// the computer sleeps. Where the two differ (after a real sleep, or in a time namespace whose
// boot time is set ahead, as the test named PlatformClock.CountsTimeAsleep runs this) the
// reading must follow the first. NUBELLO_EXPECT_SLEPT_SECONDS says how far apart they are
// known to be, so that such a run cannot pass without the gap.
TEST(PlatformClock, ElapsedClockFollowsTheClockThatCountsSleep) {
  using std::chrono::seconds;
  const std::chrono::nanoseconds boot_before = read_clock(CLOCK_BOOTTIME);
  const std::chrono::nanoseconds elapsed = ElapsedClock::now().time_since_epoch();
  const std::chrono::nanoseconds boot_after = read_clock(CLOCK_BOOTTIME);
  const std::chrono::nanoseconds monotonic = read_clock(CLOCK_MONOTONIC);
  EXPECT_LE(boot_before, elapsed);
  EXPECT_LE(elapsed, boot_after);
  if (const char* slept = std::getenv("NUBELLO_EXPECT_SLEPT_SECONDS")) {
    EXPECT_GE(boot_after - monotonic, seconds(std::atoi(slept)) - seconds(1))
        << "the run was meant to have the boot clock ahead of the monotonic one";
    EXPECT_GE(elapsed - monotonic, seconds(std::atoi(slept)) - seconds(1));
  }
  EXPECT_TRUE(ElapsedClock::is_steady);
}

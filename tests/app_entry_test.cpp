// The start-up banner, the settings the run is built on, and the closing steps' handling of
// log rows the folder beside the program refuses (set aside, said in one line, taken back).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "app/entry.h"
#include "app/game.h"
#include "app/settings.h"
#include "platform/process.h"
#include "platform/utf8_path.h"
#include "tests/engine_fixtures.h"
#include "tests/test_support.h"
#include "tests/test_system.h"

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
  EXPECT_EQ(lines[4], std::string("현재 플랫폼: ") + test_system::THIS_BUILD.name);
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

using test_support::read_bytes;

namespace {

namespace fs = std::filesystem;

// One session on the keyboard: a new game, the focused first answer, Esc.
void play_one_answer(ChoiceGame& game) {
  engine_fixtures::push_key(SDLK_RETURN);
  engine_fixtures::frame(game, false);
  engine_fixtures::push_key(SDLK_RETURN);
  engine_fixtures::frame(game, false);
  engine_fixtures::push_key(SDLK_ESCAPE);
  engine_fixtures::frame(game, false);
}

class AppEntryClosingSteps : public ::testing::Test {
 protected:
  void SetUp() override { test_support::ensure_sdl(); }
  fs::path log_dir() const { return scratch.path() / "program" / "session_logs"; }
  fs::path fallback_dir() const { return scratch.path() / "home" / "nubello" / "session_logs"; }
  fs::path fallback_file() const {
    return fallback_dir() / "orbela_75_theory_of_mind_sessions.csv";
  }
  fs::path trial_fallback_file() const {
    return fallback_dir() / "orbela_75_theory_of_mind_trials.csv";
  }
  void block_log() {
    fs::create_directories(log_dir().parent_path());
    std::ofstream(log_dir()) << "in the way";
  }

  test_support::ScratchDir scratch;
};

}  // namespace

// The session log and the trial log each: what the folder beside the program refuses goes to
// the per-user folder, said in one line per log; a start that still finds the folder blocked
// sets the old rows aside again with the new ones, none twice; the first start that finds it
// writable moves them all back, in order.
TEST_F(AppEntryClosingSteps, RowsTheLogFolderRefusesAreSetAsideWithOneLineThatSaysWhere) {
  const fs::path fallback_files[] = {fallback_file(), trial_fallback_file()};
  block_log();
  {
    auto game = engine_fixtures::make_game(log_dir());
    play_one_answer(*game);
    play_one_answer(*game);
    game->_finish_session("stopped");
    const ClosingReport closing = close_logs(*game, fallback_dir());
    const std::vector<std::string>& lines = closing.lines;
    ASSERT_EQ(lines.size(), 2u) << "one line for each log";
    EXPECT_FALSE(closing.lost) << "every row is in the per-user folder";
    EXPECT_NE(closing_summary(closing).find("잃지 않았습니다"), std::string::npos)
        << closing_summary(closing);
    const fs::path log_files[] = {log_dir() / fallback_file().filename(),
                                  log_dir() / trial_fallback_file().filename()};
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(lines[i].find('\n'), std::string::npos);
      EXPECT_NE(lines[i].find(fallback_files[i].string()), std::string::npos) << lines[i];
      EXPECT_NE(lines[i].find(log_files[i].string()), std::string::npos) << lines[i];
    }
    const auto rows = engine_fixtures::read_csv(fallback_file());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              std::vector<std::string>(SESSION_LOG_COLUMNS.begin(), SESSION_LOG_COLUMNS.end()));
    EXPECT_EQ(rows[1][1], "stopped");
    EXPECT_EQ(std::stoi(rows[1][7]) + std::stoi(rows[1][8]), 1) << "one answer";
    EXPECT_LE(rows[1][2], rows[2][2]);
    const auto trials = engine_fixtures::read_csv(trial_fallback_file());
    ASSERT_EQ(trials.size(), 3u);
    EXPECT_EQ(trials[0],
              std::vector<std::string>(TRIAL_LOG_COLUMNS.begin(), TRIAL_LOG_COLUMNS.end()));
    for (std::size_t i = 1; i < 3; ++i) {
      EXPECT_EQ(trials[i][0], rows[i][2]) << "joins its session's row";
      EXPECT_EQ(trials[i][7], rows[i][7]) << "right exactly when its session counted it right";
    }
  }

  // A start that finds the folder still blocked: the rows set aside wait, the new session's
  // join them, and all of them go to the per-user folder once.
  {
    auto game = engine_fixtures::make_game(log_dir());
    game->take_back_set_aside_rows(fallback_dir());
    play_one_answer(*game);
    EXPECT_EQ(close_logs(*game, fallback_dir()).lines.size(), 2u);
    EXPECT_EQ(engine_fixtures::read_csv(fallback_file()).size(), 4u);
    EXPECT_EQ(engine_fixtures::read_csv(trial_fallback_file()).size(), 4u);
  }
  const std::string set_aside[] = {read_bytes(fallback_files[0]), read_bytes(fallback_files[1])};
  fs::remove(log_dir());

  // The next start of the program moves them back before anything is played.
  auto game = engine_fixtures::make_game(log_dir());
  game->take_back_set_aside_rows(fallback_dir());
  EXPECT_EQ(read_bytes(game->session_logger.log_file()), set_aside[0]);
  EXPECT_EQ(read_bytes(game->record->trial_logger.log_file(log_dir())), set_aside[1]);
  EXPECT_FALSE(fs::exists(fallback_file()));
  EXPECT_FALSE(fs::exists(trial_fallback_file()));
  play_one_answer(*game);
  EXPECT_TRUE(close_logs(*game, fallback_dir()).lines.empty());
  const auto rows = engine_fixtures::read_csv(game->session_logger.log_file());
  EXPECT_EQ(rows.size(), 5u) << "the three rows set aside, once, then the new one";
  const auto trials = engine_fixtures::read_csv(game->record->trial_logger.log_file(log_dir()));
  ASSERT_EQ(trials.size(), 5u) << "the three answers set aside, once, then the new one";
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(trials[i][0], rows[i][2]) << "row " << i;
}

TEST_F(AppEntryClosingSteps, RowsNeitherFolderTakesAreReportedLost) {
  block_log();
  std::ofstream(scratch.path() / "home") << "in the way too";
  auto game = engine_fixtures::make_game(log_dir());
  play_one_answer(*game);
  const ClosingReport closing = close_logs(*game, fallback_dir());
  const std::vector<std::string>& lines = closing.lines;
  ASSERT_EQ(lines.size(), 2u) << "one line for each log";
  EXPECT_TRUE(closing.lost);
  EXPECT_NE(closing_summary(closing).find("저장하지 못했습니다"), std::string::npos)
      << closing_summary(closing);
  const fs::path fallback_files[] = {fallback_file(), trial_fallback_file()};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(lines[i].find("잃었습니다"), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find(fallback_files[i].string()), std::string::npos) << lines[i];
  }
  const ClosingReport without_fallback = close_logs(*game, std::nullopt);
  EXPECT_EQ(without_fallback.lines.size(), 2u) << "without a per-user folder as well";
  EXPECT_TRUE(without_fallback.lost);
}

TEST_F(AppEntryClosingSteps, AWrittenLogSaysNothingAndSetsNothingAside) {
  auto game = engine_fixtures::make_game(log_dir());
  EXPECT_TRUE(close_logs(*game, fallback_dir()).lines.empty());
  play_one_answer(*game);
  const ClosingReport closing = close_logs(*game, fallback_dir());
  EXPECT_TRUE(closing.lines.empty());
  EXPECT_FALSE(closing.lost);
  EXPECT_EQ(closing_summary(closing), "");
  EXPECT_FALSE(fs::exists(fallback_dir()));
  EXPECT_EQ(engine_fixtures::read_csv(game->session_logger.log_file()).size(), 2u);
  EXPECT_EQ(engine_fixtures::read_csv(game->record->trial_logger.log_file(log_dir())).size(), 2u);
}

// What the record of play learns about this game's questions: the three kinds in bank order,
// their names on screen, and which of them has reality options.
TEST(AppEntry, RecordContentNamesTheThreeKinds) {
  const RecordContent record = game_record_content();
  ASSERT_EQ(record.kinds.size(), 3u);
  const std::pair<std::string, std::string> kinds[] = {
      {"feeling", "마음 읽기"}, {"intent", "속뜻 알기"}, {"false_belief", "틀린 믿음"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(record.kinds[i].key, kinds[i].first);
    EXPECT_EQ(record.kinds[i].label, kinds[i].second);
    EXPECT_EQ(record.kinds[i].has_reality_option, i == 2);
  }
  ASSERT_TRUE(record.reality_option);
  EXPECT_EQ(record.reality_option("false_belief", 1), "서랍");
  EXPECT_EQ(record.reality_option("feeling", 1), "");
  EXPECT_EQ(game_content().record.kinds.size(), 3u);
}

TEST(AppEntryClosingLine, NamesKoreanFoldersInUtf8) {
  // The line goes to standard error and into a message box, both of which take UTF-8.
  const fs::path log_file = fs::path(u8"C:/누벨로 게임/session_logs") / "orbela_sessions.csv";
  const fs::path fallback = fs::path(u8"C:/사용자/AppData/nubello") / "orbela_sessions.csv";
  SetAsideReport report;
  report.log_file = log_file;
  report.fallback_file = fallback;
  report.log_problem = "cannot write";
  for (const auto outcome : {SetAsideReport::Outcome::set_aside, SetAsideReport::Outcome::lost}) {
    report.outcome = outcome;
    const std::string line = set_aside_line(report);
    EXPECT_NE(line.find(path_to_utf8(log_file)), std::string::npos) << line;
    EXPECT_NE(line.find(path_to_utf8(fallback)), std::string::npos) << line;
    EXPECT_NE(line.find("누벨로 게임"), std::string::npos) << line;
  }
}

// A message box puts the sentence for the player first and the lines for a helper under a
// heading; a report without a sentence is its lines alone, as on standard error.
TEST(AppEntryClosingLine, MessageBoxPutsTheSummaryAboveTheDetails) {
  const std::string heading(REPORT_DETAILS_HEADING);
  const struct {
    std::string summary;
    std::vector<std::string> lines;
    std::string box;
  } cases[] = {
      {"", {"한 줄"}, "한 줄"},
      {"", {"첫 줄", "둘째 줄"}, "첫 줄\n\n둘째 줄"},
      {"요약", {"첫 줄", "둘째 줄"}, "요약\n\n" + heading + "\n\n첫 줄\n\n둘째 줄"},
      {"요약", {}, "요약"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_box_text(c.summary, c.lines), c.box) << c.summary;
  }
}

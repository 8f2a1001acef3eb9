// The trial log through the real game, driven by events in SDL's queue and frames stepped by
// hand: one row per answer with the question's kind, item and texts and how it was given
// (keyboard, mouse, touch); right answers that add up to the session row's count; response
// times from the first frame that showed the answers, on an injected clock; an answer after a
// torn last line; the same columns from a game of the family with its own kinds; and the
// progress screen read from the logs.
#include "record/trial_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "app/game.h"
#include "content/levels.h"
#include "record/play_history.h"
#include "tests/engine_fixtures.h"
#include "tests/sdl_events.h"
#include "tests/test_support.h"

using namespace engine_fixtures;
namespace fs = std::filesystem;

using test_support::read_bytes;

namespace {

constexpr std::size_t STARTED = 0, LEVEL = 1, QUESTION = 2, KIND = 3, ITEM = 4, CHOSEN = 5,
                      ANSWER = 6, CORRECT = 7, RESPONSE = 8, INPUT = 9;

// The kind and 1-based number of the bank item whose prompt is `prompt`.
std::pair<std::string, int> bank_item_of(const std::string& prompt) {
  for (const BankEntry& entry : BUILDERS) {
    for (std::size_t i = 0; i < entry.bank.size(); ++i) {
      if (entry.bank[i].prompt == prompt) return {std::string(entry.kind), static_cast<int>(i) + 1};
    }
  }
  return {"", 0};
}

// A mouse press that SDL made from a touch, stamped with `timestamp`.
void push_touch_made_click(Point position, Uint32 timestamp) {
  sdl_events::push_stamped(sdl_events::touch_mouse_down(position), timestamp);
}

class TrialLog : public ::testing::Test {
 protected:
  // A game on the hand-set clock `now`, whose sessions start a minute or more apart on the
  // wall clock, so that each has a start time of its own to join its trial rows by.
  void make(ScreenSize size = {1440, 900},
            std::function<std::unique_ptr<LevelManagerContract>()> make_levels = {}) {
    game = make_game(dir.path(), size, Game::CLASS_SETTINGS, false, std::move(make_levels));
    game->ticks = [this] { return now; };
    SessionClocks clocks;
    clocks.local_now = [this] { return wall += std::chrono::minutes(1); };
    game->session_logger =
        SessionLogger(std::string(Game::CLASS_SETTINGS.SESSION_NAME), dir.path(), clocks);
  }

  // Presses as the player makes them: stamped the press guard's time after the clock's
  // reading, so that none of them falls within the guard.
  Uint32 stamp() const { return now + PRESS_GUARD_MS; }
  void click(Point position) const { push_click_at(position, stamp()); }
  void finger(Point position) const {
    push_finger_at((position.x + 0.5f) / game->settings.SCREEN_WIDTH,
                   (position.y + 0.5f) / game->settings.SCREEN_HEIGHT, stamp());
  }

  fs::path trial_file() const { return dir.path() / "orbela_75_theory_of_mind_trials.csv"; }
  fs::path session_file() const { return dir.path() / "orbela_75_theory_of_mind_sessions.csv"; }

  // Rows of the trial log without its header.
  std::vector<std::vector<std::string>> trial_rows() const {
    auto rows = read_csv(trial_file());
    EXPECT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(),
              std::vector<std::string>(TRIAL_LOG_COLUMNS.begin(), TRIAL_LOG_COLUMNS.end()));
    if (!rows.empty()) rows.erase(rows.begin());
    return rows;
  }

  const Trial& trial() const { return *game->level_manager->get_current_trial(); }

  // Runs the feedback message out, drawing every frame as the loop does.
  void wait_out_message() {
    ASSERT_EQ(game->state, GAME_STATES.FEEDBACK);
    frames_until_state_changes(*game, 500, true);
  }

  test_support::ScratchDir dir;
  std::unique_ptr<ChoiceGame> game;
  Uint32 now = 1000;
  LocalTime wall =
      std::chrono::local_days{std::chrono::year{2025} / 3 / 14} + std::chrono::hours(9);
};

}  // namespace

TEST_F(TrialLog, EveryAnswerIsARowWithItsKindItemTextsAndInput) {
  make();
  push_key(SDLK_RETURN);
  frame(*game);
  struct Answer {
    const char* input;
    int option;  // the option pressed
  };
  const Answer answers[] = {{"keyboard", 1}, {"mouse", 2}, {"touch", 3}, {"touch", 0}};
  struct Asked {
    std::string prompt, chosen, answer;
    bool right;
  };
  std::vector<Asked> asked;
  for (const Answer& answer : answers) {
    SCOPED_TRACE(answer.input);
    ASSERT_EQ(game->state, GAME_STATES.PLAYING);
    const Trial& shown = trial();
    asked.push_back({shown.prompt, shown.options[static_cast<std::size_t>(answer.option)],
                     shown.answer, answer.option == shown.correct_index});
    const Point center = answer_center(*game, answer.option);
    if (std::string_view(answer.input) == "keyboard") {
      for (int i = 0; i < answer.option; ++i) push_key(SDLK_DOWN);
      push_key(SDLK_SPACE);
    } else if (std::string_view(answer.input) == "mouse") {
      click(center);
    } else if (asked.size() == 3) {
      // A finger on the touch screen, given as fractions of the surface.
      finger(center);
    } else {
      push_touch_made_click(center, stamp());
    }
    frame(*game);
    wait_out_message();
  }
  ASSERT_EQ(game->state, GAME_STATES.LEVEL_COMPLETE);
  push_key(SDLK_RETURN);
  frame(*game);
  push_key(SDLK_ESCAPE);
  frame(*game);

  const auto rows = trial_rows();
  ASSERT_EQ(rows.size(), 4u);
  const auto sessions = read_csv(session_file());
  ASSERT_EQ(sessions.size(), 2u);
  int right = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("answer " + std::to_string(i + 1));
    const auto& row = rows[i];
    ASSERT_EQ(row.size(), TRIAL_LOG_COLUMNS.size());
    EXPECT_EQ(row[STARTED], sessions[1][2]);
    EXPECT_EQ(row[LEVEL], "1");
    EXPECT_EQ(row[QUESTION], std::to_string(i + 1));
    const auto [kind, item] = bank_item_of(asked[i].prompt);
    EXPECT_EQ(row[KIND], kind);
    EXPECT_EQ(row[KIND], "feeling") << "level 1 asks about feelings";
    EXPECT_EQ(row[ITEM], std::to_string(item));
    EXPECT_EQ(row[CHOSEN], asked[i].chosen);
    EXPECT_EQ(row[ANSWER], asked[i].answer);
    EXPECT_EQ(row[CORRECT], asked[i].right ? "1" : "0");
    EXPECT_EQ(row[INPUT], answers[i].input);
    right += asked[i].right ? 1 : 0;
  }
  EXPECT_EQ(sessions[1][7], std::to_string(right)) << "correct_actions";
  EXPECT_EQ(sessions[1][8], std::to_string(4 - right)) << "wrong_actions";
}

TEST_F(TrialLog, RightAnswersAddUpToEachSessionsCorrectActions) {
  make();
  // Three sessions: one left during a message, one left on a question, one played to the
  // end (its last level reached by a jump); answers right and wrong by every input.
  std::mt19937 rng(7);
  for (int session = 0; session < 3; ++session) {
    SCOPED_TRACE("session " + std::to_string(session + 1));
    push_key(SDLK_RETURN);
    frame(*game);
    const int answers = session == 2 ? 8 : 5 + session;
    for (int a = 0; a < answers; ++a) {
      if (game->state == GAME_STATES.LEVEL_COMPLETE) {
        if (session == 2) game->level_manager->current_level = TOTAL_LEVELS - 2;
        click({5, 5});
        frame(*game);
      }
      ASSERT_EQ(game->state, GAME_STATES.PLAYING);
      const int choice = static_cast<int>(rng() % 4);
      if (a % 3 == 0) {
        click(answer_center(*game, choice));
      } else {
        for (int i = 0; i < choice; ++i) push_key(SDLK_DOWN);
        push_key(SDLK_RETURN);
      }
      frame(*game);
      const bool last = a + 1 == answers;
      if (!(last && session == 0)) wait_out_message();
    }
    if (session < 2) {
      push_key(SDLK_ESCAPE);
      frame(*game);
    }
    ASSERT_EQ(game->state, session == 2 ? GAME_STATES.GAME_COMPLETE : GAME_STATES.MENU);
  }
  const auto sessions = read_csv(session_file());
  ASSERT_EQ(sessions.size(), 4u);
  const auto rows = trial_rows();
  EXPECT_EQ(rows.size(), 5u + 6u + 8u);
  EXPECT_EQ(sessions[3][1], "completed");
  for (std::size_t s = 1; s < sessions.size(); ++s) {
    int right = 0, answered = 0;
    for (const auto& row : rows) {
      if (row[STARTED] != sessions[s][2]) continue;
      answered += 1;
      right += row[CORRECT] == "1" ? 1 : 0;
      EXPECT_EQ(row[CORRECT] == "1", row[CHOSEN] == row[ANSWER]);
    }
    EXPECT_EQ(std::to_string(right), sessions[s][7]) << "session " << s;
    EXPECT_EQ(std::to_string(answered - right), sessions[s][8]) << "session " << s;
  }
  // The last session reached level 20 and its rows say so.
  EXPECT_EQ(rows.back()[LEVEL], "20");
  EXPECT_EQ(rows.back()[QUESTION], "4");
}

TEST_F(TrialLog, ResponseTimesCountFromTheFirstFrameThatShowedTheAnswers) {
  make();
  push_key(SDLK_RETURN);
  frame(*game, /*draw=*/false);  // the question is ready but not yet on the screen
  now = 1400;
  frame(*game);  // the first frame that shows it
  now = 2000;
  frame(*game);
  frame(*game);
  now = 3650;
  push_key(SDLK_SPACE);
  frame(*game);  // 3650 - 1400
  // The message runs; the next question shows first when the countdown moves the game on.
  now = 4000;
  frames_until_state_changes(*game, 500, /*draw=*/false);
  now = 5000;
  frame(*game);
  now = 5321;
  click(answer_center(*game, 2));
  frame(*game);  // 5321 - 5000
  frames_until_state_changes(*game, 500, /*draw=*/false);
  // Frames that are not drawn (a loop that draws only when something changed) do not count.
  now = 7000;
  frame(*game, false);
  frame(*game, false);
  now = 7500;
  frame(*game);
  now = 7501;
  push_key(SDLK_SPACE);
  frame(*game);  // 1
  frames_until_state_changes(*game, 500, /*draw=*/false);
  // An answer given before any frame showed the answers has no time.
  push_key(SDLK_SPACE);
  frame(*game, false);

  const auto rows = trial_rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][RESPONSE], "2250");
  EXPECT_EQ(rows[1][RESPONSE], "321");
  EXPECT_EQ(rows[2][RESPONSE], "1");
  EXPECT_EQ(rows[3][RESPONSE], "");
}

TEST_F(TrialLog, AClockThatWrapsStillGivesTheTime) {
  make();
  now = 0xFFFFFF00u;  // 256 ms before SDL's 32-bit millisecond count wraps
  push_key(SDLK_RETURN);
  frame(*game);
  now = 744;
  push_key(SDLK_SPACE);
  frame(*game);
  const auto rows = trial_rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][RESPONSE], "1000");
}

// Another program that crashed mid-row leaves the trial log without its last line break: the
// next answer still starts a line of its own, so reading the log back loses the torn row alone.
TEST_F(TrialLog, AnAnswerAfterATornLastLineStartsALineOfItsOwn) {
  make();
  push_key(SDLK_RETURN);
  frame(*game);
  push_key(SDLK_SPACE);
  frame(*game);
  wait_out_message();
  std::ofstream(trial_file(), std::ios::binary | std::ios::app) << "2025-03-14T08:00:00,1,2,feel";
  push_key(SDLK_SPACE);
  frame(*game);
  wait_out_message();
  push_key(SDLK_ESCAPE);
  frame(*game);

  const auto rows = trial_rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2025-03-14T08:00:00", "1", "2", "feel"}))
      << "the torn row stays as it was";
  ASSERT_EQ(rows[2].size(), TRIAL_LOG_COLUMNS.size());
  EXPECT_EQ(rows[2][QUESTION], "2");
  EXPECT_EQ(rows[2][STARTED], rows[0][STARTED]);
  const PlayHistory history =
      read_play_history(session_file(), trial_file(), game_record_content());
  EXPECT_EQ(history.skipped_trial_rows, 1u);
  ASSERT_EQ(history.sessions.size(), 1u);
  EXPECT_EQ(history.sessions[0].answered, 2);
}

// A game of the family with its own kinds and items: a study phase keeps the answers hidden,
// so the time starts when they appear.
TEST_F(TrialLog, AnotherGameRecordsWhatItsTrialsSay) {
  auto make_levels = [] {
    auto levels = std::make_unique<ScriptedLevelManager>();
    Trial remember("그림을 잘 보세요", "사과", {"배", "사과", "감", "귤"});
    remember.kind = "memory";
    remember.item = 17;
    remember.study_text = "사과를 기억하세요";
    Trial plain("둘째", "가", {"가", "나", "다", "라"});
    levels->levels = {{remember, plain}};
    return levels;
  };
  make({1440, 900}, make_levels);
  push_key(SDLK_RETURN);
  frame(*game);
  ASSERT_TRUE(game->study_phase);
  now = 9000;
  push_key(SDLK_SPACE);  // ends the study phase
  frame(*game);
  now = 9800;
  push_key(SDLK_DOWN);
  frame(*game);
  push_key(SDLK_SPACE);
  frame(*game);
  wait_out_message();
  push_key(SDLK_SPACE);
  frame(*game);

  const auto rows = trial_rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][KIND], "memory");
  EXPECT_EQ(rows[0][ITEM], "17");
  EXPECT_EQ(rows[0][CHOSEN], "사과");
  EXPECT_EQ(rows[0][ANSWER], "사과");
  EXPECT_EQ(rows[0][CORRECT], "1");
  EXPECT_EQ(rows[0][RESPONSE], "800");
  EXPECT_EQ(rows[0][INPUT], "keyboard");
  EXPECT_EQ(rows[1][KIND], "") << "a trial that names no kind leaves the field empty";
  EXPECT_EQ(rows[1][ITEM], "0");
}

// The progress screen, opened from the start screen after two sessions, shows what the logs
// say: the last session and both together by kind, and each session's share; reading the
// logs for it changes neither of them.
TEST_F(TrialLog, TheProgressScreenShowsWhatTheLogsSayAndChangesNeither) {
  make({1100, 740});
  int right[2] = {0, 0};
  const int answers[2] = {3, 2};
  for (int session = 0; session < 2; ++session) {
    push_key(SDLK_RETURN);
    frame(*game);
    for (int a = 0; a < answers[session]; ++a) {
      const int choice =
          (a + session) % 2 == 0 ? trial().correct_index : (trial().correct_index + 1) % 4;
      right[session] += choice == trial().correct_index ? 1 : 0;
      click(answer_center(*game, choice));
      frame(*game);
      wait_out_message();
    }
    push_key(SDLK_ESCAPE);
    frame(*game);
  }
  const std::string sessions_before = read_bytes(session_file());
  const std::string trials_before = read_bytes(trial_file());
  ASSERT_TRUE(fs::exists(game->record->report_path())) << "each session leaves the report";

  push_key(SDLK_r);
  frame(*game);
  ASSERT_EQ(game->state, GAME_STATES.PROGRESS);
  test_support::save_picture(game->screen->surface(), "progress_after_two_sessions");
  const ProgressView& view = game->progress_view;
  EXPECT_FALSE(view.empty);
  EXPECT_EQ(view.recent_header, "최근 게임 2번");
  ASSERT_EQ(view.kinds.size(), 3u);
  EXPECT_EQ(view.kinds[0].label, "마음 읽기");
  EXPECT_TRUE(view.kinds[0].last.shown);
  EXPECT_EQ(view.kinds[0].last.text, "2개 중 " + std::to_string(right[1]) + "개");
  EXPECT_DOUBLE_EQ(view.kinds[0].last.fraction, right[1] / 2.0);
  EXPECT_EQ(view.kinds[0].recent.text, "5개 중 " + std::to_string(right[0] + right[1]) + "개");
  for (int k = 1; k < 3; ++k) {
    EXPECT_FALSE(view.kinds[static_cast<std::size_t>(k)].last.shown)
        << "asked only from level 7 on";
    EXPECT_EQ(view.kinds[static_cast<std::size_t>(k)].recent.text, "안 나왔습니다");
  }
  ASSERT_EQ(view.trend.size(), 2u);
  EXPECT_EQ(view.trend[0].value_text, std::to_string((right[0] * 200 + 3) / 6) + "%");
  EXPECT_EQ(view.trend[1].value_text, std::to_string(right[1] * 50) + "%");
  EXPECT_NE(view.report_line.find(game->record->report_path().string()), std::string::npos);
  EXPECT_EQ(read_bytes(session_file()), sessions_before);
  EXPECT_EQ(read_bytes(trial_file()), trials_before);

  push_key(SDLK_ESCAPE);
  frame(*game);
  EXPECT_EQ(game->state, GAME_STATES.MENU);
}

TEST_F(TrialLog, WithoutARecordTheProgressScreenSaysSoKindly) {
  make();
  click(game->ui_renderer->record_button().center());
  frame(*game);
  ASSERT_EQ(game->state, GAME_STATES.PROGRESS);
  EXPECT_TRUE(game->progress_view.empty);
  EXPECT_EQ(game->progress_view.empty_text, "아직 기록이 없습니다.");
  EXPECT_EQ(game->progress_view.report_line, "보호자용 보고서는 게임을 한 번 마치면 만들어집니다.");
  EXPECT_FALSE(fs::exists(trial_file())) << "looking writes nothing";
  EXPECT_FALSE(fs::exists(session_file()));
  click({5, 5});
  frame(*game);
  EXPECT_EQ(game->state, GAME_STATES.MENU);
}

// In the browser the page shows its own report in place of this screen: R and the place of
// the desktop's button do nothing different there.
// A log that is there but cannot be read is not "no record yet", even right after a game
// whose rows were set aside: the screen says so, and where.
TEST_F(TrialLog, AnUnreadableLogIsSaidWithItsPlaceNotTakenForNoRecord) {
  make();
  fs::create_directory(session_file());
  fs::create_directory(trial_file());
  push_key(SDLK_RETURN);
  frame(*game);
  click(answer_center(*game, trial().correct_index));
  frame(*game);
  wait_out_message();
  push_key(SDLK_ESCAPE);
  frame(*game);
  ASSERT_EQ(game->state, GAME_STATES.MENU);
  push_key(SDLK_r);
  frame(*game);
  ASSERT_EQ(game->state, GAME_STATES.PROGRESS);
  test_support::save_picture(game->screen->surface(), "progress_unreadable_log");
  const ProgressView& view = game->progress_view;
  EXPECT_TRUE(view.empty);
  EXPECT_EQ(view.empty_text, "기록을 읽지 못했습니다.");
  EXPECT_TRUE(view.notice.starts_with("기록 파일을 읽지 못했습니다: ")) << view.notice;
  EXPECT_NE(view.notice.find(session_file().string()), std::string::npos) << view.notice;
  EXPECT_NE(view.notice.find(trial_file().string()), std::string::npos) << view.notice;
}

// Rows that could not be trusted are counted on the screen, as the README promises; a session
// known only from its row (its trial rows lost) has kinds that are unknown, not "not asked".
TEST_F(TrialLog, SkippedRowsAreCountedAndKindsOfARowAloneAreUnknown) {
  make();
  std::ofstream(session_file(), std::ios::binary)
      << "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
         "correct_actions,wrong_actions,hints_used,restarts,score\r\n"
         "orbela_75_theory_of_mind,stopped,2025-03-10T10:00:00,2025-03-10T10:07:00,420,ko,1,3,1,"
         "0,0,3\r\n"
         "orbela_75_theory_of_mind,stopped,not a time,2025-03-14T10:05:00,300,ko,0,3,1,0,0,3\r\n";
  push_key(SDLK_r);
  frame(*game);
  ASSERT_EQ(game->state, GAME_STATES.PROGRESS);
  test_support::save_picture(game->screen->surface(), "progress_row_alone");
  const ProgressView& view = game->progress_view;
  ASSERT_FALSE(view.empty);
  EXPECT_EQ(view.notice, "읽을 수 없는 줄 1개는 빼고 셌습니다.");
  ASSERT_EQ(view.kinds.size(), 3u);
  for (const ProgressKindRow& row : view.kinds) {
    EXPECT_FALSE(row.last.shown);
    EXPECT_EQ(row.last.text, "모름");
    EXPECT_EQ(row.recent.text, "모름");
  }
  ASSERT_EQ(view.trend.size(), 1u);
  EXPECT_EQ(view.trend[0].value_text, "75%");
}

TEST_F(TrialLog, TheBrowserBuildKeepsItsStartScreenAsItWas) {
  game = make_game(dir.path(), {1440, 900}, Game::CLASS_SETTINGS, /*web_build=*/true);
  push_key(SDLK_r);
  frame(*game);
  EXPECT_EQ(game->state, GAME_STATES.MENU);
  push_click(game->ui_renderer->record_button().center());
  frame(*game);
  EXPECT_EQ(game->state, GAME_STATES.PLAYING);
}

// Every row of a session carries the session's own random id, which two sessions never
// share, and how many questions its level has.
TEST_F(TrialLog, EachSessionsRowsCarryItsOwnIdAndTheLevelsQuestionCount) {
  constexpr std::size_t SESSION_ID = 10, LEVEL_QUESTIONS = 11;
  make();
  for (int session = 0; session < 2; ++session) {
    push_key(SDLK_RETURN);
    frame(*game);
    for (int a = 0; a < 2; ++a) {
      click(answer_center(*game, a));
      frame(*game);
      wait_out_message();
    }
    push_key(SDLK_ESCAPE);
    frame(*game);
  }
  const auto rows = trial_rows();
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), TRIAL_LOG_COLUMNS.size());
    EXPECT_EQ(row[SESSION_ID].size(), SESSION_ID_LENGTH);
    EXPECT_EQ(row[SESSION_ID].find_first_not_of("0123456789abcdef"), std::string::npos)
        << row[SESSION_ID];
    EXPECT_EQ(row[LEVEL_QUESTIONS], "4");
  }
  EXPECT_EQ(rows[0][SESSION_ID], rows[1][SESSION_ID]);
  EXPECT_EQ(rows[2][SESSION_ID], rows[3][SESSION_ID]);
  EXPECT_NE(rows[0][SESSION_ID], rows[2][SESSION_ID]);
}

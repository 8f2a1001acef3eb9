// The session log and the trial log under faults, through the real game driven by events
// and frames: a blocked log directory, files that may not grow, an always-full device in a
// log's place, a log replaced by a directory, an empty file; and a soak of 1,000 sessions
// read back by Python's csv module. In every fault the game plays on, standard error says
// once per file what failed, and every row that could not be written lands later exactly
// once, in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/system_io.h"
#include "record/trial_log.h"
#include "tests/engine_fixtures.h"
#include "tests/test_support.h"
#include "tests/test_system.h"

using namespace engine_fixtures;
namespace fs = std::filesystem;

using test_support::read_bytes;

namespace {

constexpr std::string_view GAME_KEY = "orbela_75_theory_of_mind";

using test_system::StderrCapture;

// What one answer's trial row must say.
struct ExpectedTrial {
  bool correct = false;
  std::string input;
};

// What a session's row must say, and the rows of its answers.
struct ExpectedRow {
  std::string status;
  int correct = 0;
  int wrong = 0;
  std::vector<ExpectedTrial> trials;
};

// How a scripted session ends.
enum class Ending { esc_on_question, esc_on_message, window_close, completed };

struct SessionScript {
  std::vector<bool> answers;  // in order; true chooses the right answer
  Ending ending = Ending::esc_on_question;
};

class ReliabilityLog : public ::testing::Test {
 protected:
  void SetUp() override { new_game(); }

  void new_game() {
    game_.reset();
    game_ = make_game(log_dir());
  }

  fs::path log_dir() const { return scratch_.path() / "logs"; }
  fs::path log_path() const { return log_dir() / (std::string(GAME_KEY) + "_sessions.csv"); }
  fs::path trial_log_path() const { return log_dir() / (std::string(GAME_KEY) + "_trials.csv"); }

  // Runs frames, without drawing, until the feedback message has moved the game on.
  void wait_out_message() {
    ASSERT_EQ(game_->state, GAME_STATES.FEEDBACK);
    frames_until_state_changes(*game_, 500, false);
  }

  void answer(bool right, int turn, bool draw) {
    ASSERT_EQ(game_->state, GAME_STATES.PLAYING);
    const int correct = game_->level_manager->get_current_trial()->correct_index;
    const int choice = right ? correct : (correct + 1) % 4;
    if (turn % 2 == 0) {
      push_click(answer_center(*game_, choice));
    } else {
      while (game_->keyboard_focus_index < choice) push_key(SDLK_DOWN), frame(*game_, false);
      while (game_->keyboard_focus_index > choice) push_key(SDLK_UP), frame(*game_, false);
      push_key(SDLK_SPACE);
    }
    frame(*game_, draw);
    ASSERT_EQ(game_->state, GAME_STATES.FEEDBACK);
  }

  // Plays one session through events and frames, checking that the screens move on as
  // they should, and gives what its row must say. `draw` draws the frames of each press.
  ExpectedRow play(const SessionScript& script, bool draw = true) {
    ExpectedRow row{"stopped", 0, 0, {}};
    // Even turns answer by mouse, odd ones by keyboard (see answer).
    const auto note = [&row](bool right, int turn) {
      (right ? row.correct : row.wrong) += 1;
      row.trials.push_back({right, turn % 2 == 0 ? "mouse" : "keyboard"});
    };
    EXPECT_EQ(game_->state, GAME_STATES.MENU);
    push_key(SDLK_RETURN);
    frame(*game_, draw);
    EXPECT_EQ(game_->state, GAME_STATES.PLAYING);
    const std::size_t count = script.answers.size();
    for (std::size_t i = 0; i < count && !HasFatalFailure(); ++i) {
      answer(script.answers[i], static_cast<int>(i), draw);
      note(script.answers[i], static_cast<int>(i));
      const bool last = i + 1 == count;
      if (!last || script.ending != Ending::esc_on_message) wait_out_message();
    }
    switch (script.ending) {
      case Ending::esc_on_question:
      case Ending::esc_on_message:
        push_key(SDLK_ESCAPE);
        frame(*game_, draw);
        EXPECT_EQ(game_->state, GAME_STATES.MENU);
        break;
      case Ending::window_close:
        push_quit();
        EXPECT_FALSE(frame(*game_, draw));
        // The entry's closing steps, then a new start of the program.
        game_->_finish_session("stopped");
        game_->flush_session_log();
        new_game();
        break;
      case Ending::completed:
        // The answers were a whole level; on to the last level and through its four.
        EXPECT_EQ(game_->state, GAME_STATES.LEVEL_COMPLETE);
        game_->level_manager->current_level = TOTAL_LEVELS - 2;
        push_key(SDLK_SPACE);
        frame(*game_, draw);
        for (int i = 0; i < 4 && !HasFatalFailure(); ++i) {
          const bool right = i % 2 == 0;
          answer(right, i, draw);
          note(right, i);
          wait_out_message();
        }
        EXPECT_EQ(game_->state, GAME_STATES.GAME_COMPLETE);
        row.status = "completed";
        push_click({5, 5});
        frame(*game_, draw);
        EXPECT_EQ(game_->state, GAME_STATES.MENU);
        break;
    }
    return row;
  }

  // True when the start screen, drawn now, shows ink where its title stands.
  bool start_screen_draws() {
    if (game_->state != GAME_STATES.MENU) return false;
    game_->draw();
    const int cx = game_->settings.SCREEN_WIDTH / 2;
    return test_support::any_pixel_differs(game_->screen->surface(), {cx - 150, 80, 300, 80},
                                           game_->settings.COLORS.get("BACKGROUND"));
  }

  // The trial log holds its header once and then exactly the rows of these sessions' answers,
  // in order, each joined to its session's row by the session's start time.
  void expect_trial_log(const std::vector<ExpectedRow>& expected) {
    const auto sessions = read_csv(log_path());
    const auto rows = read_csv(trial_log_path());
    ASSERT_FALSE(rows.empty());
    ASSERT_GE(sessions.size(), expected.size());
    EXPECT_EQ(rows[0],
              std::vector<std::string>(TRIAL_LOG_COLUMNS.begin(), TRIAL_LOG_COLUMNS.end()));
    std::size_t at = 1;
    for (std::size_t s = 0; s < expected.size(); ++s) {
      const std::vector<std::string>& session = sessions[sessions.size() - expected.size() + s];
      for (const ExpectedTrial& trial : expected[s].trials) {
        SCOPED_TRACE("session " + std::to_string(s + 1) + ", trial row " + std::to_string(at));
        ASSERT_LT(at, rows.size()) << "a trial row is missing";
        const std::vector<std::string>& row = rows[at++];
        ASSERT_EQ(row.size(), TRIAL_LOG_COLUMNS.size());
        EXPECT_EQ(row[0], session[2]) << "joins its session's row";
        EXPECT_EQ(row[7], trial.correct ? "1" : "0");
        EXPECT_EQ(row[5] == row[6], trial.correct)
            << "right exactly when the chosen text is the answer";
        EXPECT_EQ(row[9], trial.input);
        EXPECT_TRUE(row[3] == "feeling" || row[3] == "intent" || row[3] == "false_belief")
            << row[3];
        EXPECT_GE(std::atoi(row[4].c_str()), 1);
      }
    }
    EXPECT_EQ(at, rows.size()) << "more trial rows than answers";
  }

  // The log holds the header once and then exactly these rows, in this order; so does the
  // trial log for their answers.
  void expect_log(const std::vector<ExpectedRow>& expected, bool header = true) {
    expect_trial_log(expected);
    ASSERT_TRUE(fs::is_regular_file(log_path()));
    const auto rows = read_csv(log_path());
    const std::size_t first = header ? 1 : 0;
    ASSERT_EQ(rows.size(), expected.size() + first);
    if (header) {
      EXPECT_EQ(rows[0],
                std::vector<std::string>(SESSION_LOG_COLUMNS.begin(), SESSION_LOG_COLUMNS.end()));
    }
    std::string previous_start;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const auto& row = rows[first + i];
      SCOPED_TRACE("row " + std::to_string(i + 1));
      ASSERT_EQ(row.size(), 12u);
      EXPECT_EQ(row[0], GAME_KEY);
      EXPECT_EQ(row[1], expected[i].status);
      EXPECT_EQ(row[7], std::to_string(expected[i].correct));
      EXPECT_EQ(row[8], std::to_string(expected[i].wrong));
      EXPECT_EQ(row[11], std::to_string(expected[i].correct));
      EXPECT_GE(row[2], previous_start) << "rows out of the order the sessions were played";
      previous_start = row[2];
    }
  }

  test_support::ScratchDir scratch_;
  std::unique_ptr<ChoiceGame> game_;
};

// Which log a fault of a single file hits.
enum class Target { session_log, trial_log };

// A fault of the logs' surroundings: `inflict` sets it up (on the folder, or on the target's
// file) and gives back what mends it.
struct LogFault {
  const char* name;
  Target target;
  bool file_before;  // a healthy session has written the logs before the fault
  std::function<std::function<void()>(const fs::path& dir, const fs::path& file)> inflict;
  // The lines standard error must carry, in order, one per file that fails.
  std::function<std::vector<std::string>(const fs::path& dir, const fs::path& sessions,
                                         const fs::path& trials, const fs::path& report)>
      messages;
  bool mended_by_exit;  // the kept rows go out in the closing steps, else with the next session
};

// Linux's always-full device in the file's place. A log is kept only in a regular file, so
// the device is refused before anything is written to it; a write that runs out of room part
// way is staged by FilesMayNotGrow.
std::function<std::function<void()>(const fs::path&, const fs::path&)> full_device_in_place() {
  return [](const fs::path&, const fs::path& file) -> std::function<void()> {
    const std::optional<fs::path> full_device = test_system::full_device();
    if (!full_device) return nullptr;
    const fs::path kept = file.string() + ".kept";
    fs::rename(file, kept);
    fs::create_symlink(*full_device, file);
    return [file, kept] {
      fs::remove(file);
      fs::rename(kept, file);
    };
  };
}

std::function<std::function<void()>(const fs::path&, const fs::path&)> replaced_by_a_directory() {
  return [](const fs::path&, const fs::path& file) -> std::function<void()> {
    const fs::path kept = file.string() + ".kept";
    fs::rename(file, kept);
    fs::create_directory(file);
    return [file, kept] {
      fs::remove(file);
      fs::rename(kept, file);
    };
  };
}

std::string cannot_write(std::string_view log, const fs::path& file, int error) {
  return std::string(log) + ": cannot write " + file.string() + ": " + system_io::error_text(error);
}

const LogFault LOG_FAULTS[] = {
    // The folder: every file in it fails, each said once, in the order the game first
    // touches them (the session's start, its first answer, its end).
    {"DirectoryBlockedByAFile", Target::session_log, false,
     [](const fs::path& dir, const fs::path&) -> std::function<void()> {
       std::ofstream(dir) << "not a directory";
       return [dir] { fs::remove(dir); };
     },
     [](const fs::path& dir, const fs::path&, const fs::path&, const fs::path& report) {
       const std::string create = "cannot create " + dir.string() + ": " + std::strerror(ENOTDIR);
       return std::vector<std::string>{"session log: " + create, "trial log: " + create,
                                       cannot_write("report", report, test_system::errno_creating_under_a_file())};
     },
     false},
    // Every file may grow only a little: the trial log fails at the first answer, the
    // session log at the session's end, the report (written whole) right after.
    {"FilesMayNotGrow", Target::session_log, true,
     [](const fs::path&, const fs::path& file) -> std::function<void()> {
       // Room for part of a row: the write stops part way, and that part must be taken back.
       std::shared_ptr<void> limit = test_system::limit_file_size(fs::file_size(file) + 40);
       if (!limit) return nullptr;
       return [limit]() mutable { limit.reset(); };
     },
     [](const fs::path&, const fs::path& sessions, const fs::path& trials, const fs::path& report) {
       return std::vector<std::string>{cannot_write("trial log", trials, EFBIG),
                                       cannot_write("session log", sessions, EFBIG),
                                       cannot_write("report", report, EFBIG)};
     },
     true},
    {"FullDeviceInPlace", Target::session_log, true, full_device_in_place(),
     [](const fs::path&, const fs::path& sessions, const fs::path&, const fs::path&) {
       return std::vector<std::string>{
           cannot_write("session log", sessions, system_io::NOT_A_REGULAR_FILE)};
     },
     false},
    {"FileReplacedByADirectory", Target::session_log, true, replaced_by_a_directory(),
     [](const fs::path&, const fs::path& sessions, const fs::path&, const fs::path&) {
       return std::vector<std::string>{cannot_write("session log", sessions, EISDIR)};
     },
     true},
    {"TrialLogFullDeviceInPlace", Target::trial_log, true, full_device_in_place(),
     [](const fs::path&, const fs::path&, const fs::path& trials, const fs::path&) {
       return std::vector<std::string>{
           cannot_write("trial log", trials, system_io::NOT_A_REGULAR_FILE)};
     },
     false},
    {"TrialLogReplacedByADirectory", Target::trial_log, true, replaced_by_a_directory(),
     [](const fs::path&, const fs::path&, const fs::path& trials, const fs::path&) {
       return std::vector<std::string>{cannot_write("trial log", trials, EISDIR)};
     },
     true},
};

void PrintTo(const LogFault& fault, std::ostream* out) {
  *out << fault.name;
}

class ReliabilityLogFault : public ReliabilityLog,
                            public ::testing::WithParamInterface<LogFault> {};

const SessionScript HEALTHY{{true}, Ending::esc_on_question};
const SessionScript DURING_FAULT[] = {
    {{true, false}, Ending::esc_on_message},
    {{false}, Ending::esc_on_question},
    {{true, true}, Ending::esc_on_question},
};
const SessionScript AFTER_MEND{{false, false}, Ending::esc_on_message};

}  // namespace

TEST_P(ReliabilityLogFault, GamePlaysOnSaysOnceAndWritesEveryKeptRowOnceInOrder) {
  const LogFault& fault = GetParam();
  StderrCapture captured(scratch_.path() / "stderr.txt");
  const fs::path report = log_dir() / (std::string(GAME_KEY) + "_report.html");
  const fs::path target = fault.target == Target::session_log ? log_path() : trial_log_path();
  std::vector<ExpectedRow> expected;
  if (fault.file_before) {
    expected.push_back(play(HEALTHY));
    expect_log(expected);
  }
  const std::string before = fault.file_before ? read_bytes(target) : std::string();

  std::function<void()> mend = fault.inflict(log_dir(), target);
  if (!mend) GTEST_SKIP() << "this system cannot stage the fault " << fault.name;
  for (const SessionScript& script : DURING_FAULT) {
    expected.push_back(play(script));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(start_screen_draws());
    EXPECT_FALSE(game_->session_active);
    // Nothing of a failed write stays behind in the file.
    if (fs::is_regular_file(fs::symlink_status(target))) {
      EXPECT_EQ(read_bytes(target), before);
    }
  }
  const std::vector<std::string> said =
      fault.messages(log_dir(), log_path(), trial_log_path(), report);
  EXPECT_EQ(captured.lines(), said);

  mend();
  if (fault.mended_by_exit) {
    // The closing steps of the program: no session runs, the kept rows go out.
    game_->_finish_session("stopped");
    game_->flush_session_log();
  } else {
    expected.push_back(play(AFTER_MEND));
  }
  expect_log(expected);

  // Written once: neither another flush nor a later session repeats a kept row.
  game_->flush_session_log();
  expected.push_back(play(HEALTHY));
  expect_log(expected);
  EXPECT_EQ(captured.lines(), said) << "each failure is said once";
}

INSTANTIATE_TEST_SUITE_P(ReliabilityLog, ReliabilityLogFault, ::testing::ValuesIn(LOG_FAULTS),
                         [](const ::testing::TestParamInfo<LogFault>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ReliabilityLog, EachFailingStretchIsSaidOnceAndRecoveryIsSilent) {
  const std::optional<fs::path> full_device = test_system::full_device();
  if (!full_device) GTEST_SKIP() << "this system has no device that is always full";
  StderrCapture captured(scratch_.path() / "stderr.txt");
  std::vector<ExpectedRow> expected{play(HEALTHY)};
  const fs::path kept = log_path().string() + ".kept";
  auto fill_disk = [&] {
    fs::rename(log_path(), kept);
    fs::create_symlink(*full_device, log_path());
  };
  auto free_disk = [&] {
    fs::remove(log_path());
    fs::rename(kept, log_path());
  };

  fill_disk();
  expected.push_back(play(DURING_FAULT[0]));
  expected.push_back(play(DURING_FAULT[1]));
  EXPECT_EQ(captured.lines().size(), 1u);
  free_disk();
  expected.push_back(play(HEALTHY));
  expect_log(expected);
  EXPECT_EQ(captured.lines().size(), 1u) << "a write that works says nothing";

  fill_disk();
  expected.push_back(play(DURING_FAULT[2]));
  const auto lines = captured.lines();
  ASSERT_EQ(lines.size(), 2u) << "a new failing stretch is said again";
  EXPECT_EQ(lines[0], lines[1]);
  free_disk();
  game_->flush_session_log();
  expect_log(expected);
}

TEST_F(ReliabilityLog, WindowClosedWhileTheDiskIsFullLeavesTheRowForTheClosingSteps) {
  const std::optional<fs::path> full_device = test_system::full_device();
  if (!full_device) GTEST_SKIP() << "this system has no device that is always full";
  StderrCapture captured(scratch_.path() / "stderr.txt");
  std::vector<ExpectedRow> expected{play(HEALTHY)};
  const fs::path kept = log_path().string() + ".kept";
  fs::rename(log_path(), kept);
  fs::create_symlink(*full_device, log_path());

  // Close the window during a question: the row is kept, the game object still holds it.
  push_key(SDLK_RETURN);
  frame(*game_);
  answer(true, 0, true);
  expected.push_back({"stopped", 1, 0, {{true, "mouse"}}});
  push_quit();
  EXPECT_FALSE(frame(*game_));
  EXPECT_FALSE(game_->session_active);

  // The disk has room again by the time the closing steps run.
  fs::remove(log_path());
  fs::rename(kept, log_path());
  game_->_finish_session("stopped");
  game_->flush_session_log();
  expect_log(expected);
  EXPECT_EQ(captured.lines().size(), 1u);
}

TEST_F(ReliabilityLog, ExistingEmptyFileTakesTheRowsWithoutAHeaderAndSaysNothing) {
  StderrCapture captured(scratch_.path() / "stderr.txt");
  fs::create_directories(log_dir());
  std::ofstream(log_path()).close();
  ASSERT_EQ(fs::file_size(log_path()), 0u);

  std::vector<ExpectedRow> expected{play(DURING_FAULT[0]), play(HEALTHY)};
  EXPECT_TRUE(start_screen_draws());
  // Only the append that creates the file writes the header; an empty file is not created.
  expect_log(expected, false);
  EXPECT_TRUE(captured.lines().empty());
}

TEST_F(ReliabilityLog, SoakOfAThousandSessionsReadsBackWithPythonsCsv) {
  constexpr int SESSIONS = 1000;
  std::vector<ExpectedRow> expected;
  for (int i = 0; i < SESSIONS && !HasFatalFailure(); ++i) {
    SessionScript script;
    if (i % 100 == 99) {
      script = {{true, false, true, true}, Ending::completed};
    } else if (i % 250 == 124) {
      script = {{i % 3 == 0}, Ending::window_close};
    } else {
      script.answers = {i % 2 == 0};
      if (i % 3 != 0) script.answers.push_back(i % 5 < 2);
      script.ending = i % 4 < 2 ? Ending::esc_on_message : Ending::esc_on_question;
    }
    expected.push_back(play(script, i % 50 == 0));
  }
  ASSERT_FALSE(HasFatalFailure());

  // Python's own csv module reads the file back.
  const fs::path script = scratch_.path() / "read_log.py";
  std::ofstream(script) << R"(import csv, sys
with open(sys.argv[1], "rb") as f:
    data = f.read()
assert data.endswith(b"\r\n"), "the last line lacks its CR LF"
assert b"\n" not in data.replace(b"\r\n", b""), "a line end other than CR LF"
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f, strict=True))
header = rows[0]
assert len(header) == 12, header
for row in rows[1:]:
    assert len(row) == 12, row
    record = dict(zip(header, row))
    print(record["status"], record["correct_actions"], record["wrong_actions"],
          record["score"], record["started_at"], record["ended_at"])
)";
  const std::string command = test_system::python_command() + " " +
                              test_system::quoted_tool_path(script) + " " +
                              test_system::quoted_tool_path(log_path());
  const std::optional<test_system::CommandResult> result = test_system::run_command(command);
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->status, 0) << "Python could not read the log:\n" << result->output;

  std::istringstream lines(result->output);
  std::string status, started_at, ended_at, previous_start;
  int correct = 0, wrong = 0, score = 0;
  std::size_t index = 0;
  while (lines >> status >> correct >> wrong >> score >> started_at >> ended_at) {
    ASSERT_LT(index, expected.size()) << "more rows than sessions";
    SCOPED_TRACE("row " + std::to_string(index + 1));
    EXPECT_EQ(status, expected[index].status);
    EXPECT_EQ(correct, expected[index].correct);
    EXPECT_EQ(wrong, expected[index].wrong);
    EXPECT_EQ(score, correct);
    EXPECT_GE(started_at, previous_start);
    EXPECT_GE(ended_at, started_at);
    previous_start = started_at;
    index += 1;
  }
  EXPECT_EQ(index, expected.size()) << "every session leaves exactly one row";
}

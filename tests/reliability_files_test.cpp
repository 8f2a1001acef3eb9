// The logs and the report against what may stand in a file's place or limit it: a pipe, a
// device or a folder where a log belongs (refused at once, its rows set aside and said, never
// lost in silence, the start never held); a limit on the size of files (the write fails, the
// process lives on, the rows are kept); and two writers replacing the report at once, each
// through a temporary file of its own, with the ones dead writers left behind tidied away.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/durable_append.h"
#include "platform/process.h"
#include "platform/system_io.h"
#include "shared/csv_log_file.h"
#include "tests/test_support.h"
#include "tests/test_system.h"

namespace {

namespace fs = std::filesystem;
using Outcome = SetAsideReport::Outcome;

const std::vector<std::string> COLUMNS = {"name", "value"};
const std::string HEADER = "name,value\r\n";

std::string row(int n) {
  return "row" + std::to_string(n) + "," + std::to_string(n * 10) + "\r\n";
}

std::string rows(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) text += row(n);
  return text;
}

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Something other than a regular file, put at `place`; false when this system cannot.
struct SpecialFile {
  const char* name;
  std::function<bool(const fs::path& place)> make;
  // Why the log refuses it (a folder cannot even be opened for writing) and why the per-user
  // fallback file is not read.
  const char* log_reason;
  const char* fallback_reason;
};

bool link_to(const std::optional<fs::path>& device, const fs::path& place) {
  if (!device) return false;
  fs::create_symlink(*device, place);
  return true;
}

constexpr const char* NOT_REGULAR = "not a regular file";

const std::vector<SpecialFile> SPECIAL_FILES = {
    {"fifo", [](const fs::path& place) { return test_system::make_fifo(place); }, NOT_REGULAR,
     NOT_REGULAR},
    {"dev_null_link",
     [](const fs::path& place) { return link_to(test_system::null_device(), place); }, NOT_REGULAR,
     NOT_REGULAR},
    {"dev_zero_link",
     [](const fs::path& place) { return link_to(test_system::zero_device(), place); }, NOT_REGULAR,
     NOT_REGULAR},
    {"directory", [](const fs::path& place) { return fs::create_directory(place); },
     "Is a directory", "Is a directory"},
};

bool can_run_children() {
  return test_system::run_in_child([] { return std::string(); }, {}).has_value();
}

class ReliabilitySpecialFile : public ::testing::TestWithParam<SpecialFile> {
 protected:
  fs::path log_dir() const { return scratch.path() / "game"; }
  fs::path log_path() const { return log_dir() / "game_log.csv"; }
  fs::path fallback_dir() const { return scratch.path() / "home"; }
  fs::path fallback_path() const { return fallback_dir() / "game_log.csv"; }
  void SetUp() override {
    if (!can_run_children()) GTEST_SKIP() << "this system cannot run a copy of this process";
    fs::create_directories(log_dir());
    fs::create_directories(fallback_dir());
  }

  test_support::ScratchDir scratch;
};

// Rows appended to a pipe, a device or a folder in the log's place are refused, said, kept,
// and set aside in the per-user folder at the end, whole and in order.
TEST_P(ReliabilitySpecialFile, InTheLogsPlaceRowsAreRefusedKeptAndSetAside) {
  const SpecialFile& special = GetParam();
  if (!special.make(log_path())) GTEST_SKIP() << "this system cannot make a " << special.name;
  // Run in a child so that a write or a read that blocks cannot hold the test.
  const std::optional<test_system::ChildRun> run = test_system::run_in_child(
      [&] {
        CsvLogFile log(log_path(), COLUMNS);
        std::string said;
        for (int n = 1; n <= 3; ++n) {
          const LogStatus status = log.append(row(n));
          said += (status.ok ? "ok" : "refused: " + status.message) + "\n";
        }
        const SetAsideReport report = log.set_aside_pending(fallback_dir());
        said += "outcome " + std::to_string(static_cast<int>(report.outcome)) + "\n";
        return said;
      },
      {});
  ASSERT_TRUE(run);
  EXPECT_EQ(run->ended, "exit status 0");
  const std::string refused = "refused: cannot write " + log_path().string() + ": ";
  std::size_t refusals = 0;
  for (std::size_t at = run->said.find(refused); at != std::string::npos;
       at = run->said.find(refused, at + 1)) {
    refusals += 1;
    EXPECT_EQ(run->said.find(special.log_reason, at), at + refused.size()) << run->said;
  }
  EXPECT_EQ(refusals, 3u) << run->said;
  EXPECT_NE(run->said.find("outcome " + std::to_string(static_cast<int>(Outcome::set_aside))),
            std::string::npos)
      << run->said;
  EXPECT_EQ(read_bytes(fallback_path()), HEADER + rows(1, 3));
}

// A pipe, a device or a folder where the per-user fallback file lies is refused at start-up
// at once, said, and left alone; the log beside the program stays as it was.
TEST_P(ReliabilitySpecialFile, AsTheFallbackFileTheStartIsNeverHeld) {
  const SpecialFile& special = GetParam();
  if (!special.make(fallback_path())) GTEST_SKIP() << "this system cannot make a " << special.name;
  const fs::file_type type_before = fs::symlink_status(fallback_path()).type();
  const std::optional<test_system::ChildRun> run = test_system::run_in_child(
      [&] {
        CsvLogFile log(log_path(), COLUMNS);
        const auto began = std::chrono::steady_clock::now();
        const LogStatus status = log.take_back_set_aside(fallback_dir());
        const auto took = std::chrono::steady_clock::now() - began;
        std::string said = status.ok ? "ok" : status.message;
        if (took > std::chrono::seconds(2)) said += " (slow)";
        return said + (log.has_pending() ? " pending" : " nothing pending");
      },
      {.file_size_bytes = std::nullopt, .seconds = 5});
  ASSERT_TRUE(run);
  EXPECT_EQ(run->ended, "exit status 0");
  EXPECT_EQ(run->said, "cannot read " + fallback_path().string() + ": " + special.fallback_reason +
                           " nothing pending");
  EXPECT_FALSE(fs::exists(log_path()));
  EXPECT_EQ(fs::symlink_status(fallback_path()).type(), type_before);
}

INSTANTIATE_TEST_SUITE_P(ReliabilityFiles, ReliabilitySpecialFile,
                         ::testing::ValuesIn(SPECIAL_FILES),
                         [](const ::testing::TestParamInfo<SpecialFile>& info) {
                           return std::string(info.param.name);
                         });

// Under a limit on the size of files smaller than the session's rows: `ignore` says whether
// the child ignores SIGXFSZ as the game does at its start.
test_system::ChildRun write_past_limit(const fs::path& log, const fs::path& fallback_dir,
                                       bool ignore, int row_count, std::uintmax_t limit) {
  const std::optional<test_system::ChildRun> run = test_system::run_in_child(
      [&] {
        if (ignore) keep_running_past_file_size_limit();
        CsvLogFile file(log, COLUMNS);
        int refused = 0;
        for (int n = 1; n <= row_count; ++n) refused += file.append(row(n)).ok ? 0 : 1;
        const SetAsideReport report = file.set_aside_pending(fallback_dir);
        return std::to_string(refused) + " " + std::to_string(static_cast<int>(report.outcome));
      },
      {.file_size_bytes = limit, .seconds = 20});
  return run.value_or(test_system::ChildRun{});
}

class ReliabilityFileSizeLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!can_run_children()) GTEST_SKIP() << "this system cannot run a copy of this process";
    fs::create_directories(scratch.path() / "home");
  }
  fs::path log_path() const { return scratch.path() / "game_log.csv"; }
  fs::path fallback_dir() const { return scratch.path() / "home"; }

  test_support::ScratchDir scratch;
};

// The game's own start-up step: a write past the limit fails, the process lives on, and every
// row is kept, in the log up to the limit and set aside after it, each exactly once.
TEST_F(ReliabilityFileSizeLimit, IgnoringTheSignalKeepsTheProcessAndEveryRow) {
  // About 430 bytes of rows: the log takes some 290, the rest fits the fallback file.
  constexpr int ROWS = 40;
  constexpr std::uintmax_t LIMIT = 300;
  const test_system::ChildRun run = write_past_limit(log_path(), fallback_dir(), true, ROWS, LIMIT);
  EXPECT_EQ(run.ended, "exit status 0");
  int refused = 0;
  int outcome = -1;
  ASSERT_EQ(std::sscanf(run.said.c_str(), "%d %d", &refused, &outcome), 2) << run.said;
  EXPECT_GT(refused, 0) << "the limit was never reached";
  EXPECT_EQ(outcome, static_cast<int>(Outcome::set_aside));
  const std::string in_log = read_bytes(log_path());
  const std::string set_aside = read_bytes(fallback_dir() / "game_log.csv");
  EXPECT_LE(in_log.size(), LIMIT);
  ASSERT_EQ(in_log.rfind(HEADER, 0), 0u);
  ASSERT_EQ(set_aside.rfind(HEADER, 0), 0u);
  EXPECT_EQ(in_log.substr(HEADER.size()) + set_aside.substr(HEADER.size()), rows(1, ROWS));
}

// Without that step the system ends the process at the first write past the limit: the
// fault the step is there for, staged the same way.
TEST_F(ReliabilityFileSizeLimit, WithoutIgnoringTheSignalTheProcessIsKilled) {
  const test_system::ChildRun run = write_past_limit(log_path(), fallback_dir(), false, 40, 300);
  EXPECT_EQ(run.ended, "killed by signal " + std::to_string(test_system::FILE_SIZE_LIMIT_SIGNAL));
  EXPECT_TRUE(run.said.empty());
  EXPECT_FALSE(fs::exists(fallback_dir() / "game_log.csv"));
}

class ReliabilityReplace : public ::testing::Test {
 protected:
  fs::path report() const { return scratch.path() / "report.html"; }
  std::vector<std::string> names_beside() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  test_support::ScratchDir scratch;
};

// Two copies of the game writing the report at the same moment each put a whole page in
// place; neither says it failed, and no temporary file stays behind.
TEST_F(ReliabilityReplace, WritersAtOnceEachSucceedAndLeaveAWholeFile) {
  constexpr int WRITERS = 4;
  constexpr int WRITES = 60;
  std::vector<std::string> texts;
  for (int writer = 0; writer < WRITERS; ++writer) {
    texts.push_back("<p>writer " + std::to_string(writer) + "</p>" +
                    std::string(static_cast<std::size_t>(2000 + writer * 500), 'x'));
  }
  std::atomic<int> failures{0};
  std::vector<std::string> problems(WRITERS);
  std::vector<std::thread> threads;
  for (int writer = 0; writer < WRITERS; ++writer) {
    threads.emplace_back([&, writer] {
      for (int n = 0; n < WRITES; ++n) {
        if (auto problem =
                replace_file_durably(report(), texts[static_cast<std::size_t>(writer)])) {
          failures += 1;
          problems[static_cast<std::size_t>(writer)] = *problem;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0) << problems[0] << problems[1] << problems[2] << problems[3];
  const std::string now = read_bytes(report());
  EXPECT_NE(std::find(texts.begin(), texts.end(), now), texts.end()) << now.substr(0, 40);
  EXPECT_EQ(names_beside(), std::vector<std::string>{"report.html"});
}

// An id no process has on any system the game runs on (beyond Linux's largest, and not one
// Windows hands out while so few processes run).
constexpr unsigned long NO_SUCH_PROCESS = 2147483600UL;

TEST(ReliabilityProcesses, OnlyAProcessThatIsNotThereIsGone) {
  EXPECT_TRUE(system_io::process_is_gone(NO_SUCH_PROCESS));
  EXPECT_FALSE(system_io::process_is_gone(system_io::current_process_id()));
}

// Temporary files left beside the report are removed only when their writer is gone and they
// lay untouched long enough; anything else is left as it is.
TEST_F(ReliabilityReplace, OnlyStaleTemporariesOfGoneWritersAreRemoved) {
  struct Case {
    std::string name;
    std::chrono::minutes age;
    bool removed;
  };
  const std::string dead = std::to_string(NO_SUCH_PROCESS);
  const std::string alive = std::to_string(system_io::current_process_id());
  const std::vector<Case> cases = {
      {"report.html." + dead + "-1a2b3c4d.part", std::chrono::minutes(60), true},
      {"report.html." + dead + "-5e6f7a8b.part", std::chrono::minutes(1), false},
      {"report.html." + alive + "-1a2b3c4d.part", std::chrono::minutes(60), false},
      {"report.html.part", std::chrono::minutes(60), true},
      {"report.html.notes.part", std::chrono::minutes(60), false},
      {"other.html." + dead + "-1a2b3c4d.part", std::chrono::minutes(60), false},
  };
  for (const Case& c : cases) {
    std::ofstream(scratch.path() / c.name, std::ios::binary) << "half a page";
    fs::last_write_time(scratch.path() / c.name, fs::file_time_type::clock::now() - c.age);
  }
  ASSERT_EQ(replace_file_durably(report(), "<p>new</p>"), std::nullopt);
  EXPECT_EQ(read_bytes(report()), "<p>new</p>");
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(scratch.path() / c.name), !c.removed) << c.name;
  }
}

}  // namespace

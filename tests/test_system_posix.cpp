// The tests' system helpers on Linux.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/test_system.h"

// Carries out the tests' system helpers with POSIX and Linux calls. Some are guards that save a
// setting of the whole process, change it and put it back at the end of their life (StderrCapture,
// use_user_data_home, limit_file_size), so nested ones have to end in reverse order. Others run
// programs: through a shell, through posix_spawn or as a fork of the test program. A ChildProcess
// keeps its wait status once running() has collected it, and wait() and the destructor go by that.
extern char** environ;

namespace test_system {

const BuildTarget THIS_BUILD = {"linux", "Linux", "notosanscjkkr", false, true};

void set_env(const char* name, const std::string& value) {
  ::setenv(name, value.c_str(), 1);
}

void unset_env(const char* name) {
  ::unsetenv(name);
}

// A variable set to nothing gives an empty string; absent means not set. The value is copied,
// since a later setenv may change what getenv points to.
std::optional<std::string> get_env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

const bool KEEPS_EMPTY_ENV_VALUES = true;

std::filesystem::path this_program() {
  return std::filesystem::canonical("/proc/self/exe");
}

std::optional<CommandResult> run_command(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  CommandResult result;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
    result.output.append(buffer, n);
  }
  // A wait status, not an exit code: a command that exits with 1 gives 256. An unknown command
  // still starts the shell and shows up here as 127 * 256 = 32512.
  result.status = ::pclose(pipe);
  return result;
}

std::string python_command() {
  return "/usr/bin/python3";
}

std::string quoted_tool_path(const std::filesystem::path& path) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: `a'b` becomes `'a'\''b'`.
  for (const char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int errno_creating_under_a_file() {
  return ENOTDIR;
}

// --- Standard error ----------------------------------------------------------------------

StderrCapture::StderrCapture(std::filesystem::path file) : file_(std::move(file)) {
  // Text still buffered belongs to the old standard error and must leave before the switch.
  std::fflush(stderr);
  saved_ = ::dup(STDERR_FILENO);
  int ends[2] = {-1, -1};
  EXPECT_EQ(::pipe(ends), 0) << "cannot make a pipe for standard error";
  if (ends[0] < 0) return;
  // Made non-blocking, so that lines() stops at an empty pipe and does not wait for more.
  read_end_ = ends[0];
  ::fcntl(read_end_, F_SETFL, O_NONBLOCK);
  ::dup2(ends[1], STDERR_FILENO);
  ::close(ends[1]);
}

StderrCapture::~StderrCapture() {
  // Flushed while descriptor 2 is still the pipe, so that captured text does not land in the
  // restored standard error.
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  if (read_end_ >= 0) ::close(read_end_);
}

std::vector<std::string> StderrCapture::lines() const {
  std::fflush(stderr);
  char buffer[4096];
  // Reading empties the pipe, so the bytes are gathered in text_ and a later call gives the
  // earlier lines again.
  for (ssize_t got; read_end_ >= 0 && (got = ::read(read_end_, buffer, sizeof buffer)) > 0;) {
    text_.append(buffer, static_cast<std::size_t>(got));
  }
  std::vector<std::string> lines;
  std::istringstream text(text_);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// --- Child processes ---------------------------------------------------------------------

struct ChildProcess::State {
  pid_t pid = -1;
  std::optional<int> status;  // the wait status once it ended
};

ChildProcess::ChildProcess(const std::filesystem::path& program, const Options& options)
    : state_(std::make_unique<State>()) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    // Names in set_env or unset_env are left out here, so a name to be set stands once in the new
    // environment, with its new value.
    if (options.set_env.count(name) == 0 &&
        std::find(options.unset_env.begin(), options.unset_env.end(), name) ==
            options.unset_env.end()) {
      env.push_back(text);
    }
  }
  for (const auto& [name, value] : options.set_env) env.push_back(name + "=" + value);
  std::vector<std::string> argv_text{program.string()};
  argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
  // Pointers are taken only after both lists of strings are full; a growing vector would move its
  // strings and leave the pointers behind.
  std::vector<char*> argv, envp;
  for (std::string& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);
  for (std::string& text : env) envp.push_back(text.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The output files are opened before this change of folder, so relative paths to them count from
  // the test's folder.
  posix_spawn_file_actions_addchdir_np(&actions, options.working_dir.c_str());
  // SDL turns SIGTERM into a quit event only where the signal has its default action.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // A child inherits the signals its parent blocks; the empty mask lets SIGTERM reach it.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const int error =
      posix_spawn(&state_->pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    // The pid is not defined after a failed start, and started() and the destructor go by its
    // sign.
    state_->pid = -1;
    error_ = "cannot start " + program.string() + ": " + std::strerror(error);
  }
}

ChildProcess::~ChildProcess() {
  // A program already collected is left alone, as its number may belong to another process by now.
  // After SIGKILL, waitpid collects the program so that no zombie stays.
  if (state_->pid > 0 && !state_->status) {
    ::kill(state_->pid, SIGKILL);
    ::waitpid(state_->pid, nullptr, 0);
  }
}

bool ChildProcess::started() const {
  return state_->pid > 0;
}

bool ChildProcess::running() {
  if (state_->status || state_->pid <= 0) return false;
  int status = 0;
  // With WNOHANG waitpid gives 0 while the program runs. After the end it gives the pid just once,
  // so the status is kept.
  if (::waitpid(state_->pid, &status, WNOHANG) == state_->pid) state_->status = status;
  return !state_->status;
}

bool ChildProcess::request_end() {
  return ::kill(state_->pid, SIGTERM) == 0;
}

std::optional<std::string> ChildProcess::wait(std::chrono::milliseconds guard) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  // running() is asked first, so a program that has ended is reported even with a guard of 0. When
  // the guard runs out the program goes on running.
  while (running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!state_->status) return std::nullopt;
  const int status = *state_->status;
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

// --- Clocks and folders ------------------------------------------------------------------

namespace {

std::chrono::nanoseconds read_clock(clockid_t clock) {
  timespec reading{};
  clock_gettime(clock, &reading);
  return std::chrono::seconds(reading.tv_sec) + std::chrono::nanoseconds(reading.tv_nsec);
}

}  // namespace

std::chrono::nanoseconds clock_counting_sleep() {
  return read_clock(CLOCK_BOOTTIME);
}

std::chrono::nanoseconds clock_stopping_in_sleep() {
  return read_clock(CLOCK_MONOTONIC);
}

const bool DUMMY_FULL_SCREEN_RESIZES = true;

UserDataHome use_user_data_home(const std::filesystem::path& scratch) {
  const std::optional<std::string> saved = get_env("XDG_DATA_HOME");
  set_env("XDG_DATA_HOME", scratch.string());
  // A shared_ptr that holds null still calls its deleter when the last copy goes, and that
  // restores the variable.
  return {scratch, true, std::shared_ptr<void>(nullptr, [saved](void*) {
            if (saved) {
              set_env("XDG_DATA_HOME", *saved);
            } else {
              unset_env("XDG_DATA_HOME");
            }
          })};
}

// --- Faults ------------------------------------------------------------------------------

std::optional<std::filesystem::path> full_device() {
  return "/dev/full";
}

bool make_fifo(const std::filesystem::path& path) {
  return ::mkfifo(path.c_str(), 0600) == 0;
}

// RLIMIT_FSIZE, with SIGXFSZ ignored meanwhile so that the write fails with EFBIG instead of
// ending the process.
std::shared_ptr<void> limit_file_size(std::uintmax_t bytes) {
  struct Limit {
    rlimit saved{};
    void (*old_handler)(int) = nullptr;
  };
  auto limit = std::make_shared<Limit>();
  getrlimit(RLIMIT_FSIZE, &limit->saved);
  limit->old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lowered = limit->saved;
  // Only the soft limit is lowered: an ordinary process may raise it again up to the hard limit,
  // but could not raise a lowered hard limit.
  lowered.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &lowered);
  // The deleter's own copy of `limit` keeps the saved values alive. The size limit goes back
  // before the handler, so SIGXFSZ stays ignored as long as the low limit holds.
  return std::shared_ptr<void>(limit.get(), [limit](void*) {
    setrlimit(RLIMIT_FSIZE, &limit->saved);
    std::signal(SIGXFSZ, limit->old_handler);
  });
}

std::optional<std::filesystem::path> null_device() {
  return "/dev/null";
}

std::optional<std::filesystem::path> zero_device() {
  return "/dev/zero";
}

const int FILE_SIZE_LIMIT_SIGNAL = SIGXFSZ;

std::optional<ChildRun> run_in_child(const std::function<std::string()>& body,
                                     const ChildLimits& limits) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(pipe_ends[0]);
    // A signal ignored in the parent stays ignored after fork, as under limit_file_size, so the
    // default action is set again.
    std::signal(SIGXFSZ, SIG_DFL);
    std::signal(SIGALRM, SIG_DFL);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (limits.file_size_bytes) {
      rlimit size{};
      getrlimit(RLIMIT_FSIZE, &size);
      size.rlim_cur = static_cast<rlim_t>(*limits.file_size_bytes);
      setrlimit(RLIMIT_FSIZE, &size);
    }
    ::alarm(limits.seconds);
    const std::string said = body();
    // A pipe has no size limit, so the limit on files cannot cut what the child says.
    std::string_view rest = said;
    while (!rest.empty()) {
      const ssize_t written = ::write(pipe_ends[1], rest.data(), rest.size());
      if (written <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  ChildRun run;
  char buffer[4096];
  // Read to the end before waitpid: a child with more text than the pipe holds would wait for a
  // reader while this process waited for its exit. The end is seen because the parent's own write
  // end is closed above.
  for (;;) {
    const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got > 0) {
      run.said.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipe_ends[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.ended = "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) run.ended = "killed by signal " + std::to_string(WTERMSIG(status));
  return run;
}

const bool HAS_PERMISSION_BITS = true;

bool can_name_file(std::string_view name) {
  // The explicit length 2 keeps the NUL in the set; taken as a plain C string it would end after
  // `/`.
  return !name.empty() && name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace test_system

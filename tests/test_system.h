// What the tests need from the system they run on, the same on each (*_posix, *_windows):
// environment variables, the test program's own path, other programs (Python, a copy of
// this program), standard error captured, and the faults only some systems can stage.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_system {

// The system this test program was built for, and what the platform layer must call it.
struct BuildTarget {
  const char* id;
  const char* name;
  const char* font_family;
  bool windows;
  bool linux_;
};
extern const BuildTarget THIS_BUILD;

// Sets, removes and reads an environment variable of this process, as SDL sees it too.
void set_env(const char* name, const std::string& value);
void unset_env(const char* name);
std::optional<std::string> get_env(const char* name);
// False where setting an empty value removes the variable instead (Windows).
extern const bool KEEPS_EMPTY_ENV_VALUES;

// The absolute path of the running test program, symlinks resolved.
std::filesystem::path this_program();

// What a command printed and how it ended.
struct CommandResult {
  int status = -1;  // 0 when it succeeded
  std::string output;
};
// Runs `command` through the system's shell, with its standard output captured; absent when
// it cannot be started.
std::optional<CommandResult> run_command(const std::string& command);

// The command that runs Debian's /usr/bin/python3 from this test program (under wine,
// through the Z: drive that maps the Linux file system).
std::string python_command();
// `path` as a program of the Linux machine names it (under wine its Linux path), quoted as
// one argument for the shell run_command uses.
std::string quoted_tool_path(const std::filesystem::path& path);

// The errno value the system gives for creating a file whose folder is a regular file:
// ENOTDIR on POSIX, ENOENT on Windows (the path is not found).
int errno_creating_under_a_file();

// Catches standard error for as long as it lives: in a pipe where the system has one (so that
// a test's limit on the size of files cannot cut what it catches), else in `file`.
class StderrCapture {
 public:
  explicit StderrCapture(std::filesystem::path file);
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  // What standard error received so far, line by line.
  std::vector<std::string> lines() const;

 private:
  std::filesystem::path file_;
  int saved_ = -1;
  int read_end_ = -1;
  mutable std::string text_;
};

// A program started with its standard output and error in files and its own environment.
class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> args;
    std::map<std::string, std::string> set_env;
    std::vector<std::string> unset_env;
    std::filesystem::path out;
    std::filesystem::path err;
    std::filesystem::path working_dir;
  };
  // Starts `program`; started() says whether that worked, error() why not.
  ChildProcess(const std::filesystem::path& program, const Options& options);
  // Ends a program still running by force.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const;
  std::string error() const { return error_; }
  // True while the program runs.
  bool running();
  // Asks the program to end as the system's own "terminate" does (SIGTERM); false where
  // the system has no such request (Windows).
  bool request_end();
  // Waits for the end, at most `guard`: "exit status N", "killed by signal N", or absent
  // when the guard ran out first.
  std::optional<std::string> wait(std::chrono::milliseconds guard);

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string error_;
};

// The system's two monotonic clocks, as time since the system started: the one that goes on
// counting while the computer sleeps (Linux's CLOCK_BOOTTIME, Windows's tick count) and the
// one that stops (CLOCK_MONOTONIC, the unbiased interrupt time).
std::chrono::nanoseconds clock_counting_sleep();
std::chrono::nanoseconds clock_stopping_in_sleep();

// True where SDL's dummy video driver gives a window made full screen the display's size
// (Linux). SDL's Windows build leaves that to the Windows video driver's own calls, so a
// dummy window made full screen there keeps its size; the Windows end-to-end test covers
// full screen with the real driver under wine.
extern const bool DUMMY_FULL_SCREEN_RESIZES;

// The folder SDL's preference paths (the per-user folder) are made in while `redirect` lives.
struct UserDataHome {
  std::filesystem::path path;
  // True when `path` is a scratch folder of the test's own (Linux, through XDG_DATA_HOME);
  // false where the user's real folder cannot be moved for one process (Windows: the
  // roaming application data folder), where a test uses names of its own and removes them.
  bool redirected = false;
  std::shared_ptr<void> redirect;
};
UserDataHome use_user_data_home(const std::filesystem::path& scratch);

// --- Faults only some systems can stage; absent or null elsewhere, and a test needing one
// skips. ----------------------------------------------------------------------------------

// A device that refuses every byte written to it with "no space left" (Linux's /dev/full).
std::optional<std::filesystem::path> full_device();
// Makes a named pipe at `path`; false where the system has none.
bool make_fifo(const std::filesystem::path& path);
// Lets no file this process writes grow beyond `bytes` while the returned guard lives: a
// write past it fails with EFBIG, even for root.
std::shared_ptr<void> limit_file_size(std::uintmax_t bytes);
// The device that swallows every byte written to it (/dev/null) and the one whose bytes never
// end (/dev/zero).
std::optional<std::filesystem::path> null_device();
std::optional<std::filesystem::path> zero_device();

// Limits on a child of run_in_child. Without `file_size_bytes` files may grow as usual; the
// child is ended by SIGALRM after `seconds`, so a call that blocks cannot hold the test.
struct ChildLimits {
  std::optional<std::uintmax_t> file_size_bytes;
  unsigned seconds = 10;
};
// What a child of run_in_child came to: "exit status N" or "killed by signal N", and the text
// its body gave back.
struct ChildRun {
  std::string ended;
  std::string said;
};
// Runs `body` in a copy of this process (fork) under `limits`, with SIGXFSZ as the system sets
// it (ending the process), and gives back how it ended and what `body` returned; absent where
// the system cannot copy a process (Windows).
// The signal that ends a process writing past its limit on the size of files (SIGXFSZ); 0
// where there is none.
extern const int FILE_SIZE_LIMIT_SIGNAL;
std::optional<ChildRun> run_in_child(const std::function<std::string()>& body,
                                     const ChildLimits& limits);
// True where files carry POSIX permission bits (owner, group, others).
extern const bool HAS_PERMISSION_BITS;
// True when `name` can name a file here: Windows refuses " < > : | ? * \ / and control
// characters in a name, Linux only / and NUL.
bool can_name_file(std::string_view name);

}  // namespace test_system

// The tests' system helpers on Windows, where the tests run under wine: the Linux programs
// the tests use (Python) run under Linux's /bin/sh, started through wine's Z: drive, and
// are given Linux paths.
#include <gtest/gtest.h>

#include "tests/test_system.h"

#include "platform/windows_api.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/utf8_path.h"
#include "tests/test_support.h"

namespace test_system {

namespace {

// One argument quoted for CommandLineToArgvW's rules, as the child's C runtime reads them.
std::wstring quoted_argument(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::wstring wide(const std::string& text) {
  return path_from_utf8(text).wstring();
}

// `text` as one word for /bin/sh.
std::string sh_quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The Linux path of a Windows path, which wine tells through a function of its own kernel32;
// the path itself outside wine.
std::string unix_path_of(const std::filesystem::path& path) {
  using UnixNameFn = char*(__cdecl*)(const wchar_t*);
  const auto unix_name = reinterpret_cast<UnixNameFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_name != nullptr) {
    if (char* converted = unix_name(std::filesystem::absolute(path).c_str())) {
      std::string name = converted;
      HeapFree(GetProcessHeap(), 0, converted);
      return name;
    }
  }
  return path_to_utf8(path);
}

// A file the child writes as its standard output or error.
HANDLE inheritable_file(const std::filesystem::path& file) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

const BuildTarget THIS_BUILD = {"win32", "Windows", "malgungothic", true, false};

void set_env(const char* name, const std::string& value) {
  _putenv_s(name, value.c_str());
}

void unset_env(const char* name) {
  _putenv_s(name, "");
}

std::optional<std::string> get_env(const char* name) {
  // The system's own environment, which SDL_setenv writes and _putenv_s keeps up to date.
  const std::wstring wide_name = path_from_utf8(name).wstring();
  const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::vector<wchar_t> buffer(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), size);
  return path_to_utf8(std::filesystem::path(std::wstring(buffer.data(), length)));
}

const bool KEEPS_EMPTY_ENV_VALUES = false;

std::filesystem::path this_program() {
  std::vector<wchar_t> buffer(32768, L'\0');
  const DWORD length =
      GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  return std::filesystem::canonical(std::filesystem::path(std::wstring(buffer.data(), length)));
}

// Wine starts a Linux program through CreateProcess, but gives no handle for it (so no exit
// status and no end to wait for) and does not pass it a pipe. The command therefore runs
// under Linux's /bin/sh with its output in a file, and writes its status into another once
// it is done.
std::optional<CommandResult> run_command(const std::string& command) {
  static std::atomic<int> counter{0};
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("nubello-command-" + std::to_string(GetCurrentProcessId()) +
                                     "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
  const std::string output = sh_quoted(unix_path_of(dir) + "/output");
  const std::string part = sh_quoted(unix_path_of(dir) + "/status.part");
  const std::string status = sh_quoted(unix_path_of(dir) + "/status");
  const std::string script =
      "(" + command + ") >" + output + "; echo $? >" + part + " && mv " + part + " " + status;
  std::wstring command_line = L"sh -c " + quoted_argument(wide(script));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(L"Z:\\bin\\sh", command_line.data(), nullptr, nullptr, FALSE,
                                      0, nullptr, nullptr, &startup, &process);
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  std::optional<CommandResult> result;
  if (started) {
    // A guard against a command that never ends, not a measure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!std::filesystem::exists(dir / "status") &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (std::filesystem::exists(dir / "status")) {
      result = CommandResult{};
      result->status = std::atoi(test_support::read_bytes(dir / "status").c_str());
      result->output = test_support::read_bytes(dir / "output");
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return result;
}

std::string python_command() {
  return "/usr/bin/python3";
}

std::string quoted_tool_path(const std::filesystem::path& path) {
  return sh_quoted(unix_path_of(path));
}

int errno_creating_under_a_file() {
  return ENOENT;
}

// --- Standard error ----------------------------------------------------------------------

StderrCapture::StderrCapture(std::filesystem::path file) : file_(std::move(file)) {
  std::fflush(stderr);
  saved_ = _dup(2);
  const int fd =
      _wopen(file_.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  EXPECT_GE(fd, 0) << "cannot open " << file_;
  if (fd >= 0) {
    _dup2(fd, 2);
    _close(fd);
  }
}

StderrCapture::~StderrCapture() {
  std::fflush(stderr);
  _dup2(saved_, 2);
  _close(saved_);
}

std::vector<std::string> StderrCapture::lines() const {
  std::fflush(stderr);
  std::ifstream in(file_, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// --- Child processes ---------------------------------------------------------------------

struct ChildProcess::State {
  PROCESS_INFORMATION process{};
  std::optional<DWORD> exit_code;
};

ChildProcess::ChildProcess(const std::filesystem::path& program, const Options& options)
    : state_(std::make_unique<State>()) {
  // The environment block: this process's variables, less those removed or replaced, then
  // the new ones; each "NAME=value" ends with a null, the block with one more.
  std::wstring block;
  if (wchar_t* current = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = current; *entry != L'\0'; entry += wcslen(entry) + 1) {
      const std::wstring text(entry);
      const std::string name =
          path_to_utf8(std::filesystem::path(text.substr(0, text.find(L'=', 1))));
      if (options.set_env.count(name) != 0 ||
          std::find(options.unset_env.begin(), options.unset_env.end(), name) !=
              options.unset_env.end()) {
        continue;
      }
      block += text;
      block.push_back(L'\0');
    }
    FreeEnvironmentStringsW(current);
  }
  for (const auto& [name, value] : options.set_env) {
    block += wide(name) + L"=" + wide(value);
    block.push_back(L'\0');
  }
  block.push_back(L'\0');

  std::wstring command_line = quoted_argument(program.wstring());
  for (const std::string& argument : options.args)
    command_line += L" " + quoted_argument(wide(argument));

  const HANDLE out = inheritable_file(options.out);
  const HANDLE err = inheritable_file(options.err);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  const std::wstring working_dir = options.working_dir.wstring();
  const BOOL created = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT, block.data(),
                                      working_dir.empty() ? nullptr : working_dir.c_str(), &startup,
                                      &state_->process);
  if (!created)
    error_ = "cannot start " + path_to_utf8(program) + ": Windows error " +
             std::to_string(GetLastError());
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (created) CloseHandle(state_->process.hThread);
}

ChildProcess::~ChildProcess() {
  if (state_->process.hProcess == nullptr) return;
  if (!state_->exit_code) {
    TerminateProcess(state_->process.hProcess, 1);
    WaitForSingleObject(state_->process.hProcess, INFINITE);
  }
  CloseHandle(state_->process.hProcess);
}

bool ChildProcess::started() const {
  return state_->process.hProcess != nullptr;
}

bool ChildProcess::running() {
  if (state_->exit_code || !started()) return false;
  if (WaitForSingleObject(state_->process.hProcess, 0) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(state_->process.hProcess, &code);
    state_->exit_code = code;
  }
  return !state_->exit_code;
}

bool ChildProcess::request_end() {
  return false;
}

std::optional<std::string> ChildProcess::wait(std::chrono::milliseconds guard) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  while (running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!state_->exit_code) return std::nullopt;
  return "exit status " + std::to_string(*state_->exit_code);
}

// --- Clocks and folders ------------------------------------------------------------------

// The tick count counts time asleep; the unbiased interrupt time, in 100 ns steps, does not.
std::chrono::nanoseconds clock_counting_sleep() {
  return std::chrono::milliseconds(GetTickCount64());
}

std::chrono::nanoseconds clock_stopping_in_sleep() {
  ULONGLONG units = 0;
  QueryUnbiasedInterruptTime(&units);
  return std::chrono::nanoseconds(static_cast<long long>(units) * 100);
}

// The roaming application data folder, as the system names it to every program.
const bool DUMMY_FULL_SCREEN_RESIZES = false;

UserDataHome use_user_data_home(const std::filesystem::path&) {
  const std::optional<std::string> app_data = get_env("APPDATA");
  return {app_data ? path_from_utf8(*app_data) : std::filesystem::path(), false, nullptr};
}

// --- Faults ------------------------------------------------------------------------------

// Windows has no device that refuses writes for want of space, and no per-process limit on
// a file's size.
std::optional<std::filesystem::path> full_device() {
  return std::nullopt;
}

bool make_fifo(const std::filesystem::path&) {
  return false;
}

std::shared_ptr<void> limit_file_size(std::uintmax_t) {
  return nullptr;
}

std::optional<std::filesystem::path> null_device() {
  return std::nullopt;
}

std::optional<std::filesystem::path> zero_device() {
  return std::nullopt;
}

const int FILE_SIZE_LIMIT_SIGNAL = 0;

std::optional<ChildRun> run_in_child(const std::function<std::string()>&, const ChildLimits&) {
  return std::nullopt;
}

const bool HAS_PERMISSION_BITS = false;

bool can_name_file(std::string_view name) {
  return !name.empty() && name.find_first_of("<>:\"/\\|?*") == std::string_view::npos &&
         std::none_of(name.begin(), name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace test_system

// The process's words to Windows: SetProcessDPIAware at start-up, standard output and error
// written as UTF-16 to a console and as UTF-8 bytes to a pipe or file (a window program has
// neither when started from the desktop), and a message box for what the player must hear.
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/windows_api.h"

namespace {

// UTF-8 text as the UTF-16 Windows takes; invalid bytes become U+FFFD.
std::wstring wide_from_utf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

// Writes `text` to one of the standard handles, if the process has it. A console shows
// UTF-16 whatever its code page; anything else (a pipe, a file) receives the UTF-8 bytes.
void write_to(DWORD which, std::string_view text) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = wide_from_utf8(text);
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  while (!text.empty()) {
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

}  // namespace

// SetProcessDPIAware is looked up by name (it is missing before Windows Vista); any failure
// leaves the process as it was.
void declare_display_scaling_aware() {
  const HMODULE user32 = LoadLibraryW(L"user32.dll");
  if (user32 == nullptr) return;
  using SetProcessDpiAwareFn = BOOL(WINAPI*)();
  const auto set_aware = reinterpret_cast<SetProcessDpiAwareFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
  if (set_aware != nullptr) set_aware();
  FreeLibrary(user32);
}

// Windows has no limit on the size of files that ends a process.
void keep_running_past_file_size_limit() {}

void write_standard_output(std::string_view text) {
  write_to(STD_OUTPUT_HANDLE, text);
}

void report_to_player(std::string_view caption, const std::vector<std::string>& lines,
                      std::string_view summary, ReportGravity gravity) {
  for (const std::string& line : lines) write_to(STD_ERROR_HANDLE, line + "\n");
  const UINT icon = gravity == ReportGravity::warning ? MB_ICONWARNING : MB_ICONERROR;
  MessageBoxW(nullptr, wide_from_utf8(message_box_text(summary, lines)).c_str(),
              wide_from_utf8(caption).c_str(), MB_OK | icon | MB_SETFOREGROUND);
}

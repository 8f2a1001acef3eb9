// The process's words to the system on Linux, macOS and in the browser build: plain
// standard output and standard error, and SIGXFSZ ignored so a file-size limit fails a write.
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/process.h"

void declare_display_scaling_aware() {}

void keep_running_past_file_size_limit() {
  std::signal(SIGXFSZ, SIG_IGN);
}

void write_standard_output(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void report_to_player(std::string_view, const std::vector<std::string>& lines, std::string_view,
                      ReportGravity) {
  for (const std::string& line : lines) {
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  std::fflush(stderr);
}

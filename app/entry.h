// The program's entries: the start-up banner, the desktop entry with its closing steps, and
// what the closing steps do with log rows that cannot be written beside the program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/csv_log_file.h"

class ChoiceGame;

// The per-user folder log rows go to when the folder beside the program cannot take them at
// exit: ~/.local/share/nubello/session_logs on Linux, %APPDATA%\nubello\session_logs on
// Windows (SDL's preference path for these two names).
inline constexpr std::string_view USER_DATA_ORG = "nubello";
inline constexpr std::string_view USER_DATA_APP = "session_logs";

// The five banner lines, each ended by a line feed.
std::string banner_text();
// Writes the banner to standard output.
void print_banner();
// The one line that tells the player the game could not start, and why.
std::string startup_failure_text(std::string_view reason);
// Runs the desktop game and its closing steps; gives the process's exit status: 0, or 1 when
// the game failed or a log's rows could not be written beside the program.
int run_desktop();

// What the closing steps say of the logs: one line for each log whose rows did not reach it
// (saying where they are, or that they are lost), none when all is written; `lost` when any
// log's rows are lost rather than set aside.
struct ClosingReport {
  std::vector<std::string> lines;
  bool lost = false;
};

// The closing steps' part for the logs: every log of `game` writes the rows still waiting,
// or sets them aside in `fallback_dir`.
ClosingReport close_logs(ChoiceGame& game,
                         const std::optional<std::filesystem::path>& fallback_dir);
// The sentence above the lines of `report` in a message box, in plain words for the player:
// that nothing was lost, where the record went and that the box may simply be closed; or
// that this game's record is lost and the lines are for whoever helps.
// Empty when there are no lines.
std::string closing_summary(const ClosingReport& report);
// The line for one log's report, in words a family member can act on; empty when every row
// is in the log.
std::string set_aside_line(const SetAsideReport& report);

// What the process says to the system it runs on, one implementation per system (*_posix,
// *_windows): the declaration of display-scaling awareness, text for standard output, and
// the report of a failure the player must hear of.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// On Windows declares the process aware of display scaling, so that the system does not
// stretch its window into a blur; every failure is ignored. Elsewhere nothing happens.
void declare_display_scaling_aware();

// Where the system ends a process whose write goes past its limit on the size of files
// (POSIX's SIGXFSZ under `ulimit -f`), has that write fail with EFBIG instead, so the rows
// are kept as on a full disk. Elsewhere nothing happens.
void keep_running_past_file_size_limit();

// Writes UTF-8 `text` to standard output as it is and flushes it; where the process has no
// standard output (a Windows program started from the desktop) nothing happens.
void write_standard_output(std::string_view text);

// How grave a report is: a failure (something could not be done or was lost) or a warning
// (the program coped and nothing was lost). On Windows it chooses the message box's icon.
enum class ReportGravity { failure, warning };

// The heading of the lines below a summary in a message box: the details are for whoever
// helps the player.
inline constexpr std::string_view REPORT_DETAILS_HEADING = "자세한 내용 (도와주시는 분께):";

// The text of a message box: `summary` first, then REPORT_DETAILS_HEADING and the lines, a
// blank line between parts; without a summary, the lines alone, a blank line between them.
std::string message_box_text(std::string_view summary, const std::vector<std::string>& lines);

// Tells the player what went wrong, one line each (why the program could not start, or
// where the session log's rows went when they could not be written beside it): on standard
// error (where there is one), and on Windows also in a message box titled `caption` that
// shows `summary` above the lines (see message_box_text) with the icon of `gravity`, which
// the player closes before the program goes on; a program started from the desktop has no
// standard error anyone sees. The summary never goes to standard error.
void report_to_player(std::string_view caption, const std::vector<std::string>& lines,
                      std::string_view summary = {},
                      ReportGravity gravity = ReportGravity::failure);

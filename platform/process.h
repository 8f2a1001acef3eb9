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

// Writes UTF-8 `text` to standard output as it is and flushes it; where the process has no
// standard output (a Windows program started from the desktop) nothing happens.
void write_standard_output(std::string_view text);

// Tells the player what went wrong, one line each (why the program could not start, or
// where the session log's rows went when they could not be written beside it): on standard
// error (where there is one), and on Windows also together in a message box titled
// `caption`, which the player closes before the program goes on; a program started from the
// desktop has no standard error anyone sees.
void report_to_player(std::string_view caption, const std::vector<std::string>& lines);

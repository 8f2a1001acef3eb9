// The operating-system services the logs rest on: creating a directory tree, appending a
// text to a file in one write that is synced to disk before the call returns or leaves the
// file as it was, and replacing a file whole so that it is either all old or all new; also
// the local wall clock; and reading a file through, piece by piece.
// Failures come back as one line of text ("cannot write <path>: <reason>"), never thrown.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A local wall-clock date and time, with the fraction of a second the clock gives.
using LocalTime = std::chrono::local_time<std::chrono::system_clock::duration>;

// Appends `header_if_new` followed by `text` when `file` does not exist yet, else `text`
// alone, with one write, then syncs. An existing file that does not end with a line break
// first gets one (CR LF, or the LF a lone CR lacks), so `text` starts on a line of its own.
// On any failure after opening, the file is cut back to its earlier size (or removed if
// this call created it), so no part of the text remains.
// Gives nullopt on success, else "cannot write <file>: <reason>".
std::optional<std::string> append_durably(const std::filesystem::path& file,
                                          std::string_view header_if_new, std::string_view text);

// Replaces `file` (or creates it) with `text`: written to a temporary file beside it, synced,
// then renamed over it, so a reader never sees half of it. Every call writes a temporary file
// of its own ("<file>.<process id>-<random>.part"), so writers at the same time (two copies
// of the game) each put a whole text in place, the last one staying. On failure the old file
// stays and the temporary file is removed; temporary files left by writers that ended half
// way are removed once their process is gone and nobody touched them for ten minutes. Gives
// nullopt on success, else "cannot write <file>: <reason>".
std::optional<std::string> replace_file_durably(const std::filesystem::path& file,
                                                std::string_view text);

// Reads `file` from its start to its end, handing each piece to `take` in order. Gives
// nullopt once the end is reached, else "cannot read <file>: <reason>" (`take` may have had
// the pieces before the failure). The file may grow meanwhile; what is read is what was
// there when each piece was read.
std::optional<std::string> read_in_pieces(const std::filesystem::path& file,
                                          const std::function<void(std::string_view)>& take);

// The first `max_bytes` bytes of `file` (all of it when shorter); absent when it cannot be
// read (missing, not a regular file, refused).
std::optional<std::string> read_start(const std::filesystem::path& file, std::size_t max_bytes);

// Creates `dir` and every missing parent; an existing directory (or an empty path, the
// working directory) is fine. Gives nullopt on success, else "cannot create <dir>: <reason>",
// also when something other than a directory stands in the way.
std::optional<std::string> create_directories_reporting(const std::filesystem::path& dir);

// The local date and time now, from the system's wall clock and time zone.
LocalTime local_time_now();

// The caregiver's report: one self-contained HTML page (no script, no outside resource, the
// charts as inline SVG, a print style for A4) built from the play history, and its file
// "<game_key>_report.html" beside the logs. Every text that comes from the log files is
// escaped, so whatever a row holds shows as text. Both builds write it with this code.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "content/game_contract.h"
#include "record/play_history.h"

// The report's whole style sheet, the only <style> block of the page and the only styling
// in it (no style attributes), so that a page's Content-Security-Policy can allow it by the
// hash of exactly this text.
extern const std::string_view REPORT_CSS;

// Sessions shown one by one in the report's tables and charts; older ones are summed by
// month only, so that years of daily play stay a readable, printable report.
inline constexpr std::size_t REPORT_SESSION_ROWS = 30;

// Whole days without play between two sessions from which the report marks a break.
inline constexpr long long REPORT_BREAK_DAYS = 7;

struct ReportContext {
  std::string game_title;
  std::string made_at;  // local time the report was made, "YYYY-MM-DDTHH:MM:SS"
};

// The report's HTML for `history`, with its fixed texts from `texts`.
std::string progress_report_html(const PlayHistory& history, const TextSource& texts,
                                 const ReportContext& context);

// `text` made safe as HTML text or attribute value: & < > " ' escaped, control characters
// other than tab and line feed, and bytes that are not UTF-8, replaced by U+FFFD.
std::string html_escape(std::string_view text);

// The report file of a game: `log_dir` / (`game_key` + "_report.html").
std::filesystem::path report_file(const std::filesystem::path& log_dir, std::string_view game_key);

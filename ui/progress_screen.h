// The player's progress screen: for each kind of question, large bars of how many were right
// in the last session and over the last few, with the numbers written beside them; a row of
// bars of the share of right answers per session; where the caregiver's report lies; and
// how to go back. Callers hand over finished texts and fractions; the layout is computed
// first (so it can be checked) and drawing only follows it.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/geometry.h"
#include "record/play_history.h"
#include "content/game_contract.h"

// One bar with its number. Without `shown` only the text stands in the bar's place.
struct ProgressBar {
  bool shown = false;
  double fraction = 0;  // 0 to 1
  std::string text;     // the numbers, written beside the bar
};

struct ProgressKindRow {
  std::string label;
  ProgressBar last;
  ProgressBar recent;
};

// One session of the row of bars: its share of right answers and its date.
struct ProgressTrendColumn {
  double fraction = 0;
  std::string value_text;  // "75%"
  std::string date_text;   // "3/14"
};

struct ProgressView {
  std::string title;
  // Without any record the screen shows `empty_text` and `empty_hint` instead of the bars.
  bool empty = true;
  std::string empty_text;
  std::string empty_hint;
  std::string last_header;    // over the last session's bars
  std::string recent_header;  // over the last few sessions' bars
  std::vector<ProgressKindRow> kinds;
  std::string trend_title;
  std::vector<ProgressTrendColumn> trend;  // oldest first
  // What the counts leave out (a file that could not be read, rows skipped); empty when
  // nothing. Shown above the report's place, wrapped, with or without a record.
  std::string notice;
  std::string report_line;                 // where the report lies (may be long: it is wrapped)
  std::string back_hint;
};

// What the progress screen shows for `history`: the bars by kind for the last session and
// the last `recent` sessions with an answer, a bar per such session, and where the report
// file `report` lies (or that there is none yet), in the fixed texts of `texts`.
ProgressView make_progress_view(const PlayHistory& history, const TextSource& texts,
                                const std::filesystem::path& report, std::size_t recent);

// What the layout puts where. Text boxes are the rendered images' rectangles.
struct ProgressText {
  std::string text;
  const Font* font = nullptr;
  std::string_view color_key;  // a palette key
  Rect box;
};

struct ProgressBarShape {
  Rect track;
  Rect fill;  // empty for a fraction of 0
};

struct ProgressLayout {
  std::vector<ProgressText> texts;
  std::vector<ProgressBarShape> bars;
  std::vector<Rect> rules;  // thin lines (the trend's base line)
};

// The layout of `view` on a logical screen of `width` x `height` with the renderer's three
// fonts. Every text stays inside the screen and no two texts overlap, from 1100 x 740 up.
ProgressLayout layout_progress_screen(const ProgressView& view, const Font& large,
                                      const Font& medium, const Font& small, int width, int height);

// Draws a layout: bars (outlined tracks, filled parts), rules, then the texts.
void draw_progress_screen(SDL_Surface* surface, const ProgressLayout& layout,
                          const Palette& colors);

// `text` broken into at most `max_lines` lines no wider than `max_width`: at spaces where it
// can, else after a path separator, else between any two characters. When it needs more
// lines, the middle of the last line gives way to "…", so that both its beginning and its
// end (a file's name) still show.
std::vector<std::string> wrap_long_text(std::string_view text, const Font& font, int max_width,
                                        int max_lines);

// The start screen's button that opens the progress screen, on a logical screen of that size:
// centred across, midway between the subtitle and the start line.
Rect record_button_rect(int width, int height, const Font& medium);

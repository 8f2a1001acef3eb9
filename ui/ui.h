// The screen renderer: start screen, status bar, feedback message, level and total score
// screens, the scrollable guide and the progress screen. It knows nothing of questions or
// scores: callers hand it the lines (or the finished progress view) to show, and it looks
// fixed texts up through the game's TextSource.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/screen.h"
#include "content/game_contract.h"
#include "shared/senior_helpers.h"
#include "ui/progress_screen.h"

// Where a text's rendered image is placed relative to its point.
enum class TextAnchor { center, top_left, top_right };

// One row of the guide: a whole line of the guide text, or the part of a long line that
// wrapped onto the next row, `indent` pixels right of the guide's left margin.
struct LicenseRow {
  std::string text;
  int indent = 0;
  friend bool operator==(const LicenseRow&, const LicenseRow&) = default;
};

// The guide laid out in rows one font line apart, in the band between the title and the
// bottom hint. Scrolling moves the rows up by whole rows; the last row always stays in reach.
struct LicenseLayout {
  std::vector<LicenseRow> rows;  // every row, top to bottom
  int left = 0;                  // the left margin (and the right one)
  int top = 0;                   // top of the band: the first shown row's top
  int bottom = 0;                // bottom of the band: the bottom hint's top
  int step = 0;                  // from one row's top to the next: at least a font line
  int visible_rows = 1;          // rows that fit whole in the band

  // The largest scroll offset: the one that shows the last row at the band's foot (0 when
  // every row fits).
  long long max_scroll() const;
  // The rows shown at `scroll_offset`, clamped to 0..max_scroll(), with their top-left
  // corners; an empty row keeps its place and its text stays empty.
  std::vector<PlacedLine> shown(long long scroll_offset) const;
};

// The guide text laid out for `font` on a logical screen of the given size: its lines at
// its line breaks, each line wider than the room between the margins wrapped at spaces,
// the wrapped part indented by the width of "- " so that it stands under the first row's
// words, not under its dash.
LicenseLayout license_layout(std::string_view text, const Font& font, int screen_width,
                             int screen_height);

class UIRenderer {
 public:
  // Opens the large, medium and small fonts, in this order, through the font chain.
  // Throws std::runtime_error when no font can be opened at all.
  UIRenderer(const Screen& screen, const TextSource& language_manager,
             const ChoiceSettings& settings);
  virtual ~UIRenderer() = default;
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;

  // The six drawing operations; the browser build replaces them with captures.
  virtual void draw_menu();
  virtual void draw_top_bar(const std::vector<std::string>& left_lines,
                            const std::optional<std::string>& center_line,
                            const std::optional<std::vector<std::string>>& right_lines);
  virtual void draw_feedback(std::string_view text, Color color);
  virtual void draw_level_complete(const std::vector<std::string>& summary_lines,
                                   bool is_last_level);
  virtual void draw_game_complete(const std::vector<std::string>& summary_lines);
  virtual void draw_license(long long scroll_offset = 0);
  // The progress screen for `view` (the desktop's; the browser's page has its own).
  virtual void draw_progress(const ProgressView& view);

  // The start screen's button that opens the progress screen.
  Rect record_button() const;

  // The guide of draw_license laid out in the small font on this screen.
  LicenseLayout license_layout() const;

  const Screen& screen;
  const TextSource& lang;
  const ChoiceSettings& settings;
  std::unique_ptr<Font> font_large;
  std::unique_ptr<Font> font_medium;
  std::unique_ptr<Font> font_small;

 protected:
  // Takes three fonts already open (large, medium, small) instead of opening them, for a
  // renderer that stands in for another and keeps its fonts.
  UIRenderer(const Screen& screen, const TextSource& language_manager,
             const ChoiceSettings& settings, std::unique_ptr<Font> large,
             std::unique_ptr<Font> medium, std::unique_ptr<Font> small);

  // Drawing primitives every screen goes through; a seam for tests that record placements.
  virtual void put_text(std::string_view text, const Font& font, Color color, TextAnchor anchor,
                        Point point);
  virtual void put_panel(Rect rect, Color fill, Color border, int border_width, int radius);
  virtual void put_veil(std::uint8_t alpha);

 private:
  Color color(std::string_view key) const;
  void draw_score_screen(std::uint8_t veil_alpha, std::string_view title_key, int title_dy,
                         const std::vector<std::string>& summary_lines, int lines_dy,
                         std::string_view hint_key, int hint_dy);
};

// The guide's first row top, its left and right margin, and the bottom hint's centre
// above the screen's bottom edge.
inline constexpr int LICENSE_FIRST_LINE_Y = 110;
inline constexpr int LICENSE_MARGIN_X = 42;
inline constexpr int LICENSE_HINT_RISE = 26;

// The guide text split at its line breaks; a break at the very end opens no empty line.
std::vector<std::string> split_license_lines(std::string_view text);

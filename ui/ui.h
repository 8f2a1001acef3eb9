// The screen renderer: start screen, status bar, feedback message, level and total score
// screens and the scrollable guide. It knows nothing of questions or scores: callers hand
// it the lines to show, and it looks fixed texts up through the game's TextSource.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/screen.h"
#include "shared/choice_content.h"

// Where a text's rendered image is placed relative to its point.
enum class TextAnchor { center, top_left, top_right };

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

// The guide's line step in pixels, and the band in which a line is drawn (inclusive).
inline constexpr int LICENSE_LINE_STEP = 24;
inline constexpr int LICENSE_FIRST_LINE_Y = 110;
inline constexpr int LICENSE_TOP_BOUND = 80;
inline constexpr int LICENSE_BOTTOM_MARGIN = 60;

// The guide text split at its line breaks; a break at the very end opens no empty line.
std::vector<std::string> split_license_lines(std::string_view text);

// Panels, buttons and wrapped text drawn with the software raster and the Font's
// antialiased rendering. Layout (which lines, where) is computed first and drawing only
// renders and blits what the layout says.
#include "shared/senior_helpers.h"

#include <algorithm>
#include <cassert>

#include "shared/raster.h"

namespace {

constexpr int BUTTON_RADIUS = 18;
constexpr int BUTTON_BORDER_WIDTH = 3;
// Horizontal room the button's label leaves free, both sides together.
constexpr int BUTTON_SIDE_MARGIN = 28;
// Vertical room the button keeps free when it counts how many wrapped lines fit.
constexpr int BUTTON_VERTICAL_MARGIN = 12;

// ASCII whitespace other than the line break, which separates paragraphs. Every byte of
// a multi-byte UTF-8 character is 0x80 or above, so cutting here never splits one.
bool is_word_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Appends the lines of one paragraph (a text without "\n") to `lines`.
void wrap_paragraph(std::string_view paragraph, const Font& font, int max_width,
                    std::vector<std::string>& lines) {
  std::string current;
  bool has_word = false;
  std::size_t pos = 0;
  while (pos < paragraph.size()) {
    while (pos < paragraph.size() && is_word_space(paragraph[pos])) ++pos;
    if (pos == paragraph.size()) break;
    const std::size_t end = std::find_if(paragraph.begin() + static_cast<std::ptrdiff_t>(pos),
                                         paragraph.end(), is_word_space) -
                            paragraph.begin();
    const std::string_view word = paragraph.substr(pos, end - pos);
    pos = end;
    if (!has_word) {
      // A line's first word is taken without measuring it.
      current.assign(word);
      has_word = true;
      continue;
    }
    std::string candidate = current;
    candidate += ' ';
    candidate += word;
    if (font.size(candidate).width <= max_width) {
      current = std::move(candidate);
    } else {
      lines.push_back(std::move(current));
      current.assign(word);
    }
  }
  lines.push_back(has_word ? std::move(current) : std::string());
}

// Renders the non-empty lines of a layout in `color` and blits them where they belong.
void draw_lines(SDL_Surface* screen, const std::vector<PlacedLine>& lines, const Font& font,
                Color color) {
  for (const PlacedLine& line : lines) {
    if (line.text.empty()) continue;
    blit_image(screen, font.render_cached(line.text, color), line.top_left);
  }
}

}  // namespace

void draw_panel(SDL_Surface* screen, Rect rect, Color fill_color, Color border_color, int radius,
                int border_width) {
  fill_rounded_rect(screen, rect, fill_color, radius);
  stroke_rounded_rect(screen, rect, border_color, border_width, radius);
}

std::vector<std::string> wrap_text(std::string_view text, const Font& font, int max_width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    wrap_paragraph(text.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                   : end - start),
                   font, max_width, lines);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

std::vector<PlacedLine> button_line_layout(Rect rect, std::string_view label, const Font& font) {
  if (label.empty()) return {};
  const int inner_width = rect.width - BUTTON_SIDE_MARGIN;
  const int cx = rect.centerx();
  const int cy = rect.centery();
  const TextSize whole = font.size(label);
  if (whole.width <= inner_width) {
    return {{std::string(label),
             {cx - floor_div(whole.width, 2), cy - floor_div(whole.height, 2)}}};
  }
  std::vector<std::string> lines = wrap_text(label, font, inner_width);
  const int line_size = font.line_size();
  assert(line_size > 0 && "a font's line size must be positive");
  const int fit = std::max(1, floor_div(rect.height - BUTTON_VERTICAL_MARGIN, std::max(1, line_size)));
  lines.resize(std::min(lines.size(), static_cast<std::size_t>(fit)));
  const int block_height = static_cast<int>(lines.size()) * line_size;
  int y = cy - floor_div(block_height, 2);
  std::vector<PlacedLine> placed;
  placed.reserve(lines.size());
  for (std::string& line : lines) {
    const TextSize size = font.size(line);
    const int line_cy = y + floor_div(line_size, 2);
    placed.push_back({std::move(line),
                      {cx - floor_div(size.width, 2), line_cy - floor_div(size.height, 2)}});
    y += line_size;
  }
  return placed;
}

void draw_button(SDL_Surface* screen, Rect rect, std::string_view label, const Font& font,
                 Color fill_color, Color border_color, Color text_color) {
  draw_panel(screen, rect, fill_color, border_color, BUTTON_RADIUS, BUTTON_BORDER_WIDTH);
  draw_lines(screen, button_line_layout(rect, label, font), font, text_color);
}

std::vector<PlacedLine> wrapped_text_layout(std::string_view text, const Font& font, Rect rect,
                                            int line_gap, std::string_view align) {
  std::vector<std::string> lines = wrap_text(text, font, rect.width);
  const int step = font.line_size() + line_gap;
  const int block_height = static_cast<int>(lines.size()) * step - line_gap;
  int y = rect.y + std::max(0, floor_div(rect.height - block_height, 2));
  const bool left = align == "left";
  std::vector<PlacedLine> placed;
  placed.reserve(lines.size());
  for (std::string& line : lines) {
    const int x = left ? rect.x : rect.centerx() - floor_div(font.size(line).width, 2);
    placed.push_back({std::move(line), {x, y}});
    y += step;
  }
  return placed;
}

void draw_wrapped_text(SDL_Surface* screen, std::string_view text, const Font& font, Color color,
                       Rect rect, int line_gap, std::string_view align) {
  draw_lines(screen, wrapped_text_layout(text, font, rect, line_gap, align), font, color);
}

// The drawing helpers the family of four-choice games shares: a rounded panel, an answer
// button with its label fitted to it, a greedy word wrapper and a block of wrapped lines
// placed in a rectangle. Stateless; every halving rounds down. The line placement of the
// button and the block is also offered as plain layouts, so it can be checked and reused.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/geometry.h"

// A rounded panel: `rect` filled with `fill_color`, then its outline `border_width` thick
// in `border_color`, lying inside the rectangle, both with corner radius `radius`.
void draw_panel(SDL_Surface* screen, Rect rect, Color fill_color, Color border_color,
                int radius = 20, int border_width = 2);

// A panel (radius 18, border 3) with `label` centred on it; a label wider than the
// rectangle's width minus 28 is wrapped and keeps as many lines as the height allows
// (at least one). An empty label draws only the panel.
void draw_button(SDL_Surface* screen, Rect rect, std::string_view label, const Font& font,
                 Color fill_color, Color border_color, Color text_color);

// Greedy wrapping: paragraphs at "\n", words at runs of ASCII whitespace joined by one
// space, a word added to a line while the line stays at most `max_width` wide. A word
// wider than `max_width` stands alone, unbroken. Never empty: an empty paragraph gives
// one empty line.
std::vector<std::string> wrap_text(std::string_view text, const Font& font, int max_width);

// `text` wrapped to the width of `rect` and drawn line under line (line size plus
// `line_gap` apart), centred vertically when the block fits and from the top when it does
// not. `align` "left" puts lines at rect.x; any other value centres them. Nothing is
// clipped to `rect`.
void draw_wrapped_text(SDL_Surface* screen, std::string_view text, const Font& font, Color color,
                       Rect rect, int line_gap = 8, std::string_view align = "center");

// One line of text and where its top-left corner goes.
struct PlacedLine {
  std::string text;
  Point top_left;
  friend bool operator==(const PlacedLine&, const PlacedLine&) = default;
};

// The lines `draw_button` draws for `label` on `rect`, in order; empty for an empty label.
std::vector<PlacedLine> button_line_layout(Rect rect, std::string_view label, const Font& font);

// The lines `draw_wrapped_text` draws, in order, empty lines included (they draw nothing).
std::vector<PlacedLine> wrapped_text_layout(std::string_view text, const Font& font, Rect rect,
                                            int line_gap = 8, std::string_view align = "center");

// Drawing of the start, status, feedback, score and guide screens on the logical screen.
#include "ui/ui.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/platform_utils.h"
#include "shared/raster.h"
#include "shared/senior_helpers.h"

namespace {

std::unique_ptr<Font> open_font(int size) { return load_ui_font(size); }

// The cast matters because `std::isspace` is undefined for negative values, which the bytes of
// UTF-8 text become where `char` is signed.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The words of `text` at runs of whitespace, as wrap_text cuts them.
std::vector<std::string_view> words_of(std::string_view text) {
  // The words are views into `text`, not copies, so they may be used only while the text behind
  // them lives.
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && is_blank(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !is_blank(text[at])) ++at;
    // Whitespace at the end of `text` leaves `at` equal to `start`; the test keeps that from
    // adding an empty word.
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

// The rows of one line of the guide: the first as wide as the room allows, the rest
// narrower by `indent`, since they stand that far in.
void append_rows(std::vector<LicenseRow>& rows, std::string_view line, const Font& font,
                 int room, int indent) {
  // A line without words still gives one empty row, so a blank line keeps its height on the screen
  // and counts when scrolling.
  const std::vector<std::string_view> words = words_of(line);
  if (words.empty()) {
    rows.push_back({"", 0});
    return;
  }
  // The whole line is wrapped at full width just to learn its first row. The other rows of that
  // result are dropped, since the remaining words must be wrapped again in less room. `front()`
  // needs at least one row, which is why blank lines have returned above.
  const std::string first = wrap_text(line, font, room).front();
  rows.push_back({first, 0});
  // The first row holds the line's first words joined by single spaces.
  const std::size_t taken = words_of(first).size();
  if (taken >= words.size()) return;
  std::string rest;
  for (std::size_t i = taken; i < words.size(); ++i) {
    if (!rest.empty()) rest += ' ';
    rest += words[i];
  }
  // The width passed here stays at least 1, because license_layout keeps `room` at 1 or more and
  // `indent` at no more than half of it.
  for (std::string& row : wrap_text(rest, font, room - indent)) rows.push_back({std::move(row), indent});
}

}  // namespace

// The largest offset that still fills the view: 40 rows with 15 visible give 25. The size is made
// signed before subtracting, so a text shorter than the view gives a negative number, raised to 0,
// and not a huge unsigned one.
long long LicenseLayout::max_scroll() const {
  return std::max(0LL, static_cast<long long>(rows.size()) - visible_rows);
}

// Any offset is accepted and pulled into range. With 40 rows and 15 visible, an offset of 100
// shows rows 25 to 39. Heights count from `first`, so the first row shown stands at `top` whatever
// the offset.
std::vector<PlacedLine> LicenseLayout::shown(long long scroll_offset) const {
  const long long first = std::clamp(scroll_offset, 0LL, max_scroll());
  const long long end = std::min(static_cast<long long>(rows.size()), first + visible_rows);
  std::vector<PlacedLine> placed;
  for (long long i = first; i < end; ++i) {
    const LicenseRow& row = rows[static_cast<std::size_t>(i)];
    placed.push_back({row.text, {left + row.indent, top + static_cast<int>(i - first) * step}});
  }
  return placed;
}

LicenseLayout license_layout(std::string_view text, const Font& font, int screen_width,
                             int screen_height) {
  LicenseLayout layout;
  layout.left = LICENSE_MARGIN_X;
  layout.top = LICENSE_FIRST_LINE_Y;
  const int font_height = font.size("").height;
  // A row's box is a whole font line tall, so the boxes of two rows never overlap.
  layout.step = std::max({1, font.line_size(), font_height});
  // The bottom hint is centred LICENSE_HINT_RISE above the bottom edge in the same font.
  layout.bottom = screen_height - LICENSE_HINT_RISE - floor_div(font_height, 2);
  // Only whole rows count: 600 pixels with a step of 28 hold 21. At least one row is kept even
  // when the screen is too short for any.
  layout.visible_rows = std::max(1, (layout.bottom - layout.top) / layout.step);
  const int room = std::max(1, screen_width - 2 * LICENSE_MARGIN_X);
  // Later rows start as far in as a leading "- " is wide, so a list item's text lines up under
  // itself. The cap at half the room leaves them space on a narrow screen.
  const int indent = std::min(font.size("- ").width, room / 2);
  for (const std::string& line : split_license_lines(text)) {
    append_rows(layout.rows, line, font, room, indent);
  }
  return layout;
}

// Blank lines between others are kept, but a newline at the very end adds none: "a\n\nb\n" gives
// "a", "" and "b". An empty text gives no lines.
std::vector<std::string> split_license_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

UIRenderer::UIRenderer(const Screen& screen_ref, const TextSource& language_manager,
                       const ChoiceSettings& game_settings)
    : screen(screen_ref),
      lang(language_manager),
      settings(game_settings),
      font_large(open_font(game_settings.FONT_SIZE_LARGE)),
      font_medium(open_font(game_settings.FONT_SIZE_MEDIUM)),
      font_small(open_font(game_settings.FONT_SIZE_SMALL)) {}

// Takes ownership of fonts opened elsewhere. The drawing methods dereference all three without a
// test, so none may be null.
UIRenderer::UIRenderer(const Screen& screen_ref, const TextSource& language_manager,
                       const ChoiceSettings& game_settings, std::unique_ptr<Font> large,
                       std::unique_ptr<Font> medium, std::unique_ptr<Font> small)
    : screen(screen_ref),
      lang(language_manager),
      settings(game_settings),
      font_large(std::move(large)),
      font_medium(std::move(medium)),
      font_small(std::move(small)) {}

Color UIRenderer::color(std::string_view key) const { return settings.COLORS.get(key); }

// `point` is where the anchor of the rendered image goes: a 200 x 40 image centred at (640, 120)
// has its corner at (540, 100). Without an image nothing is drawn. The image comes from the font's
// cache and is not freed here.
void UIRenderer::put_text(std::string_view text, const Font& font, Color text_color,
                          TextAnchor anchor, Point point) {
  SDL_Surface* image = font.render_cached(text, text_color);
  if (!image) return;
  Rect placed;
  switch (anchor) {
    case TextAnchor::center: placed = Rect::centered_at(image->w, image->h, point); break;
    case TextAnchor::top_left: placed = Rect::topleft_at(image->w, image->h, point); break;
    case TextAnchor::top_right: placed = Rect::topright_at(image->w, image->h, point); break;
  }
  blit_image(screen.surface(), image, {placed.x, placed.y});
}

// draw_panel takes the radius before the border width, the reverse of the order here.
void UIRenderer::put_panel(Rect rect, Color fill, Color border, int border_width, int radius) {
  draw_panel(screen.surface(), rect, fill, border, radius, border_width);
}

// Whitens what is already on the surface, so anything meant to stay clear must be drawn after it.
void UIRenderer::put_veil(std::uint8_t alpha) {
  blend_rect(screen.surface(), {0, 0, settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT},
             {255, 255, 255}, alpha);
}

void UIRenderer::draw_menu() {
  const int cx = settings.SCREEN_WIDTH / 2;
  const int h = settings.SCREEN_HEIGHT;
  put_text(lang.get_title(), *font_large, color("BLACK"), TextAnchor::center, {cx, 120});
  // record_button_rect repeats this 190 and the `h - 170` below to find the middle between the two
  // lines; change them together.
  put_text(lang.get_subtitle(), *font_medium, color("DARK_GRAY"), TextAnchor::center, {cx, 190});
  put_text(lang.get_text("press_space"), *font_medium, color("BLACK"), TextAnchor::center,
           {cx, h - 170});
  put_text(lang.get_text("controls"), *font_small, color("DARK_GRAY"), TextAnchor::center,
           {cx, h - 120});
  put_text(lang.get_text("press_i"), *font_small, color("DARK_GRAY"), TextAnchor::center,
           {cx, h - 85});
  // One more hint a line step lower: the key that shows the game on the whole screen.
  put_text(lang.get_text("press_f11"), *font_small, color("DARK_GRAY"), TextAnchor::center,
           {cx, h - 50});
  // The hint for the progress screen's key stands right under its button. A press on the
  // button opens the progress screen; a press anywhere else starts a game.
  const Rect button = record_button();
  // Half a line is added because the text is placed by its centre: its line then begins 12 pixels
  // under the button.
  put_text(lang.get_text("press_r"), *font_small, color("DARK_GRAY"), TextAnchor::center,
           {cx, button.bottom() + 12 + font_small->line_size() / 2});
  // The panel goes first, as its fill would cover the label.
  put_panel(button, color("WHITE"), color("HEADER"), 4, 18);
  put_text(lang.get_text("record_button"), *font_medium, color("BLACK"), TextAnchor::center,
           button.center());
}

// The button's one source of position. It depends on the medium font, whose line size plus 36 is
// the button's height.
Rect UIRenderer::record_button() const {
  return record_button_rect(settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT, *font_medium);
}

void UIRenderer::draw_progress(const ProgressView& view) {
  const ProgressLayout layout = layout_progress_screen(
      view, *font_large, *font_medium, *font_small, settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT);
  draw_progress_screen(screen.surface(), layout, settings.COLORS);
}

// The panel spans y 16 to 112 and side lines start at 30, 60 and 90, so each side has room for
// three; a fourth would start at 120, below the panel.
void UIRenderer::draw_top_bar(const std::vector<std::string>& left_lines,
                              const std::optional<std::string>& center_line,
                              const std::optional<std::vector<std::string>>& right_lines) {
  const int w = settings.SCREEN_WIDTH;
  put_panel({20, 16, w - 40, 96}, color("WHITE"), color("PANEL_BORDER"), 2, 18);
  int y = 30;
  for (const std::string& line : left_lines) {
    put_text(line, *font_small, color("BLACK"), TextAnchor::top_left, {40, y});
    y += 30;
  }
  if (center_line && !center_line->empty()) {
    put_text(*center_line, *font_medium, color("HEADER"), TextAnchor::center, {w / 2, 54});
  }
  if (right_lines) {
    // Back to the first line's height, so that the right column stands level with the left.
    y = 30;
    for (const std::string& line : *right_lines) {
      put_text(line, *font_small, color("BLACK"), TextAnchor::top_right, {w - 40, y});
      y += 30;
    }
  }
}

// The text is measured first because the panel is sized around it and must be drawn beneath it. It
// stays on one line, however long.
void UIRenderer::draw_feedback(std::string_view text, Color text_color) {
  const TextSize size = font_medium->size(text);
  const Rect text_rect = Rect::centered_at(
      size.width, size.height, {settings.SCREEN_WIDTH / 2, settings.SCREEN_HEIGHT - 52});
  put_panel(text_rect.inflate(36, 20), color("WHITE"), text_color, 3, 14);
  put_text(text, *font_medium, text_color, TextAnchor::top_left, {text_rect.x, text_rect.y});
}

// The `dy` values are offsets from mid-screen, negative ones above it. Summary lines step down by
// 42 and the hint does not move for them: from -20 they stand at -20, 22 and 64, and a fourth at
// 106 would meet a hint at 110.
void UIRenderer::draw_score_screen(std::uint8_t veil_alpha, std::string_view title_key,
                                   int title_dy, const std::vector<std::string>& summary_lines,
                                   int lines_dy, std::string_view hint_key, int hint_dy) {
  const int cx = settings.SCREEN_WIDTH / 2;
  const int mid = settings.SCREEN_HEIGHT / 2;
  put_veil(veil_alpha);
  put_text(lang.get_text(title_key), *font_large, color("SUCCESS"), TextAnchor::center,
           {cx, mid + title_dy});
  int y = mid + lines_dy;
  for (const std::string& line : summary_lines) {
    put_text(line, *font_medium, color("BLACK"), TextAnchor::center, {cx, y});
    y += 42;
  }
  put_text(lang.get_text(hint_key), *font_small, color("DARK_GRAY"), TextAnchor::center,
           {cx, mid + hint_dy});
}

void UIRenderer::draw_level_complete(const std::vector<std::string>& summary_lines,
                                     bool is_last_level) {
  draw_score_screen(215, "complete", -80, summary_lines, -20,
                    is_last_level ? "press_space" : "next_level", 110);
}

void UIRenderer::draw_game_complete(const std::vector<std::string>& summary_lines) {
  draw_score_screen(225, "all_complete", -70, summary_lines, -10, "menu", 115);
}

LicenseLayout UIRenderer::license_layout() const {
  // The leading `::` picks the free function; without it the name would find this member, which
  // takes no arguments.
  return ::license_layout(lang.get_license_text(), *font_small, settings.SCREEN_WIDTH,
                          settings.SCREEN_HEIGHT);
}

void UIRenderer::draw_license(long long scroll_offset) {
  const int cx = settings.SCREEN_WIDTH / 2;
  put_text(lang.get_text("license_title"), *font_large, color("BLACK"), TextAnchor::center,
           {cx, 54});
  // The layout is a temporary that, before C++23, is gone once the loop starts, so the placed
  // lines must carry their own text. `shown` brings `scroll_offset` into range.
  for (const PlacedLine& row : license_layout().shown(scroll_offset)) {
    put_text(row.text.empty() ? std::string_view(" ") : std::string_view(row.text), *font_small,
             color("BLACK"), TextAnchor::top_left, row.top_left);
  }
  // license_layout ends the rows above this same height, using the small font too; moving the hint
  // by other means would let the two overlap.
  put_text(lang.get_text("press_esc"), *font_small, color("DARK_GRAY"), TextAnchor::center,
           {cx, settings.SCREEN_HEIGHT - LICENSE_HINT_RISE});
}

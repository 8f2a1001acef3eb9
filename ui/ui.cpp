// Drawing of the start, status, feedback, score and guide screens on the logical screen.
#include "ui/ui.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/platform_utils.h"
#include "shared/raster.h"
#include "shared/senior_helpers.h"

namespace {

std::unique_ptr<Font> open_font(int size) { return load_ui_font(size); }

}  // namespace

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

void UIRenderer::put_panel(Rect rect, Color fill, Color border, int border_width, int radius) {
  draw_panel(screen.surface(), rect, fill, border, radius, border_width);
}

void UIRenderer::put_veil(std::uint8_t alpha) {
  blend_rect(screen.surface(), {0, 0, settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT},
             {255, 255, 255}, alpha);
}

void UIRenderer::draw_menu() {
  const int cx = settings.SCREEN_WIDTH / 2;
  const int h = settings.SCREEN_HEIGHT;
  put_text(lang.get_title(), *font_large, color("BLACK"), TextAnchor::center, {cx, 120});
  put_text(lang.get_subtitle(), *font_medium, color("DARK_GRAY"), TextAnchor::center, {cx, 190});
  put_text(lang.get_text("press_space"), *font_medium, color("BLACK"), TextAnchor::center,
           {cx, h - 170});
  put_text(lang.get_text("controls"), *font_small, color("DARK_GRAY"), TextAnchor::center,
           {cx, h - 120});
  put_text(lang.get_text("press_i"), *font_small, color("DARK_GRAY"), TextAnchor::center,
           {cx, h - 85});
}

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
    y = 30;
    for (const std::string& line : *right_lines) {
      put_text(line, *font_small, color("BLACK"), TextAnchor::top_right, {w - 40, y});
      y += 30;
    }
  }
}

void UIRenderer::draw_feedback(std::string_view text, Color text_color) {
  const TextSize size = font_medium->size(text);
  const Rect text_rect = Rect::centered_at(
      size.width, size.height, {settings.SCREEN_WIDTH / 2, settings.SCREEN_HEIGHT - 52});
  put_panel(text_rect.inflate(36, 20), color("WHITE"), text_color, 3, 14);
  put_text(text, *font_medium, text_color, TextAnchor::top_left, {text_rect.x, text_rect.y});
}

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

void UIRenderer::draw_license(long long scroll_offset) {
  const int cx = settings.SCREEN_WIDTH / 2;
  const long long bottom = settings.SCREEN_HEIGHT - LICENSE_BOTTOM_MARGIN;
  put_text(lang.get_text("license_title"), *font_large, color("BLACK"), TextAnchor::center,
           {cx, 54});
  // Worked in 64 bits and clamped so that no scroll offset can overflow the arithmetic.
  const long long offset = std::clamp(scroll_offset, -(LLONG_MAX / 48), LLONG_MAX / 48);
  long long y = LICENSE_FIRST_LINE_Y - offset * LICENSE_LINE_STEP;
  for (const std::string& line : split_license_lines(lang.get_license_text())) {
    if (y >= LICENSE_TOP_BOUND && y <= bottom) {
      put_text(line.empty() ? std::string_view(" ") : std::string_view(line), *font_small,
               color("BLACK"), TextAnchor::top_left, {42, static_cast<int>(y)});
    }
    y += LICENSE_LINE_STEP;
  }
  put_text(lang.get_text("press_esc"), *font_small, color("DARK_GRAY"), TextAnchor::center,
           {cx, settings.SCREEN_HEIGHT - 26});
}

// The question screen of the engine: the board with the story and the answers laid out for
// the option count, the story's text fitted to its board, the focus ring, and in the
// browser build the texts handed to the page as content blocks.
#include "engine/choice_engine.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <string>

#include "platform/platform_utils.h"
#include "shared/keyboard_nav.h"
#include "shared/raster.h"
#include "shared/senior_helpers.h"

namespace {

// Focus ring colour for a palette without an ACCENT entry.
constexpr Color FALLBACK_ACCENT{59, 130, 246};
// The dark edge just outside the focus ring, in pixels.
constexpr int FOCUS_EDGE_WIDTH = 2;

using namespace question_layout;

}  // namespace

// Sets out the question's rectangles, then paints board, answers and focus ring from the current
// trial. _layout fills board_rect, prompt_rect and option_rects, and _draw_gameplay only reads
// them, so a new question or option count needs a new layout before it is drawn. Story and answer
// texts take one of two routes: the native build draws them on the surface at once, while the
// browser build collects them in _web_content_blocks, which must be emptied before a redraw.
void ChoiceGame::_layout(int option_count) {
  const int board_width = std::min(1120, settings.SCREEN_WIDTH - 80);
  const int board_x = floor_div(settings.SCREEN_WIDTH - board_width, 2);
  const int columns = class_settings.OPTION_COLUMNS;
  // Rounds up, so a partly filled last row gets its space: 5 answers in 2 columns give 3 rows.
  // Zero answers still count as one row, since rows is a divisor below.
  const int rows = std::max(1, floor_div(option_count + columns - 1, columns));

  int prompt_lines = 1;
  if (const Trial* trial = level_manager->current_trial) {
    prompt_lines += static_cast<int>(std::count(trial->prompt.begin(), trial->prompt.end(), '\n'));
  }
  // Lines are counted by newlines in the story, not by wrapping. From five lines on, the board may
  // grow taller and the buttons are capped lower.
  const bool tall = prompt_lines > 4;
  const int max_button = tall ? 96 : 126;
  const int max_board = tall ? 460 : 380;

  const int space = settings.SCREEN_HEIGHT - TOP_MARGIN - BOARD_GAP - BOTTOM_MARGIN;
  // The buttons are sized first, from what is left once the board has its minimum height; the
  // board then takes what they leave, up to its cap. If two rows share 300 pixels, each gets 150,
  // cut to 126, or to 96 under a tall story.
  int button_height = (space - MIN_BOARD_HEIGHT - GAP * (rows - 1)) / rows;  // truncated
  button_height = std::max(MIN_BUTTON_HEIGHT, std::min(max_button, button_height));
  const int buttons_height = rows * button_height + GAP * (rows - 1);
  const int board_height = std::max(MIN_BOARD_HEIGHT, std::min(max_board, space - buttons_height));

  board_rect = {board_x, TOP_MARGIN, board_width, board_height};
  prompt_rect = board_rect.inflate(-56, -40);
  const int button_width = (board_width - GAP * (columns - 1)) / columns;  // truncated
  const int top = board_rect.bottom() + BOARD_GAP;
  option_rects.clear();
  for (int index = 0; index < option_count; ++index) {
    // Answers fill row by row: with 2 columns, index 3 lands in row 1, column 1. A rectangle's
    // index is its answer's index, which the drawing relies on.
    const int row = index / columns;
    const int column = index % columns;
    option_rects.push_back({board_x + column * (button_width + GAP),
                            top + row * (button_height + GAP), button_width, button_height});
  }
}

const Font& ChoiceGame::_sized_font(int size) {
  // Each size is loaded once. The map holds the fonts by pointer, so a returned reference stays
  // valid while further sizes are added.
  auto found = _font_cache.find(size);
  if (found == _font_cache.end()) found = _font_cache.emplace(size, load_ui_font(size)).first;
  return *found->second;
}

int ChoiceGame::_fitted_text_size(Rect rect, const std::string& text) {
  const auto key = std::make_tuple(text, rect.width, rect.height);
  if (auto found = fitted_sizes_.find(key); found != fitted_sizes_.end()) return found->second;
  // A level's stories are few; the memo starts over rather than growing without bound.
  if (fitted_sizes_.size() >= 64) fitted_sizes_.clear();
  const int floor_size = std::max(20, settings.FONT_SIZE_SMALL * 9 / 10);
  int size = settings.FONT_SIZE_MEDIUM;
  // Steps down by 2 from the medium size until the wrapped lines fit. The 8 pixels count between
  // lines but not after the last, so 3 lines of 40 need 3 * 48 - 8 = 136. Once the floor is
  // reached, the size is used even if the text is still too tall.
  while (size > floor_size) {
    const Font& font = _sized_font(size);
    const int lines = static_cast<int>(wrap_text(text, font, rect.width).size());
    if (lines * (font.line_size() + 8) - 8 <= rect.height) break;
    size -= 2;
  }
  fitted_sizes_.emplace(key, size);
  return size;
}

void ChoiceGame::_draw_fitted_text(Rect rect, const std::string& text) {
  const int size = _fitted_text_size(rect, text);
  _draw_center_text(rect, text, _sized_font(size), size);
}

// The native build uses `font` and ignores `font_size` and `weight`; the browser build does the
// reverse. Callers must pass a font of the size given in `font_size`, or the two builds show
// different sizes.
void ChoiceGame::_draw_center_text(Rect rect, const std::string& text, const Font& font,
                                   int font_size, int weight) {
  if (!web_build) {
    draw_wrapped_text(screen->surface(), text, font, palette("BLACK"), rect);
    return;
  }
  _add_web_content_block(rect, text,
                         {{"fontSize", static_cast<long long>(font_size)},
                          {"fontWeight", static_cast<long long>(weight)},
                          {"color", style_color(palette("BLACK"))},
                          {"paddingX", 16LL},
                          {"paddingY", 10LL},
                          {"lineHeight", 1.25}});
}

// Turns colour components into text, for example {59, 130, 246} into #3b82f6; any other value, or
// a list shorter than three, comes back unchanged. Clamping keeps each part at two digits, so
// seven characters and the terminator exactly fill the buffer.
StyleValue ChoiceGame::_css_color(const StyleValue& value) {
  const auto* components = std::get_if<std::vector<int>>(&value);
  if (components == nullptr || components->size() < 3) return value;
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", std::clamp((*components)[0], 0, 255),
                std::clamp((*components)[1], 0, 255), std::clamp((*components)[2], 0, 255));
  return std::string(text);
}

void ChoiceGame::_reset_web_content_blocks() { _web_content_blocks.clear(); }

void ChoiceGame::_add_web_content_block(Rect rect, const std::string& text,
                                        std::vector<StyleEntry> style) {
  if (!web_build || text.empty()) return;
  // Producers may pass plain colour components under these three keys; a new colour key must join
  // this test, or its value goes out as a number list.
  for (StyleEntry& entry : style) {
    if (entry.first == "color" || entry.first == "bgColor" || entry.first == "borderColor") {
      entry.second = _css_color(entry.second);
    }
  }
  _web_content_blocks.push_back({rect.x, rect.y, rect.width, rect.height, text, std::move(style)});
}

std::vector<ContentBlock> ChoiceGame::_build_web_content_blocks() const {
  return _web_content_blocks;
}

void ChoiceGame::_draw_gameplay() {
  if (level_study_active()) {
    _draw_study_screen();
    return;
  }
  const Trial* trial = level_manager->get_current_trial();
  const LevelInfo info = level_manager->get_level_info();
  const TextSource& text = *language_manager;
  ui_renderer->draw_top_bar(
      {text.get_text("level") + " " + std::to_string(info.level),
       text.get_text("question") + " " + std::to_string(info.question) + " / " +
           std::to_string(info.total_questions)},
      text.get_text(study_phase ? "study_now" : "pick_answer"),
      std::vector<std::string>{text.get_text("score") + " " + std::to_string(info.score)});

  SDL_Surface* surface = screen->surface();
  draw_panel(surface, board_rect, palette("WHITE"), palette("PANEL_BORDER"), 24);
  if (trial == nullptr) return;

  if (!trial->images.empty()) {
    _draw_image_row(board_rect, trial->images);
  } else if (!trial->image.empty()) {
    SDL_Surface* icon = load_icon(trial->image, std::min(300, board_rect.height - 24));
    if (icon != nullptr) {
      const Rect icon_rect = Rect::centered_at(icon->w, icon->h, board_rect.center());
      blit_image(surface, icon, {icon_rect.x, icon_rect.y});
      _decorate_board(*trial, icon_rect);
    } else if (!web_build) {
      draw_wrapped_text(surface, trial->prompt, *ui_renderer->font_medium, palette("BLACK"),
                        prompt_rect);
    }
  } else {
    _draw_fitted_text(prompt_rect, trial->prompt);
  }

  // The answers stay hidden while the study text is up. Returning here also leaves answers_drawn_
  // unset by this frame, so it does not count as showing them.
  if (study_phase) {
    _draw_study_panel(*trial);
    return;
  }

  for (std::size_t index = 0; index < option_rects.size(); ++index) {
    const Rect rect = option_rects[index];
    if (!trial->option_images.empty()) {
      answers_drawn_ = true;
      draw_panel(surface, rect, palette("WHITE"), palette("PANEL_BORDER"), 18, 3);
      if (index < trial->option_images.size()) {
        SDL_Surface* icon =
            load_icon(trial->option_images[index], std::min(rect.width, rect.height) - 16);
        if (icon != nullptr) {
          const Rect icon_rect = Rect::centered_at(icon->w, icon->h, rect.center());
          blit_image(surface, icon, {icon_rect.x, icon_rect.y});
        }
      }
      continue;
    }
    answers_drawn_ = true;
    // The conditional makes a temporary string, and the const reference keeps it alive for this
    // pass, so the view handed to draw_button stays valid. A rectangle beyond the options gets an
    // empty label.
    const std::string& label = index < trial->options.size() ? trial->options[index] : std::string();
    draw_button(surface, rect, web_build ? std::string_view() : std::string_view(label),
                *ui_renderer->font_medium, palette("WHITE"), palette("PANEL_BORDER"),
                palette("BLACK"));
    _add_web_content_block(rect, label,
                           {{"fontSize", static_cast<long long>(settings.FONT_SIZE_MEDIUM)},
                            {"fontWeight", 800LL},
                            {"color", style_color(palette("BLACK"))},
                            {"paddingX", 14LL},
                            {"paddingY", 8LL},
                            {"lineHeight", 1.15}});
  }

  // Drawn after the loop, so that no neighbouring button paints over the ring. An index outside
  // the current answers draws no ring.
  if (!option_rects.empty() && keyboard_focus_index >= 0 &&
      keyboard_focus_index < static_cast<int>(option_rects.size())) {
    // The light ring gets a dark edge, so that it stands out on the white answers and the
    // near-white ground alike.
    const Color* accent = settings.COLORS.find("ACCENT");
    draw_rect_focus(surface, option_rects[keyboard_focus_index], accent ? *accent : FALLBACK_ACCENT,
                    palette("BLACK"), FOCUS_EDGE_WIDTH);
  }
}

// Layout and drawing of the progress screen, and the wrapping of a long line such as a path.
#include "ui/progress_screen.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <system_error>

#include "platform/utf8_path.h"
#include "shared/raster.h"
#include "shared/senior_helpers.h"

namespace {

constexpr int MARGIN = 40;
constexpr int COLUMN_GAP = 24;
constexpr int TEXT_GAP = 14;        // between a bar and its numbers
constexpr int MIN_BAR_WIDTH = 120;  // below this the numbers take the small font
constexpr int TREND_SLOTS = 10;     // the row of bars has room for this many sessions
constexpr int MIN_TREND_BARS = 40;  // the least height the row's bars get
constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";  // "…"

// The byte length of the UTF-8 character that starts at `at` (1 for a stray byte).
std::size_t char_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, text.size() - at);
}

int width_of(const Font& font, std::string_view text) {
  return font.size(text).width;
}

bool is_break_after(char c) {
  return c == '/' || c == '\\' || c == ' ';
}

// Breaks `text` into lines no wider than `max_width`, between characters, preferring a
// place right after a separator in the line's second half.
std::vector<std::string> break_anywhere(std::string_view text, const Font& font, int max_width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = char_length(text, at);
    const std::string_view next = text.substr(at, length);
    if (!line.empty() && width_of(font, line + std::string(next)) > max_width) {
      std::size_t cut = line.size();
      for (std::size_t i = line.size(); i > line.size() / 2; --i) {
        if (is_break_after(line[i - 1])) {
          cut = i;
          break;
        }
      }
      lines.push_back(line.substr(0, cut));
      line.erase(0, cut);
      continue;
    }
    line += next;
    at += length;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// The longest beginning of `text` (whole characters) no wider than `max_width`.
std::string_view fitting_head(std::string_view text, const Font& font, int max_width) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + char_length(text, end);
    if (width_of(font, text.substr(0, next)) > max_width) break;
    end = next;
  }
  return text.substr(0, end);
}

// The longest end of `text` (whole characters) no wider than `max_width`.
std::string_view fitting_tail(std::string_view text, const Font& font, int max_width) {
  std::size_t start = 0;
  while (start < text.size() && width_of(font, text.substr(start)) > max_width) {
    start += char_length(text, start);
  }
  return text.substr(start);
}

// `text` shortened to `max_width` by putting "…" in its middle: its end (a file's name) keeps
// up to three quarters of the room, starting after a path separator where it holds one, and
// its beginning (where the folders start) the rest.
std::string elided_middle(std::string_view text, const Font& font, int max_width) {
  const int mark = width_of(font, ELLIPSIS);
  std::string_view tail = fitting_tail(text, font, (max_width - mark) * 3 / 4);
  const std::size_t separator = tail.find_first_of("/\\");
  if (separator != std::string_view::npos && separator + 1 < tail.size()) {
    tail.remove_prefix(separator + 1);
  }
  const int tail_width = width_of(font, tail);
  const std::string_view head =
      fitting_head(text.substr(0, text.size() - tail.size()), font, max_width - mark - tail_width);
  return std::string(head) + std::string(ELLIPSIS) + std::string(tail);
}

class LayoutBuilder {
 public:
  explicit LayoutBuilder(ProgressLayout& layout) : layout_(layout) {}

  // Places `text` with its top-left corner at `top_left`; gives its box.
  Rect at(std::string text, const Font& font, std::string_view color, Point top_left) {
    const TextSize size = font.size(text);
    const Rect box{top_left.x, top_left.y, size.width, size.height};
    layout_.texts.push_back({std::move(text), &font, color, box});
    return box;
  }
  Rect centered(std::string text, const Font& font, std::string_view color, int center_x, int top) {
    const TextSize size = font.size(text);
    return at(std::move(text), font, color, {center_x - floor_div(size.width, 2), top});
  }
  Rect middle_left(std::string text, const Font& font, std::string_view color, int x,
                   int center_y) {
    const TextSize size = font.size(text);
    return at(std::move(text), font, color, {x, center_y - floor_div(size.height, 2)});
  }
  void bar(Rect track, double fraction) {
    const double clamped = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    const Rect inner = track.inflate(-8, -8);
    const int filled = static_cast<int>(std::lround(clamped * inner.width));
    layout_.bars.push_back(
        {track, filled > 0 ? Rect{inner.x, inner.y, filled, inner.height} : Rect{}});
  }

 private:
  ProgressLayout& layout_;
};

}  // namespace

std::vector<std::string> wrap_long_text(std::string_view text, const Font& font, int max_width,
                                        int max_lines) {
  std::vector<std::string> lines;
  for (const std::string& word_line : wrap_text(text, font, max_width)) {
    if (width_of(font, word_line) <= max_width) {
      lines.push_back(word_line);
    } else {
      for (std::string& piece : break_anywhere(word_line, font, max_width))
        lines.push_back(std::move(piece));
    }
  }
  if (max_lines < 1) max_lines = 1;
  if (static_cast<int>(lines.size()) <= max_lines) return lines;
  std::string rest;
  for (std::size_t i = static_cast<std::size_t>(max_lines) - 1; i < lines.size(); ++i)
    rest += lines[i];
  lines.resize(static_cast<std::size_t>(max_lines) - 1);
  lines.push_back(elided_middle(rest, font, max_width));
  return lines;
}

Rect record_button_rect(int width, int height, const Font& medium) {
  const int button_width = std::min(width - 2 * MARGIN, 560);
  const int button_height = medium.line_size() + 36;
  // Midway between the subtitle (centred at 190) and the start line (centred at H - 170).
  const int center_y = floor_div(190 + height - 170, 2);
  return Rect::centered_at(button_width, button_height, {floor_div(width, 2), center_y});
}

ProgressLayout layout_progress_screen(const ProgressView& view, const Font& large,
                                      const Font& medium, const Font& small, int width,
                                      int height) {
  ProgressLayout layout;
  LayoutBuilder place(layout);
  const int cx = floor_div(width, 2);
  const int content_width = width - 2 * MARGIN;

  const Rect title = place.centered(view.title, large, "BLACK", cx, 10);

  // The footer, from the bottom up: the way back, then where the report lies.
  const Rect back = place.centered(view.back_hint, small, "DARK_GRAY", cx,
                                   height - 8 - small.size(view.back_hint).height);
  const std::vector<std::string> report_lines =
      wrap_long_text(view.report_line, small, content_width, 2);
  int footer_top = back.y - 6 - static_cast<int>(report_lines.size()) * small.line_size();
  for (std::size_t i = 0; i < report_lines.size(); ++i) {
    place.centered(report_lines[i], small, "BLACK", cx,
                   footer_top + static_cast<int>(i) * small.line_size());
  }
  if (!view.notice.empty()) {
    // As many lines as leave the rest its room: with a record, the kinds' rows and the row of
    // bars at its least height stand above.
    int max_lines = 3;
    if (!view.empty) {
      const int rows = static_cast<int>(view.kinds.size()) * (medium.line_size() + 8);
      const int top_needed = title.bottom() + 4 + small.line_size() + 4 + rows + 8 +
                             2 * small.line_size() + 2 + MIN_TREND_BARS + 4 + small.line_size();
      max_lines = std::clamp((footer_top - 8 - top_needed) / small.line_size(), 1, 3);
    }
    const std::vector<std::string> notice_lines =
        wrap_long_text(view.notice, small, content_width, max_lines);
    footer_top -= static_cast<int>(notice_lines.size()) * small.line_size() + 4;
    for (std::size_t i = 0; i < notice_lines.size(); ++i) {
      place.centered(notice_lines[i], small, "BLACK", cx,
                     footer_top + static_cast<int>(i) * small.line_size());
    }
  }
  footer_top -= 8;

  if (view.empty) {
    const int middle = floor_div(title.bottom() + footer_top, 2);
    const Rect message =
        place.centered(view.empty_text, medium, "BLACK", cx, middle - medium.line_size());
    int line_top = message.bottom() + 12;
    for (const std::string& line : wrap_long_text(view.empty_hint, small, content_width, 2)) {
      place.centered(line, small, "DARK_GRAY", cx, line_top);
      line_top += small.line_size();
    }
    return layout;
  }

  // The kinds: a label column, then the last session's bars and the last few sessions'.
  int label_width = 0;
  for (const ProgressKindRow& row : view.kinds)
    label_width = std::max(label_width, width_of(medium, row.label));
  label_width += COLUMN_GAP;
  const int column_width = (content_width - label_width - COLUMN_GAP) / 2;
  const int first_column = MARGIN + label_width;
  const int second_column = first_column + column_width + COLUMN_GAP;

  // The numbers beside the bars take the medium font unless it leaves the bars too short.
  const Font* count_font = &medium;
  auto widest_count = [&](const Font& font) {
    int widest = 0;
    for (const ProgressKindRow& row : view.kinds) {
      for (const ProgressBar* bar : {&row.last, &row.recent}) {
        if (bar->shown) widest = std::max(widest, width_of(font, bar->text));
      }
    }
    return widest;
  };
  int count_width = widest_count(medium);
  if (column_width - TEXT_GAP - count_width < MIN_BAR_WIDTH) {
    count_font = &small;
    count_width = widest_count(small);
  }
  const int bar_width = std::max(MIN_BAR_WIDTH / 2, column_width - TEXT_GAP - count_width);

  int y = title.bottom() + 4;
  place.at(view.last_header, small, "DARK_GRAY", {first_column, y});
  place.at(view.recent_header, small, "DARK_GRAY", {second_column, y});
  y += small.line_size() + 4;

  const int row_height = medium.line_size() + 8;
  const int bar_height = std::min(row_height - 12, medium.pixel_size() + 8);
  for (const ProgressKindRow& row : view.kinds) {
    const int center_y = y + floor_div(row_height, 2);
    place.middle_left(row.label, medium, "BLACK", MARGIN, center_y);
    const std::pair<const ProgressBar*, int> columns[] = {{&row.last, first_column},
                                                          {&row.recent, second_column}};
    for (const auto& [bar, x] : columns) {
      if (!bar->shown) {
        place.middle_left(bar->text, small, "DARK_GRAY", x, center_y);
        continue;
      }
      const Rect track = Rect::midleft_at(bar_width, bar_height, {x, center_y});
      place.bar(track, bar->fraction);
      place.middle_left(bar->text, *count_font, "BLACK", track.right() + TEXT_GAP, center_y);
    }
    y += row_height;
  }

  // The row of bars: one per recent session, oldest on the left, its share above it and its
  // date below.
  y += 8;
  const Rect trend_title = place.at(view.trend_title, small, "BLACK", {MARGIN, y});
  const int values_top = trend_title.bottom() + 2;
  const int dates_top = footer_top - small.line_size();
  const int base = dates_top - 4;
  const int bars_top = std::min(values_top + small.line_size(), base - MIN_TREND_BARS);
  const int slot = content_width / TREND_SLOTS;
  const int trend_bar_width = slot * 11 / 20;
  const int columns = std::min(static_cast<int>(view.trend.size()), TREND_SLOTS);
  for (int i = 0; i < columns; ++i) {
    const ProgressTrendColumn& column = view.trend[static_cast<std::size_t>(i)];
    const int center_x = MARGIN + i * slot + floor_div(slot, 2);
    // A standing bar: its whole height is all answers right, its filled part the share.
    const Rect track{center_x - floor_div(trend_bar_width, 2), bars_top, trend_bar_width,
                     base - bars_top};
    const double fraction =
        std::clamp(std::isfinite(column.fraction) ? column.fraction : 0.0, 0.0, 1.0);
    const Rect inner = track.inflate(-8, -8);
    const int filled = static_cast<int>(std::lround(fraction * inner.height));
    layout.bars.push_back(
        {track, filled > 0 ? Rect{inner.x, inner.bottom() - filled, inner.width, filled} : Rect{}});
    place.centered(column.value_text, small, "BLACK", center_x, values_top);
    place.centered(column.date_text, small, "DARK_GRAY", center_x, dates_top);
  }
  layout.rules.push_back({MARGIN, base, columns > 0 ? columns * slot : content_width, 2});
  return layout;
}

void draw_progress_screen(SDL_Surface* surface, const ProgressLayout& layout,
                          const Palette& colors) {
  const Color white = colors.get("WHITE", {255, 255, 255});
  const Color edge = colors.get("DARK_GRAY");
  const Color fill = colors.get("HEADER");
  for (const ProgressBarShape& shape : layout.bars) {
    draw_panel(surface, shape.track, white, edge, 12, 2);
    const int radius = std::min({8, shape.fill.width / 2, shape.fill.height / 2});
    if (shape.fill.width > 0 && shape.fill.height > 0)
      fill_rounded_rect(surface, shape.fill, fill, radius);
  }
  for (const Rect& rule : layout.rules) fill_rounded_rect(surface, rule, edge, 0);
  for (const ProgressText& text : layout.texts) {
    if (text.text.empty()) continue;
    blit_image(surface, text.font->render_cached(text.text, colors.get(text.color_key)),
               {text.box.x, text.box.y});
  }
}

ProgressView make_progress_view(const PlayHistory& history, const TextSource& text,
                                const std::filesystem::path& report, std::size_t recent_count) {
  ProgressView view;
  view.title = text.get_text("progress_title");
  view.back_hint = text.get_text("progress_back");
  std::error_code ignored;
  view.report_line =
      std::filesystem::is_regular_file(report, ignored)
          ? fill_placeholders(text.get_text("progress_report"), {{"path", path_to_utf8(report)}})
          : text.get_text("progress_report_missing");
  const std::vector<const PlayedSession*> recent =
      history.recent_answered(recent_count);
  // A log that is there but cannot be read is not "no record yet": the screen says which file,
  // and how many rows it left out.
  if (!history.problem.empty()) {
    std::string files;
    for (const std::string& file : history.unreadable_files)
      files += (files.empty() ? "" : ", ") + file;
    view.notice = fill_placeholders(text.get_text("progress_unreadable"), {{"files", files}});
  }
  const std::size_t skipped = history.skipped_session_rows + history.skipped_trial_rows;
  if (skipped > 0) {
    if (!view.notice.empty()) view.notice += " ";
    view.notice +=
        fill_placeholders(text.get_text("progress_skipped"), {{"n", std::to_string(skipped)}});
  }
  view.empty = recent.empty();
  const bool unreadable = !history.problem.empty();
  view.empty_text = text.get_text(unreadable ? "progress_empty_unreadable" : "progress_empty");
  view.empty_hint =
      text.get_text(unreadable ? "progress_empty_unreadable_hint" : "progress_empty_hint");
  if (view.empty) return view;

  view.last_header = text.get_text("progress_last");
  view.recent_header =
      fill_placeholders(text.get_text("progress_recent"), {{"n", std::to_string(recent.size())}});
  // Sessions known only from their session row gave answers of kinds nobody wrote down.
  const auto unknown = [](std::span<const PlayedSession* const> sessions) {
    return static_cast<std::size_t>(std::count_if(
        sessions.begin(), sessions.end(), [](const PlayedSession* s) { return !s->kinds_known; }));
  };
  const auto bar_for = [&](const KindTally& tally, bool kinds_unknown) {
    ProgressBar bar;
    if (tally.answered == 0) {
      bar.text = text.get_text(kinds_unknown ? "progress_unknown" : "progress_not_asked");
      return bar;
    }
    bar.shown = true;
    bar.fraction = static_cast<double>(tally.right) / tally.answered;
    bar.text = fill_placeholders(
        text.get_text("progress_count"),
        {{"total", std::to_string(tally.answered)}, {"right", std::to_string(tally.right)}});
    return bar;
  };
  const std::span<const PlayedSession* const> last = std::span(recent).last(1);
  const std::size_t unknown_recent = unknown(recent);
  for (std::size_t k = 0; k < history.kinds.size(); ++k) {
    view.kinds.push_back({history.kinds[k].label, bar_for(sum_tallies(last, k), unknown(last) > 0),
                          bar_for(sum_tallies(recent, k), unknown_recent > 0)});
  }
  if (unknown_recent > 0 && unknown_recent < recent.size()) {
    if (!view.notice.empty()) view.notice += " ";
    view.notice += fill_placeholders(text.get_text("progress_unknown_note"),
                                     {{"n", std::to_string(unknown_recent)}});
  }
  view.trend_title = text.get_text("progress_trend");
  for (const PlayedSession* session : recent) {
    const int percent = (session->right * 200 + session->answered) / (session->answered * 2);
    const std::string_view day = session->started_at;
    const auto unpadded = [](std::string_view digits) {
      return std::string(digits.front() == '0' ? digits.substr(1) : digits);
    };
    view.trend.push_back({static_cast<double>(session->right) / session->answered,
                          std::to_string(percent) + "%",
                          unpadded(day.substr(5, 2)) + "/" + unpadded(day.substr(8, 2))});
  }
  return view;
}

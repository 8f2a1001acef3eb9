// The engine's optional study screens (pages to memorise before a level's first question)
// and picture questions, with the picture cache they share.
#include "engine/choice_engine.h"

#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "platform/platform_utils.h"
#include "platform/utf8_path.h"
#include "shared/raster.h"
#include "shared/senior_helpers.h"

namespace {

using namespace question_layout;

// Loads pictures through one cache for the whole process and draws the study pages and picture
// rows that use them. A surface is found by file name and maximum size together, so one picture at
// two sizes takes two entries. Level pages are drawn by _draw_study_screen while
// level_study_active holds, and _advance_study steps past the last one to let the questions begin.
// A question's own study phase uses _draw_study_panel instead, below its board.
struct IconKey {
  std::string name;
  int size;
  friend bool operator<(const IconKey& a, const IconKey& b) {
    return std::tie(a.name, a.size) < std::tie(b.name, b.size);
  }
};

// The picture cache: one entry per file name and maximum size, failures included.
std::map<IconKey, SurfacePtr>& icon_cache() {
  static std::map<IconKey, SurfacePtr> cache;
  return cache;
}

SurfacePtr load_and_fit(const std::string& file_name, int max_size) {
  // Picture names are UTF-8, as are SDL's file names, on every system.
  const std::filesystem::path path =
      get_resource_path(std::filesystem::path("assets") / "icons" / path_from_utf8(file_name));
  SurfacePtr loaded(IMG_Load(path_to_utf8(path).c_str()));
  if (!loaded) return nullptr;
  // Brings every picture to one format, because the linear stretch below needs both surfaces in
  // the same 32-bit format.
  SurfacePtr picture(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!picture || picture->w <= 0 || picture->h <= 0) return nullptr;
  // The smaller ratio keeps the proportions, and 1.0 prevents enlarging: 600x400 fitted to 300
  // gives 0.5 and so 300x200. A very flat picture, such as 1000x2, would come out 0 high, hence
  // the minimum of 1 below.
  const double scale = std::min({static_cast<double>(max_size) / picture->w,
                                 static_cast<double>(max_size) / picture->h, 1.0});
  if (scale >= 1.0) return picture;
  const int width = std::max(1, static_cast<int>(picture->w * scale));
  const int height = std::max(1, static_cast<int>(picture->h * scale));
  SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!scaled || SDL_SoftStretchLinear(picture.get(), nullptr, scaled.get(), nullptr) != 0) {
    return nullptr;
  }
  SDL_SetSurfaceBlendMode(scaled.get(), SDL_BLENDMODE_BLEND);
  return scaled;
}

}  // namespace

// The cache owns the surface, so callers must not free it. Map entries do not move, which keeps
// earlier pointers valid as more pictures load.
SDL_Surface* load_icon(const std::string& file_name, int max_size) {
  auto& cache = icon_cache();
  const IconKey key{file_name, max_size};
  if (auto found = cache.find(key); found != cache.end()) return found->second.get();
  return cache.emplace(key, load_and_fit(file_name, max_size)).first->second.get();
}

// Pointers that load_icon returned earlier dangle after this, and pictures that failed to load are
// tried again.
void clear_icon_cache() { icon_cache().clear(); }

bool ChoiceGame::level_study_active() const {
  return !study_screens.empty() && study_index < static_cast<int>(study_screens.size());
}

// There is no upper limit here: stepping past the last page is what ends the study.
void ChoiceGame::_advance_study() { study_index += 1; }

void ChoiceGame::_decorate_board(const Trial&, Rect) {}

void ChoiceGame::_draw_image_row(Rect board, const std::vector<std::string>& images) {
  constexpr int ROW_GAP = 12;
  const int count = std::max(1, static_cast<int>(images.size()));
  // Allows room for every name, loaded or not: three pictures on a 1120x380 board give (1120 - 40
  // - 24) / 3 = 352, and the height then limits them to 348.
  const int per_width = (board.width - 40 - ROW_GAP * (count - 1)) / count;  // truncated
  const int size = std::max(48, std::min(board.height - 32, per_width));
  std::vector<SDL_Surface*> kept;
  for (const std::string& name : images) {
    if (SDL_Surface* icon = load_icon(name, size)) kept.push_back(icon);
  }
  if (kept.empty()) return;
  // Sums the real widths of the pictures that loaded, so the row stays centred when some are
  // missing: widths 100 and 200 give 312 and start 156 left of the centre.
  int total = ROW_GAP * (static_cast<int>(kept.size()) - 1);
  for (SDL_Surface* icon : kept) total += icon->w;
  int left = board.centerx() - floor_div(total, 2);
  for (SDL_Surface* icon : kept) {
    const Rect placed = Rect::midleft_at(icon->w, icon->h, {left, board.centery()});
    blit_image(screen->surface(), icon, {placed.x, placed.y});
    left += icon->w + ROW_GAP;
  }
}

void ChoiceGame::_draw_study_panel(const Trial& trial) {
  const int study_height = settings.FONT_SIZE_MEDIUM * 22 / 10;
  const Rect study_rect{board_rect.x, board_rect.bottom() + BOARD_GAP, board_rect.width, study_height};
  draw_panel(screen->surface(), study_rect, palette("SOFT_BLUE"), palette("PANEL_BORDER"), 18);
  _draw_center_text(study_rect, trial.study_text, *ui_renderer->font_medium,
                    settings.FONT_SIZE_MEDIUM);
  const Rect hint_rect{board_rect.x, study_rect.bottom() + 18, board_rect.width,
                       settings.FONT_SIZE_SMALL * 18 / 10};
  _draw_center_text(hint_rect, language_manager->get_text("study_continue"),
                    *ui_renderer->font_small, settings.FONT_SIZE_SMALL, 700);
}

void ChoiceGame::_draw_study_screen() {
  // The index is not checked, so call this only while level_study_active() is true.
  const StudyScreen& record = study_screens[study_index];
  const TextSource& text = *language_manager;
  const int text_line = settings.FONT_SIZE_MEDIUM * 16 / 10;
  const int small_line = settings.FONT_SIZE_SMALL * 18 / 10;
  ui_renderer->draw_top_bar(
      {text.get_text("level") + " " + std::to_string(level_manager->get_level_info().level)},
      text.get_text("study_now"),
      std::vector<std::string>{std::to_string(study_index + 1) + " / " +
                               std::to_string(study_screens.size())});

  const Rect board{board_rect.x, board_rect.y, board_rect.width,
                   settings.SCREEN_HEIGHT - board_rect.y - 110};
  SDL_Surface* surface = screen->surface();
  draw_panel(surface, board, palette("WHITE"), palette("PANEL_BORDER"), 24);

  SDL_Surface* picture = record.image.empty() ? nullptr : load_icon(record.image, 260);
  // Counts 26 pixels above and 26 below the content; the 10 under the title comes out of the lower
  // 26.
  int used = 52;
  if (!record.title.empty()) used += text_line;
  if (picture != nullptr) used += picture->h + 14;
  const int room = board.height - used;

  int line_size = settings.FONT_SIZE_MEDIUM;
  int line_step = text_line + 4;
  const int line_count = static_cast<int>(record.lines.size());
  if (line_count > 0 && line_step * line_count > room) {
    // Lines that do not fit at the usual step share the room evenly, with two thirds of each step
    // for the letters: 8 lines in 400 pixels give a step of 50 and size 33. The minimums keep a
    // very long page readable and win over fitting the board.
    line_step = std::max(settings.FONT_SIZE_SMALL * 125 / 100, floor_div(room, std::max(1, line_count)));
    line_size = std::max(settings.FONT_SIZE_SMALL, line_step * 2 / 3);
  }
  const Font& line_font = _sized_font(line_size);

  int y = board.y + 26;
  if (!record.title.empty()) {
    const Rect title_rect{board.x + 24, y, board.width - 48, text_line};
    _draw_center_text(title_rect, record.title, *ui_renderer->font_medium, settings.FONT_SIZE_MEDIUM);
    y = title_rect.bottom() + 10;
  }
  if (picture != nullptr) {
    const Rect placed = Rect::midtop_at(picture->w, picture->h, {board.centerx(), y});
    blit_image(surface, picture, {placed.x, placed.y});
    y = placed.bottom() + 14;
  }
  for (const std::string& line : record.lines) {
    _draw_center_text({board.x + 30, y, board.width - 60, line_step}, line, line_font, line_size);
    y += line_step;
  }
  // The board ends 110 pixels above the screen's bottom, which leaves 94 for this hint.
  _draw_center_text({board.x, board.bottom() + 16, board.width, small_line},
                    text.get_text("study_continue"), *ui_renderer->font_small,
                    settings.FONT_SIZE_SMALL, 700);
}

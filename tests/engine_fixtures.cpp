// Implementation of the engine test fixtures.
#include "tests/engine_fixtures.h"

#include <SDL_image.h>

#include <fstream>
#include <sstream>

#include "content/levels.h"
#include "platform/utf8_path.h"
#include "tests/sdl_events.h"

namespace engine_fixtures {

// Sets current_level before calling trials(), which picks its list by that field. A level beyond
// the scripted screens gets no study screens, and a level without trials leaves current_trial
// null.
void ScriptedLevelManager::start_level(int level_index) {
  current_level = level_index;
  current_trial_index = 0;
  score = 0;
  study_screens = level_index < static_cast<int>(screens.size()) ? screens[level_index]
                                                                  : std::vector<StudyScreen>{};
  current_trial = trials().empty() ? nullptr : &trials()[0];
}

// Levels past the script repeat the last one: with two scripted levels, level 5 yields levels[1].
// The empty list is static so that the returned reference stays valid after the call.
const std::vector<Trial>& ScriptedLevelManager::trials() const {
  static const std::vector<Trial> none;
  if (levels.empty()) return none;
  return levels[std::min<std::size_t>(current_level, levels.size() - 1)];
}

// Scores a point on each right call and does not move on, so answering the same trial twice counts
// twice. Without a current trial every answer is wrong.
bool ScriptedLevelManager::check_answer(int option_index) {
  const bool right = current_trial != nullptr && option_index == current_trial->correct_index;
  if (right) score += 1;
  return right;
}

// At the end the index still moves past the last trial, but current_trial keeps pointing at that
// last one.
bool ScriptedLevelManager::next_trial() {
  current_trial_index += 1;
  if (current_trial_index < static_cast<int>(trials().size())) {
    current_trial = &trials()[current_trial_index];
    return true;
  }
  return false;
}

// The cast to int comes before the subtraction, so an empty script gives -1 and level 0 counts as
// the last; an unsigned size would wrap around.
bool ScriptedLevelManager::is_last_level() const {
  return current_level >= static_cast<int>(levels.size()) - 1;
}

LevelInfo ScriptedLevelManager::get_level_info() const {
  return {current_level + 1, current_trial_index + 1, static_cast<int>(trials().size()), score};
}

GameContent content_for(ScreenSize screen,
                        std::function<std::unique_ptr<LevelManagerContract>()> make_levels) {
  // An empty factory selects the real LevelManager; tests that script their levels pass their own.
  if (!make_levels) make_levels = [] { return std::make_unique<LevelManager>(); };
  return {make_settings(screen), [] { return std::make_unique<LanguageManager>(); },
          std::move(make_levels), game_record_content()};
}

std::unique_ptr<ChoiceGame> make_game(const std::filesystem::path& log_dir, ScreenSize screen,
                                      ClassSettings class_settings, bool web_build,
                                      std::function<std::unique_ptr<LevelManagerContract>()> make_levels) {
  test_support::ensure_sdl();
  // Drops events still queued from earlier, which this game would otherwise handle in its first
  // frame. SDL must be up before the queue is touched.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  auto game = std::make_unique<ChoiceGame>(content_for(screen, std::move(make_levels)),
                                           class_settings, web_build);
  game->session_logger.log_dir = log_dir;
  // The game's clock runs 60,000 ms behind SDL's. The subtraction is unsigned: at 5,000 ms it
  // wraps to 4,294,912,296, so differences between readings hold but their absolute size means
  // little.
  game->ticks = [] { return SDL_GetTicks() - 60'000; };
  return game;
}

// Draws on the game's own screen with its language manager and settings. The overrides note their
// call in the record and then run the base method, so the picture is still drawn.
RecordingRenderer::RecordingRenderer(const ChoiceGame& game, RendererRecord& record)
    : UIRenderer(*game.screen, *game.language_manager, game.settings), record_(record) {}

void RecordingRenderer::draw_menu() {
  record_.menus += 1;
  UIRenderer::draw_menu();
}

void RecordingRenderer::draw_top_bar(const std::vector<std::string>& left_lines,
                                     const std::optional<std::string>& center_line,
                                     const std::optional<std::vector<std::string>>& right_lines) {
  // Absent center and right parts are stored as empty values, which keeps the three lists in step:
  // the same index in each belongs to the same call.
  record_.top_bar_left.push_back(left_lines);
  record_.top_bar_center.push_back(center_line.value_or(""));
  record_.top_bar_right.push_back(right_lines.value_or(std::vector<std::string>{}));
  UIRenderer::draw_top_bar(left_lines, center_line, right_lines);
}

void RecordingRenderer::draw_feedback(std::string_view text, Color color) {
  record_.feedback_texts.emplace_back(text);
  UIRenderer::draw_feedback(text, color);
}

void RecordingRenderer::draw_level_complete(const std::vector<std::string>& summary_lines,
                                            bool is_last_level) {
  record_.level_complete_lines.push_back(summary_lines);
  UIRenderer::draw_level_complete(summary_lines, is_last_level);
}

void RecordingRenderer::draw_game_complete(const std::vector<std::string>& summary_lines) {
  record_.game_complete_lines.push_back(summary_lines);
  UIRenderer::draw_game_complete(summary_lines);
}

void RecordingRenderer::draw_license(long long scroll_offset) {
  record_.licenses += 1;
  UIRenderer::draw_license(scroll_offset);
}

void push_key(SDL_Keycode key) {
  sdl_events::push(sdl_events::key_down(key));
}

void push_click(Point position, Uint8 button) {
  sdl_events::push(sdl_events::mouse_down(position, button));
}

void push_finger(float x, float y) {
  sdl_events::push(sdl_events::finger_down(x, y));
}

// Unlike push_key, this lets the caller choose the event's timestamp, so a test can place input at
// a given moment.
void push_key_at(SDL_Keycode key, Uint32 timestamp) {
  sdl_events::push_stamped(sdl_events::key_down(key), timestamp);
}

void push_click_at(Point position, Uint32 timestamp) {
  sdl_events::push_stamped(sdl_events::mouse_down(position), timestamp);
}

void push_finger_at(float x, float y, Uint32 timestamp) {
  sdl_events::push_stamped(sdl_events::finger_down(x, y), timestamp);
}

void push_wheel(int amount) {
  sdl_events::push(sdl_events::wheel(amount));
}

void push_quit() {
  sdl_events::push(sdl_events::quit());
}

// Runs one pass in the order events, update, draw, report. The steps after handle_events() run
// even when it returns false; the caller only learns of that from the result.
bool frame(ChoiceGame& game, bool draw) {
  const bool running = game.handle_events();
  game.update();
  if (draw) game.draw();
  // As the loop does once the frame is shown: a session that ended gets its report.
  game.record->write_due_report();
  return running;
}

// Returns the number of frames run. A result equal to limit is ambiguous: the state may have
// changed in the last frame or not at all, so check game.state as well. A false result from
// frame() does not end the loop.
int frames_until_state_changes(ChoiceGame& game, int limit, bool draw) {
  const std::string_view before = game.state;
  int frames = 0;
  while (game.state == before && frames < limit) {
    frame(game, draw);
    frames += 1;
  }
  return frames;
}

// The checked at() throws for an index without a rectangle; a negative index becomes a huge one
// through the cast and throws too.
Point answer_center(const ChoiceGame& game, int index) {
  return game.option_rects.at(static_cast<std::size_t>(index)).center();
}

// Reads the file one character at a time, with quoted telling whether commas and line ends are
// data. The line "a,""b""",c gives two fields: a,"b" and c. Rows are stored only at a CR LF, so an
// unfinished last line is reported and left out of the result.
std::vector<std::vector<std::string>> read_csv(const std::filesystem::path& file) {
  const std::string text = test_support::read_bytes(file);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (quoted) {
      // The doubled quote has to be tested before the single one, or its first half would close
      // the field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        i += 2;
      } else if (c == '"') {
        quoted = false;
        i += 1;
      } else {
        field += c;
        i += 1;
      }
    } else if (c == '"') {
      quoted = true;
      i += 1;
    } else if (c == ',') {
      row.push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is cleared before the next field is
      // collected.
      field.clear();
      i += 1;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      i += 2;
    } else {
      // A failed expectation does not stop the parse: the line feed is kept as field data. A
      // carriage return without a line feed also lands here, unreported.
      EXPECT_NE(c, '\n') << "a bare line feed outside quotes in " << file;
      field += c;
      i += 1;
    }
  }
  EXPECT_FALSE(quoted) << "an unterminated quoted field in " << file;
  EXPECT_TRUE(field.empty() && row.empty()) << "the last line of " << file << " lacks its CR LF";
  return rows;
}

std::filesystem::path log_file(const ChoiceGame& game) { return game.session_logger.log_file(); }

void write_png(const std::filesystem::path& path, int width, int height, Color color) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, color.r, color.g, color.b, 255));
  std::filesystem::create_directories(path.parent_path());
  // SDL_image takes file names in UTF-8, hence the conversion. The folder is created first because
  // saving does not create it.
  IMG_SavePNG(surface, path_to_utf8(path).c_str());
  SDL_FreeSurface(surface);
}

}  // namespace engine_fixtures

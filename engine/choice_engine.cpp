// The engine's game object: construction, the frame loop, the state machine and input,
// the question screen, and the optional study screens and picture questions.
#include "engine/choice_engine.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <tuple>

#include "platform/durable_append.h"
#include "platform/platform_utils.h"
#include "platform/utf8_path.h"
#include "shared/keyboard_nav.h"
#include "record/progress_report.h"
#include "shared/raster.h"
#include "shared/senior_helpers.h"

namespace {

// Summary lines of the score screens; the numbers follow.
constexpr std::string_view LEVEL_SCORE_PREFIX = "이번 단계 점수 ";
constexpr std::string_view TOTAL_SCORE_PREFIX = "전체 점수 ";
// Focus ring colour for a palette without an ACCENT entry.
constexpr Color FALLBACK_ACCENT{59, 130, 246};
// The dark edge just outside the focus ring, in pixels.
constexpr int FOCUS_EDGE_WIDTH = 2;
// The longest sleep of a still screen before the loop looks again. Nothing is due while it
// sleeps (an event ends the sleep at once); the bound only keeps a lost wake-up short.
constexpr int IDLE_WAIT_MS = 1000;

// Layout constants of the question screen, in logical pixels.
constexpr int GAP = 24;
constexpr int TOP_MARGIN = 130;
constexpr int BOARD_GAP = 26;
constexpr int BOTTOM_MARGIN = 40;
constexpr int MIN_BOARD_HEIGHT = 170;
constexpr int MIN_BUTTON_HEIGHT = 60;

std::string score_line(std::string_view prefix, int score, int total) {
  return std::string(prefix) + std::to_string(score) + " / " + std::to_string(total);
}

// A 64-bit fingerprint of a surface's pixels, to tell whether a frame differs from the last
// one shown. Rows are read up to the visible width only (the pitch may carry padding); four
// independent lanes keep the multiplier busy.
std::uint64_t fingerprint(const SDL_Surface* surface) {
  constexpr std::uint64_t K = 0x9e3779b97f4a7c15ull;
  std::uint64_t lanes[4] = {K, K ^ 1, K ^ 2, K ^ 3};
  const std::size_t row_bytes = static_cast<std::size_t>(surface->w) * surface->format->BytesPerPixel;
  auto mix = [](std::uint64_t lane, std::uint64_t word) {
    lane = (lane ^ word) * K;
    return lane ^ (lane >> 31);
  };
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = static_cast<const unsigned char*>(surface->pixels) +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch);
    std::size_t x = 0;
    for (; x + 32 <= row_bytes; x += 32) {
      std::uint64_t words[4];
      std::memcpy(words, row + x, sizeof words);
      for (int lane = 0; lane < 4; ++lane) lanes[lane] = mix(lanes[lane], words[lane]);
    }
    for (; x < row_bytes; ++x) lanes[0] = mix(lanes[0], row[x]);
  }
  std::uint64_t hash = static_cast<std::uint64_t>(surface->w) << 32 | static_cast<std::uint64_t>(surface->h);
  for (std::uint64_t lane : lanes) hash = mix(hash, lane);
  return hash;
}

void shutdown_windowing() {
  while (TTF_WasInit() > 0) TTF_Quit();
  SDL_Quit();
}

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
  SurfacePtr picture(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!picture || picture->w <= 0 || picture->h <= 0) return nullptr;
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

SDL_Surface* load_icon(const std::string& file_name, int max_size) {
  auto& cache = icon_cache();
  const IconKey key{file_name, max_size};
  if (auto found = cache.find(key); found != cache.end()) return found->second.get();
  return cache.emplace(key, load_and_fit(file_name, max_size)).first->second.get();
}

void clear_icon_cache() { icon_cache().clear(); }

// --- Construction and the frame loop ----------------------------------------------------

ChoiceGame::ChoiceGame(GameContent content, ClassSettings class_settings_in,
                       std::optional<bool> web_build_override)
    : class_settings(class_settings_in),
      settings(content.settings),
      web_build(web_build_override.value_or(IS_WEB_PLATFORM)),
      feedback_color(content.settings.COLORS.get("SUCCESS")),
      session_logger(std::string(class_settings_in.SESSION_NAME)),
      trial_logger(std::string(class_settings_in.SESSION_NAME)),
      record_content(content.record) {
  setup_sdl_environment();
  const Uint32 wanted = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
  const Uint32 missing = wanted & ~SDL_WasInit(wanted);
  if (missing != 0 && SDL_InitSubSystem(missing) != 0) {
    throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
  }
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    throw std::runtime_error(std::string("cannot start the font library: ") + TTF_GetError());
  }
  const Uint32 flags = web_build ? 0 : SDL_WINDOW_RESIZABLE;
  window.reset(SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT, flags));
  if (!window) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  screen = std::make_unique<Screen>(window.get(), settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT,
                                    palette("BACKGROUND"));
  SDL_SetWindowTitle(window.get(), std::string(class_settings.CAPTION).c_str());
  // The game takes no text; an input method in Hangul mode must not take its letter keys.
  turn_text_input_off();

  language_manager = content.make_language_manager();
  level_manager = content.make_level_manager();
  assert(language_manager && level_manager && "a game's content must make both collaborators");
  ui_renderer = std::make_unique<UIRenderer>(*screen, *language_manager, settings);
}

ChoiceGame::~ChoiceGame() = default;

void ChoiceGame::run() {
  bool running = true;
  while (running) {
    const FrameOutcome frame = run_frame();
    running = frame.running;
    if (frame.drew) {
      clock.tick(settings.FPS);
    } else {
      // Nothing on the screen can change before the next event: sleep until it comes.
      wait_for_events(IDLE_WAIT_MS);
    }
  }
  // Fonts, pictures and the window go before the libraries that made them.
  ui_renderer.reset();
  _font_cache.clear();
  clear_icon_cache();
  screen.reset();
  window.reset();
  shutdown_windowing();
}

FrameOutcome ChoiceGame::run_frame() {
  const bool running = handle_events();
  update();
  if (!needs_draw()) return {running, false};
  draw();
  return {running, true};
}

void ChoiceGame::wait_for_events(int timeout_ms) {
  // Given no event to fill, SDL only waits: the event stays queued for handle_events.
  SDL_WaitEventTimeout(nullptr, timeout_ms);
}

// --- Events ------------------------------------------------------------------------------

bool ChoiceGame::handle_events() {
  // The screen may have changed since the last frame's events (the countdown, a page action).
  _note_screen_change();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        // The frame in which the window closes is still drawn.
        changed_ = true;
        _finish_session("stopped");
        // Whatever else waited in this frame is dropped unhandled.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        return false;
      case SDL_KEYDOWN: {
        // A held key repeats in SDL; a press is the key going down once.
        if (event.key.repeat != 0) break;
        changed_ = true;
        const SDL_Keycode key = event.key.keysym.sym;
        const bool answering = state == GAME_STATES.PLAYING && !level_study_active() && !study_phase;
        if (key == SDLK_i) {
          if (state == GAME_STATES.MENU) state = GAME_STATES.LICENSE;
        } else if (key == SDLK_F11) {
          // The browser's page scales its canvas itself; only the desktop window switches.
          if (!web_build) screen->toggle_fullscreen();
        } else if (key == SDLK_r) {
          // In the browser the page shows its own report in place of this screen.
          if (state == GAME_STATES.MENU && !web_build) {
            _open_progress();
          } else if (state == GAME_STATES.PROGRESS) {
            state = GAME_STATES.MENU;
          }
        } else if (key == SDLK_ESCAPE) {
          if (state == GAME_STATES.LICENSE || state == GAME_STATES.PROGRESS) {
            state = GAME_STATES.MENU;
          } else if (state == GAME_STATES.PLAYING || state == GAME_STATES.FEEDBACK) {
            _finish_session("stopped");
            state = GAME_STATES.MENU;
          }
        } else if (key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP || key == SDLK_DOWN) {
          if (answering) keyboard_focus_index = move_rect_focus(option_rects, keyboard_focus_index, key);
        } else if (key == SDLK_SPACE || key == SDLK_RETURN) {
          if (state == GAME_STATES.MENU) {
            _start_new_game();
          } else if (state == GAME_STATES.PLAYING) {
            _press_while_playing(keyboard_focus_index, InputKind::keyboard);
          } else if (state == GAME_STATES.LEVEL_COMPLETE) {
            _go_next_level();
          } else if (state == GAME_STATES.GAME_COMPLETE || state == GAME_STATES.PROGRESS) {
            state = GAME_STATES.MENU;
          }
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) break;
        [[fallthrough]];
      case SDL_FINGERDOWN:
        // The tail of a double-click, or a press made before the screen changed, is not
        // meant for the screen now shown.
        if (_press_guarded(event.common.timestamp)) break;
        changed_ = true;
        if (const std::optional<Point> pointer_pos = get_touch_pos(event, *screen)) {
          // A mouse press SDL made from a touch is a touch too.
          const bool touch =
              event.type == SDL_FINGERDOWN || event.button.which == SDL_TOUCH_MOUSEID;
          _pointer_pressed(*pointer_pos, touch ? InputKind::touch : InputKind::mouse);
        }
        break;
      case SDL_WINDOWEVENT:
        // The game does not react to window events; the window may need its picture again,
        // at a new size or scale.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESIZED ||
            event.window.event == SDL_WINDOWEVENT_SHOWN ||
            event.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
            event.window.event == SDL_WINDOWEVENT_RESTORED) {
          present_needed_ = true;
          changed_ = true;
        }
        // SDL turns the input method off only for the window that has the keyboard focus
        // (on Windows), and the focus may come after construction; say it again each time.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) turn_text_input_off();
        break;
      case SDL_MOUSEWHEEL:
        changed_ = true;
        if (state == GAME_STATES.LICENSE) {
          // From the first row to the offset that shows the last row at the foot of the
          // guide: turned further, the wheel changes nothing, and the guide never scrolls
          // off into an empty screen.
          const long long last = ui_renderer->license_layout().max_scroll();
          const long long from = std::clamp(license_scroll_offset, 0LL, last);
          license_scroll_offset = std::clamp(from - static_cast<long long>(event.wheel.y), 0LL, last);
        }
        break;
      default:
        break;
    }
    _note_screen_change();
  }
  return true;
}

void ChoiceGame::_note_screen_change() {
  const ShownScreen shown{state, trial_serial_, study_index, study_phase};
  if (shown_screen_ && *shown_screen_ == shown) return;
  shown_screen_ = shown;
  screen_changed_at_ = ticks();
  change_not_yet_drawn_ = true;
}

bool ChoiceGame::_press_guarded(Uint32 timestamp) const {
  // The difference in 32 bits keeps working when SDL's millisecond count wraps (after 49
  // days); a negative one is a press queued before the change.
  const auto since_change = static_cast<std::int32_t>(timestamp - screen_changed_at_);
  return since_change < static_cast<std::int32_t>(PRESS_GUARD_MS);
}

void ChoiceGame::_pointer_pressed(Point pointer_pos, InputKind input) {
  if (state == GAME_STATES.MENU) {
    // The start screen's record button opens the progress screen; anywhere else starts a
    // game. The browser's page draws its own start screen, without this button.
    if (!web_build && ui_renderer->record_button().contains(pointer_pos)) {
      _open_progress();
    } else {
      _start_new_game();
    }
  } else if (state == GAME_STATES.PLAYING) {
    const auto hit = std::find_if(option_rects.begin(), option_rects.end(),
                                  [&](const Rect& rect) { return rect.contains(pointer_pos); });
    _press_while_playing(static_cast<int>(hit - option_rects.begin()), input);
  } else if (state == GAME_STATES.LEVEL_COMPLETE) {
    _go_next_level();
  } else if (state == GAME_STATES.GAME_COMPLETE || state == GAME_STATES.LICENSE ||
             state == GAME_STATES.PROGRESS) {
    state = GAME_STATES.MENU;
  }
}

void ChoiceGame::_press_while_playing(int option_index, InputKind input) {
  if (level_study_active()) {
    _advance_study();
  } else if (study_phase) {
    study_phase = false;
  } else {
    _handle_choice(option_index, input);
  }
}

// --- Game flow ---------------------------------------------------------------------------

void ChoiceGame::_handle_choice(int option_index, InputKind input) {
  if (state != GAME_STATES.PLAYING || level_study_active() || study_phase) return;
  if (option_index < 0 || option_index >= static_cast<int>(option_rects.size())) return;
  // What the trial row needs is read before check_answer, which may count the answer.
  const Trial* trial = level_manager->get_current_trial();
  const LevelInfo info = level_manager->get_level_info();
  const std::optional<Uint32> shown_at = answers_shown_at_;
  const Uint32 pressed_at = ticks();
  const bool right = level_manager->check_answer(option_index);
  if (trial != nullptr) {
    TrialRow row;
    row.session_started_at =
        session_logger.started_at ? format_local_time(*session_logger.started_at) : std::string();
    row.level = info.level;
    row.question = info.question;
    row.kind = trial->kind;
    row.item = trial->item;
    const auto index = static_cast<std::size_t>(option_index);
    row.chosen = index < trial->options.size() ? trial->options[index] : std::string();
    const auto correct = static_cast<std::size_t>(trial->correct_index);
    row.answer = correct < trial->options.size() ? trial->options[correct] : std::string();
    row.correct = right;
    // Unsigned difference: right across the clock's wrap after 49 days too.
    if (shown_at) row.response_ms = static_cast<Uint32>(pressed_at - *shown_at);
    row.input = input;
    _record_trial(row);
  }
  total_trials += 1;
  if (right) {
    total_score += 1;
    session_logger.increment("correct_actions");
    _set_feedback("correct", palette("SUCCESS"));
  } else {
    session_logger.increment("wrong_actions");
    _set_feedback("wrong", palette("ERROR"));
  }
  session_logger.set_metric("score", total_score);
  // A level is finished once its last question is answered, so a session stopped on the
  // level's score screen (or during the message before it) counts it too.
  if (info.total_questions > 0 && info.question >= info.total_questions)
    session_logger.increment("levels_cleared");
  pending_advance = true;
  state = GAME_STATES.FEEDBACK;
}

void ChoiceGame::_set_feedback(std::string_view message_key, Color color) {
  feedback_text = language_manager->get_text(message_key);
  feedback_color = color;
  feedback_timer = web_build ? std::min(settings.FEEDBACK_DURATION, settings.FPS)
                             : settings.FEEDBACK_DURATION;
}

void ChoiceGame::update() {
  if (feedback_timer > 0) {
    // The message shows, then goes, frame by frame: every frame of the countdown draws.
    changed_ = true;
    feedback_timer -= 1;
    if (feedback_timer == 0 && state == GAME_STATES.FEEDBACK) _advance_after_feedback();
  }
  _note_screen_change();
}

void ChoiceGame::_advance_after_feedback() {
  if (!pending_advance) {
    state = GAME_STATES.PLAYING;
    return;
  }
  if (level_manager->next_trial()) {
    _prepare_trial();
    return;
  }
  const LevelInfo info = level_manager->get_level_info();
  summary_lines = {score_line(LEVEL_SCORE_PREFIX, info.score, info.total_questions)};
  if (level_manager->is_last_level()) {
    state = GAME_STATES.GAME_COMPLETE;
    _finish_session("completed");
  } else {
    state = GAME_STATES.LEVEL_COMPLETE;
  }
}

void ChoiceGame::_start_new_game() {
  total_score = 0;
  total_trials = 0;
  // A message still counting down from a question left with Esc belongs to the last game.
  feedback_timer = 0;
  start_level(0);
}

void ChoiceGame::_go_next_level() {
  level_manager->next_level();
  start_level(level_manager->current_level);
}

void ChoiceGame::start_level(int level_index) {
  _ensure_session_started();
  level_manager->start_level(level_index);
  study_screens = level_manager->study_screens;
  study_index = 0;
  _prepare_trial();
}

void ChoiceGame::_prepare_trial() {
  const Trial* trial = level_manager->get_current_trial();
  // The response time of this question counts from the first frame that shows its answers.
  answers_shown_at_.reset();
  _layout(trial ? static_cast<int>(trial->options.size()) : 0);
  keyboard_focus_index = 0;
  pending_advance = false;
  study_phase = trial != nullptr && !trial->study_text.empty();
  state = GAME_STATES.PLAYING;
  trial_serial_ += 1;
}

// --- Session hooks -------------------------------------------------------------------------

void ChoiceGame::report_log_status(const LogStatus& status) {
  if (status.ok) {
    if (!session_logger.has_pending()) log_failure_reported_ = false;
    return;
  }
  // Said once per failing stretch; the rows are kept and written once the log can be.
  if (!log_failure_reported_) {
    std::fprintf(stderr, "session log: %s\n", status.message.c_str());
    log_failure_reported_ = true;
  }
}

void ChoiceGame::_ensure_session_started() {
  if (session_active) return;
  report_log_status(session_logger.start(language_manager->get_current_language()));
  session_active = true;
}

void ChoiceGame::_finish_session(std::string_view status) {
  if (!session_active) return;
  session_active = false;
  report_log_status(session_logger.finish(status));
  _write_progress_report();
}

void ChoiceGame::flush_session_log() {
  if (session_logger.has_pending()) report_log_status(session_logger.flush_pending());
  if (trial_logger.has_pending()) {
    report_trial_status(trial_logger.flush_pending(session_logger.log_dir));
  }
}

void ChoiceGame::report_trial_status(const LogStatus& status) {
  if (status.ok) {
    if (!trial_logger.has_pending()) trial_failure_reported_ = false;
    return;
  }
  // Said once per failing stretch; the rows are kept and written once the log can be.
  if (!trial_failure_reported_) std::fprintf(stderr, "trial log: %s\n", status.message.c_str());
  trial_failure_reported_ = true;
}

void ChoiceGame::_record_trial(const TrialRow& row) {
  report_trial_status(trial_logger.record(session_logger.log_dir, row));
}

// --- The record of play ------------------------------------------------------------------

std::filesystem::path ChoiceGame::report_path() const {
  return report_file(session_logger.log_dir, session_logger.game_key);
}

PlayHistory ChoiceGame::_read_history() const {
  return read_play_history(session_logger.log_file(), trial_logger.log_file(session_logger.log_dir),
                           record_content);
}

void ChoiceGame::_write_progress_report() {
  const PlayHistory history = _read_history();
  const ReportContext context{language_manager->get_title(), format_local_time(local_time_now())};
  const std::string html = progress_report_html(history, *language_manager, context);
  if (const std::optional<std::string> problem = replace_file_durably(report_path(), html)) {
    // Said once per failing stretch; the next session writes the report whole again.
    if (!report_failure_reported_) std::fprintf(stderr, "report: %s\n", problem->c_str());
    report_failure_reported_ = true;
    return;
  }
  report_failure_reported_ = false;
  persist_files(session_logger.log_dir.string());
}

void ChoiceGame::_open_progress() {
  progress_view = _progress_view(_read_history());
  state = GAME_STATES.PROGRESS;
}

ProgressView ChoiceGame::_progress_view(const PlayHistory& history) const {
  const TextSource& text = *language_manager;
  ProgressView view;
  view.title = text.get_text("progress_title");
  view.back_hint = text.get_text("progress_back");
  std::error_code ignored;
  view.report_line =
      std::filesystem::is_regular_file(report_path(), ignored)
          ? fill_placeholders(text.get_text("progress_report"), {{"path", path_to_utf8(report_path())}})
          : text.get_text("progress_report_missing");
  const std::vector<const PlayedSession*> recent =
      history.recent_answered(PROGRESS_RECENT_SESSIONS);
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

std::vector<CsvLogFile*> ChoiceGame::log_files() {
  // The trial log lies beside the session log, wherever that is now.
  return {&session_logger.file(), &trial_logger.file(session_logger.log_dir)};
}

void ChoiceGame::take_back_set_aside_rows(const std::filesystem::path& fallback_dir) {
  report_log_status(session_logger.file().take_back_set_aside(fallback_dir));
  report_trial_status(trial_logger.file(session_logger.log_dir).take_back_set_aside(fallback_dir));
}

// --- Drawing -------------------------------------------------------------------------------

void ChoiceGame::draw() {
  assert(screen && "draw needs the window; the frame loop has already shut it down");
  _reset_web_content_blocks();
  answers_drawn_ = false;
  SDL_Surface* surface = screen->surface();
  const Color background = palette("BACKGROUND");
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, background.r, background.g, background.b));
  if (state == GAME_STATES.MENU) {
    ui_renderer->draw_menu();
  } else if (state == GAME_STATES.PLAYING || state == GAME_STATES.FEEDBACK) {
    _draw_gameplay();
    if (feedback_timer > 0) ui_renderer->draw_feedback(feedback_text, feedback_color);
  } else if (state == GAME_STATES.LEVEL_COMPLETE) {
    ui_renderer->draw_level_complete(summary_lines, false);
  } else if (state == GAME_STATES.GAME_COMPLETE) {
    ui_renderer->draw_game_complete({score_line(TOTAL_SCORE_PREFIX, total_score, total_trials)});
  } else if (state == GAME_STATES.LICENSE) {
    ui_renderer->draw_license(license_scroll_offset);
  } else if (state == GAME_STATES.PROGRESS) {
    ui_renderer->draw_progress(progress_view);
  }
  present_if_changed();
  changed_ = false;
  // The player sees a new screen only now. SDL stamps a press when it takes it from the
  // system, at the start of the next frame, so the second click of a double-click made while
  // a slow frame was drawn carries a stamp from after that frame: the guard runs from here.
  if (change_not_yet_drawn_) {
    screen_changed_at_ = ticks();
    change_not_yet_drawn_ = false;
  }
  // The first frame that shows a question's answers starts its response time. It is in the
  // window now: presented, or the same picture the window already shows.
  if (answers_drawn_ && !answers_shown_at_) answers_shown_at_ = ticks();
}

void ChoiceGame::present_if_changed() {
  // A static screen draws the same picture every frame; presenting it again would only
  // copy the same pixels to the window. The fingerprint costs far less than the copy.
  const SDL_Surface* surface = screen->surface();
  const std::uint64_t drawn = fingerprint(surface);
  if (!present_needed_ && surface == presented_surface_ && drawn == presented_fingerprint_) return;
  screen->present();
  presented_surface_ = surface;
  presented_fingerprint_ = drawn;
  present_needed_ = false;
}

void ChoiceGame::_layout(int option_count) {
  const int board_width = std::min(1120, settings.SCREEN_WIDTH - 80);
  const int board_x = floor_div(settings.SCREEN_WIDTH - board_width, 2);
  const int columns = class_settings.OPTION_COLUMNS;
  const int rows = std::max(1, floor_div(option_count + columns - 1, columns));

  int prompt_lines = 1;
  if (const Trial* trial = level_manager->current_trial) {
    prompt_lines += static_cast<int>(std::count(trial->prompt.begin(), trial->prompt.end(), '\n'));
  }
  const bool tall = prompt_lines > 4;
  const int max_button = tall ? 96 : 126;
  const int max_board = tall ? 460 : 380;

  const int space = settings.SCREEN_HEIGHT - TOP_MARGIN - BOARD_GAP - BOTTOM_MARGIN;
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
    const int row = index / columns;
    const int column = index % columns;
    option_rects.push_back({board_x + column * (button_width + GAP),
                            top + row * (button_height + GAP), button_width, button_height});
  }
}

const Font& ChoiceGame::_sized_font(int size) {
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

  if (!option_rects.empty() && keyboard_focus_index >= 0 &&
      keyboard_focus_index < static_cast<int>(option_rects.size())) {
    // The light ring gets a dark edge, so that it stands out on the white answers and the
    // near-white ground alike.
    const Color* accent = settings.COLORS.find("ACCENT");
    draw_rect_focus(surface, option_rects[keyboard_focus_index], accent ? *accent : FALLBACK_ACCENT,
                    palette("BLACK"), FOCUS_EDGE_WIDTH);
  }
}

// --- Study screens and picture questions -----------------------------------------------------

bool ChoiceGame::level_study_active() const {
  return !study_screens.empty() && study_index < static_cast<int>(study_screens.size());
}

void ChoiceGame::_advance_study() { study_index += 1; }

void ChoiceGame::_decorate_board(const Trial&, Rect) {}

void ChoiceGame::_draw_image_row(Rect board, const std::vector<std::string>& images) {
  constexpr int ROW_GAP = 12;
  const int count = std::max(1, static_cast<int>(images.size()));
  const int per_width = (board.width - 40 - ROW_GAP * (count - 1)) / count;  // truncated
  const int size = std::max(48, std::min(board.height - 32, per_width));
  std::vector<SDL_Surface*> kept;
  for (const std::string& name : images) {
    if (SDL_Surface* icon = load_icon(name, size)) kept.push_back(icon);
  }
  if (kept.empty()) return;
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
  int used = 52;
  if (!record.title.empty()) used += text_line;
  if (picture != nullptr) used += picture->h + 14;
  const int room = board.height - used;

  int line_size = settings.FONT_SIZE_MEDIUM;
  int line_step = text_line + 4;
  const int line_count = static_cast<int>(record.lines.size());
  if (line_count > 0 && line_step * line_count > room) {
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
  _draw_center_text({board.x, board.bottom() + 16, board.width, small_line},
                    text.get_text("study_continue"), *ui_renderer->font_small,
                    settings.FONT_SIZE_SMALL, 700);
}

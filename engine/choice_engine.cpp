// The engine's game object: construction, the frame loop, the state machine with its
// input, and the game's flow; the question screen and the study screens have files of
// their own.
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
#include "shared/raster.h"
#include "shared/senior_helpers.h"

namespace {

// Summary lines of the score screens; the numbers follow.
constexpr std::string_view LEVEL_SCORE_PREFIX = "이번 단계 점수 ";
constexpr std::string_view TOTAL_SCORE_PREFIX = "전체 점수 ";
// The longest sleep of a still screen before the loop looks again. Nothing is due while it
// sleeps (an event ends the sleep at once); the bound only keeps a lost wake-up short.
constexpr int IDLE_WAIT_MS = 1000;

std::string score_line(std::string_view prefix, int score, int total) {
  return std::string(prefix) + std::to_string(score) + " / " + std::to_string(total);
}

void shutdown_windowing() {
  while (TTF_WasInit() > 0) TTF_Quit();
  SDL_Quit();
}

}  // namespace

// --- Construction and the frame loop ----------------------------------------------------

ChoiceGame::ChoiceGame(GameContent content, ClassSettings class_settings_in,
                       std::optional<bool> web_build_override)
    : class_settings(class_settings_in),
      settings(content.settings),
      web_build(web_build_override.value_or(IS_WEB_PLATFORM)),
      feedback_color(content.settings.COLORS.get("SUCCESS")),
      session_logger(std::string(class_settings_in.SESSION_NAME)) {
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
  record = std::make_unique<RecordKeeper>(session_logger, *language_manager, std::move(content.record));
}

ChoiceGame::~ChoiceGame() {
  // A session that ended in the last frame still gets its report.
  if (record) record->write_due_report();
}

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
  // After the frame is on the screen: the player never waits on the report for it.
  record->write_due_report();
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
          screen->present_on_next_frame();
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
  // What the record needs is read before check_answer, which may count the answer.
  AnswerEvent answer;
  answer.trial = level_manager->get_current_trial();
  answer.position = level_manager->get_level_info();
  answer.option_index = option_index;
  answer.input = input;
  // Unsigned difference: right across the clock's wrap after 49 days too.
  if (answers_shown_at_) answer.response_ms = static_cast<Uint32>(ticks() - *answers_shown_at_);
  answer.right = level_manager->check_answer(option_index);
  total_trials += 1;
  if (answer.right) total_score += 1;
  answer.total_right = total_score;
  record->answered(answer);
  if (answer.right) {
    _set_feedback("correct", palette("SUCCESS"));
  } else {
    _set_feedback("wrong", palette("ERROR"));
  }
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

void ChoiceGame::_ensure_session_started() {
  if (session_active) return;
  record->session_started(language_manager->get_current_language());
  session_active = true;
}

void ChoiceGame::_finish_session(std::string_view status) {
  if (!session_active) return;
  session_active = false;
  // The report is rewritten after the next frame is on the screen (write_due_report).
  record->session_ended(status);
}

void ChoiceGame::flush_session_log() { record->flush(); }

std::vector<CsvLogFile*> ChoiceGame::log_files() { return record->log_files(); }

void ChoiceGame::take_back_set_aside_rows(const std::filesystem::path& fallback_dir) {
  record->take_back_set_aside(fallback_dir);
}

void ChoiceGame::_open_progress() {
  progress_view = make_progress_view(record->read_history(), *language_manager,
                                     record->report_path(), PROGRESS_RECENT_SESSIONS);
  state = GAME_STATES.PROGRESS;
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
  screen->present_if_changed();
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

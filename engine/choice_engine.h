// The four-choice engine shared by a family of quiz games: the window and frame loop, the
// question screen, the state machine with its input handling, scoring and feedback timing,
// the session hooks, and the optional study screens and picture questions. A game supplies
// its content (settings, level manager, texts) and three class settings; nothing here knows
// any one game.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/content_block.h"
#include "engine/frame_clock.h"
#include "platform/font.h"
#include "platform/screen.h"
#include "platform/sdl_handles.h"
#include "record/play_history.h"
#include "record/trial_log.h"
#include "shared/choice_content.h"
#include "shared/shared_session_logger.h"
#include "ui/progress_screen.h"
#include "ui/ui.h"

// What one turn of the frame loop did: whether the loop goes on, and whether it drew.
struct FrameOutcome {
  bool running = true;
  bool drew = false;
};
// How long after the screen changes a pointer or finger press still does nothing. Older
// adults double-click habitually, also where one press is wanted, and the second press must
// not act on the screen the first one opened (answering a question nobody has seen yet).
// Systems take two presses as a double-click when the second comes within 500 ms (the
// Windows default) or 400 ms (GNOME's default; macOS's is of the same order); a practised
// hand's two presses come about 100-250 ms apart. Older adults make about twice as many
// double-click errors as the young, more often with presses too far apart for those limits,
// so their intervals spread further. A deliberate press on a screen that has only just
// appeared cannot come sooner than 300 ms: noticing the change alone is a simple visual
// reaction of about 200-250 ms in adults, slower with age, before the hand moves at all. So
// 300 ms catches the second press of a usual double-click without swallowing meant presses;
// a slower double-click gets through, and a longer guard would start to eat the quick
// presses of a caregiver who knows the game. Keys are never guarded: a key press is meant.
inline constexpr Uint32 PRESS_GUARD_MS = 300;

// The three settings a game's subclass overrides.
struct ClassSettings {
  std::string_view CAPTION;
  std::string_view SESSION_NAME;
  int OPTION_COLUMNS;
};

// What a game hands the engine: its settings, how to make its two collaborators, and what
// the record of answers needs to know about its questions (kinds, labels, reality options).
struct GameContent {
  ChoiceSettings settings;
  std::function<std::unique_ptr<TextSource>()> make_language_manager;
  std::function<std::unique_ptr<LevelManagerContract>()> make_level_manager;
  RecordContent record;
};

// How many of the latest sessions the progress screen sums up and shows one by one.
inline constexpr std::size_t PROGRESS_RECENT_SESSIONS = 10;

// A picture fitted into a square of `max_size` pixels (never enlarged), loaded once per name
// and size from assets/icons and cached for the whole run; nullptr when it cannot be loaded
// (the failure is cached too). The cache lives until `clear_icon_cache` or the end of the run.
SDL_Surface* load_icon(const std::string& file_name, int max_size);
void clear_icon_cache();

class ChoiceGame {
 public:
  static constexpr ClassSettings DEFAULT_CLASS_SETTINGS{"인지 훈련", "choice_game", 2};

  // Process set-up, SDL and SDL_ttf, the window, its caption, the frame clock, then the
  // collaborators and the state fields. Throws std::runtime_error naming what failed.
  // `web_build` selects the browser build's behaviour (no text in the canvas, content
  // blocks, the shorter feedback); it is the platform's build flag unless a test sets it.
  explicit ChoiceGame(GameContent content, ClassSettings class_settings = DEFAULT_CLASS_SETTINGS,
                      std::optional<bool> web_build = std::nullopt);
  virtual ~ChoiceGame();
  ChoiceGame(const ChoiceGame&) = delete;
  ChoiceGame& operator=(const ChoiceGame&) = delete;

  // Runs the frame loop until the window is closed, then shuts SDL down. A frame that
  // drew waits on the frame clock; a frame with nothing to draw sleeps until an event comes.
  void run();
  // One turn of the loop without its wait: handle_events, update, then draw only when the
  // picture may have changed (needs_draw). `running` is what handle_events gave.
  FrameOutcome run_frame();
  // The per-frame operations, in the order the loop calls them.
  bool handle_events();
  void update();
  void draw();

  // True when something may have changed the picture since the last draw: an event the
  // game acts on, a running countdown, a window that needs its picture again, or
  // mark_changed. Without one of these the picture and the page's state are as last drawn.
  bool needs_draw() const { return changed_; }
  // Says that the game was changed from outside its own events and countdown (the browser
  // page's actions), so the next frame draws.
  void mark_changed() { changed_ = true; }
  // Sleeps until an event is waiting or `timeout_ms` has passed; takes no event.
  void wait_for_events(int timeout_ms);

  void start_level(int level_index);
  void _finish_session(std::string_view status);
  // Writes session and trial rows that an earlier failure kept back; reports a failure on
  // stderr.
  void flush_session_log();
  // Every CSV log this game writes; the entry's start-up and closing steps go through each.
  std::vector<CsvLogFile*> log_files();
  // Moves the rows an earlier run set aside in `fallback_dir` back into the logs, before any
  // new row; a failure is said on stderr like any other failure of the log.
  void take_back_set_aside_rows(const std::filesystem::path& fallback_dir);

  // Question screen.
  void _layout(int option_count);
  const Font& _sized_font(int size);
  void _draw_fitted_text(Rect rect, const std::string& text);
  int _fitted_text_size(Rect rect, const std::string& text);
  void _draw_center_text(Rect rect, const std::string& text, const Font& font, int font_size,
                         int weight = 800);
  static StyleValue _css_color(const StyleValue& value);
  void _reset_web_content_blocks();
  void _add_web_content_block(Rect rect, const std::string& text, std::vector<StyleEntry> style);
  std::vector<ContentBlock> _build_web_content_blocks() const;
  void _draw_gameplay();

  // Game flow.
  void _ensure_session_started();
  void _prepare_trial();
  void _set_feedback(std::string_view message_key, Color color);
  // Answers with `option_index` as `input` gave it, and writes the answer's trial row.
  void _handle_choice(int option_index, InputKind input = InputKind::keyboard);
  void _advance_after_feedback();
  void _start_new_game();
  void _go_next_level();
  // `input` says how the press came (a mouse, or a finger on a touch screen).
  void _pointer_pressed(Point pointer_pos, InputKind input = InputKind::mouse);
  // A press while a question is up, by key or pointer: turns a study page, leaves the study
  // phase, or answers with `option_index` (outside the answers: no answer).
  void _press_while_playing(int option_index, InputKind input);

  // The record of play.
  // Opens the progress screen: reads both logs afresh and builds what it shows.
  void _open_progress();
  // What the progress screen shows for `history`.
  ProgressView _progress_view(const PlayHistory& history) const;
  // Both logs read back from the log directory.
  PlayHistory _read_history() const;
  // Rewrites the caregiver's report from both logs; a failure is said once on stderr.
  void _write_progress_report();
  // The report file beside the logs.
  std::filesystem::path report_path() const;
  // Appends the answer's row to the trial log; a failure is said once on stderr and the row
  // is kept for the next write.
  void _record_trial(const TrialRow& row);

  // Study screens and picture questions.
  bool level_study_active() const;
  void _advance_study();
  void _draw_image_row(Rect board, const std::vector<std::string>& images);
  void _draw_study_panel(const Trial& trial);
  void _draw_study_screen();
  virtual void _decorate_board(const Trial& trial, Rect icon_rect);

  const ClassSettings class_settings;
  const ChoiceSettings settings;
  const bool web_build;

  WindowPtr window;
  std::unique_ptr<Screen> screen;
  FrameClock clock;

  std::unique_ptr<TextSource> language_manager;
  std::unique_ptr<LevelManagerContract> level_manager;
  std::unique_ptr<UIRenderer> ui_renderer;

  std::string_view state = GAME_STATES.MENU;
  int feedback_timer = 0;
  std::string feedback_text;
  Color feedback_color;
  std::vector<Rect> option_rects;
  int keyboard_focus_index = 0;
  std::vector<std::string> summary_lines;
  long long license_scroll_offset = 0;
  int total_score = 0;
  int total_trials = 0;
  bool pending_advance = false;
  bool study_phase = false;
  std::vector<StudyScreen> study_screens;
  int study_index = 0;
  SessionLogger session_logger;
  // One row per answer, in the session log's folder.
  TrialLogger trial_logger;
  bool session_active = false;
  std::vector<ContentBlock> _web_content_blocks;

  Rect board_rect;
  Rect prompt_rect;

  // What the content says about its questions, for the record of play.
  const RecordContent record_content;
  // What the progress screen shows while it is open.
  ProgressView progress_view;
  // Milliseconds on a monotonic clock (SDL_GetTicks), the clock SDL stamps its events with:
  // the press guard compares an event's stamp with the time the screen last changed, and a
  // response time is the difference of two readings. Tests hand in their own.
  std::function<Uint32()> ticks = SDL_GetTicks;

 private:
  // What the player sees, as far as a press is concerned: the screen, the question (counted
  // by `trial_serial_`), the study page and whether the question is in its study phase.
  struct ShownScreen {
    std::string_view state;
    int trial_serial = 0;
    int study_index = 0;
    bool study_phase = false;
    bool operator==(const ShownScreen& other) const {
      return state == other.state && trial_serial == other.trial_serial &&
             study_index == other.study_index && study_phase == other.study_phase;
    }
  };
  // Records the time when what the player sees differs from what was seen last time; the
  // draw step moves that time on to when the new screen is first drawn.
  void _note_screen_change();
  // True for a press stamped before the last screen change or less than PRESS_GUARD_MS after.
  bool _press_guarded(Uint32 timestamp) const;

  Color palette(std::string_view key) const { return settings.COLORS.get(key); }
  void report_log_status(const LogStatus& status);
  void report_trial_status(const LogStatus& status);
  // Shows the drawn surface in the window when it differs from what the window shows.
  void present_if_changed();

  std::map<int, std::unique_ptr<Font>> _font_cache;
  // The fitted story size by text and rectangle size: the fit is the same every frame.
  std::map<std::tuple<std::string, int, int>, int> fitted_sizes_;
  bool log_failure_reported_ = false;
  bool trial_failure_reported_ = false;
  bool report_failure_reported_ = false;
  // The running session's id on its trial rows, made new when a session starts.
  std::string trial_session_id_;
  // When the window first showed the current question's answers; empty until a frame with
  // them is drawn. `answers_drawn_` says the frame being drawn holds them.
  std::optional<Uint32> answers_shown_at_;
  bool answers_drawn_ = false;
  // What the window shows: the surface and the fingerprint of its pixels at the last
  // present, and whether the window asked to be shown again (exposed, resized).
  const SDL_Surface* presented_surface_ = nullptr;
  std::uint64_t presented_fingerprint_ = 0;
  bool present_needed_ = true;
  // Whether the picture may differ from the last one drawn (needs_draw).
  bool changed_ = true;
  // The press guard's record: what was on the screen and when that last changed.
  std::optional<ShownScreen> shown_screen_;
  Uint32 screen_changed_at_ = 0;
  // A change noted but not yet drawn: drawing it moves `screen_changed_at_` on to that time.
  bool change_not_yet_drawn_ = false;
  int trial_serial_ = 0;
};

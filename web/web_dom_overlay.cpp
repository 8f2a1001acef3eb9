// The browser overlay: the dialog records, the state payload and its one-line JSON text, the
// page bridge with its de-duplicated hand-over, the capturing renderer, and the page's four
// actions. It changes one game object from outside and calls the page only through HostPage.
#include "web/web_dom_overlay.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

#include "web/json_writer.h"

namespace web_dom_overlay {

namespace {

// The fixed texts of one dialog; its lines come from the engine.
struct ModalTexts {
  std::string_view kicker;
  std::string_view title;
  std::string_view body;
  std::string_view primary_action;
  std::string_view primary_label;
  std::string_view secondary_action;
  std::string_view secondary_label;
};

constexpr ModalTexts LEVEL_COMPLETE_MODAL{
    "ROUND CLEAR", "단계를 마쳤습니다",
    "다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.", "next", "다음 단계", "menu",
    "메인으로"};
constexpr ModalTexts GAME_COMPLETE_MODAL{
    "COMPLETE", "모든 단계를 마쳤습니다", "메인으로 돌아가면 다시 처음부터 시작할 수 있습니다.",
    "menu", "메인으로", "", ""};
constexpr ModalTexts LICENSE_MODAL{
    "GUIDE", "게임 안내", "메인으로 돌아가기 버튼이나 Esc 키로 빠져나올 수 있습니다.", "menu",
    "메인으로", "", ""};

ModalRecord make_modal(const ModalTexts& texts, std::vector<std::string> lines) {
  return {std::string(texts.kicker),          std::string(texts.title),
          std::string(texts.body),            std::move(lines),
          std::string(texts.primary_action),  std::string(texts.primary_label),
          std::string(texts.secondary_action), std::string(texts.secondary_label)};
}

// The states in which the page shows the status bar and the question's texts are all others.
constexpr std::array<std::string_view, 4> INACTIVE_STATES = {
    GAME_STATES.MENU, GAME_STATES.LEVEL_COMPLETE, GAME_STATES.GAME_COMPLETE, GAME_STATES.LICENSE};

bool is_active(std::string_view state) {
  for (std::string_view inactive : INACTIVE_STATES) {
    if (state == inactive) return false;
  }
  return true;
}

void append_style_value(std::string& out, const StyleValue& value) {
  std::visit(
      [&out](const auto& held) {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, long long>) {
          out += std::to_string(held);
        } else if constexpr (std::is_same_v<Held, double>) {
          json_writer::append_number(out, held);
        } else if constexpr (std::is_same_v<Held, std::string>) {
          json_writer::append_string(out, held);
        } else {
          json_writer::append_list(
              out, held, [](std::string& text, int item) { text += std::to_string(item); });
        }
      },
      value);
}

void append_content_block(std::string& out, const ContentBlock& block) {
  json_writer::ObjectWriter object(out);
  object.integer("x", block.x);
  object.integer("y", block.y);
  object.integer("w", block.w);
  object.integer("h", block.h);
  object.text("text", block.text);
  for (const StyleEntry& entry : block.style) append_style_value(object.key(entry.first), entry.second);
}

// The text form a page script would give a number it returned: whole numbers without a
// fraction (below 1e21, where scripts switch to an exponent), others in the shortest form.
std::string number_text(double value) {
  const bool whole = std::trunc(value) == value && std::fabs(value) < 1e21;
  if (!whole) return json_writer::shortest_text(value);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return buffer;
}

// --- The page's actions ---------------------------------------------------------------------

void start_first_level(ChoiceGame& game) {
  _reset_start_fields(game);
  game.start_level(0);
}

// Which action applies in which states, and what it does; the canvas gets the focus after.
struct ActionRow {
  std::string_view action;
  std::array<std::string_view, 3> states;  // empty entries match no state
  void (*effect)(ChoiceGame&);
};

constexpr std::array<ActionRow, 4> ACTION_TABLE = {{
    {"start", {GAME_STATES.MENU, "", ""}, start_first_level},
    {"guide", {GAME_STATES.MENU, "", ""}, _open_guide},
    {"next", {GAME_STATES.LEVEL_COMPLETE, "", ""}, _advance_level},
    {"menu", {GAME_STATES.LEVEL_COMPLETE, GAME_STATES.GAME_COMPLETE, GAME_STATES.LICENSE}, _go_menu},
}};

}  // namespace

// --- Dialog records and the payload -------------------------------------------------------------

ModalRecord _capture_level_complete(const std::vector<std::string>& summary_lines) {
  return make_modal(LEVEL_COMPLETE_MODAL, summary_lines);
}

ModalRecord _capture_game_complete(const std::vector<std::string>& summary_lines) {
  return make_modal(GAME_COMPLETE_MODAL, summary_lines);
}

ModalRecord _capture_license() { return make_modal(LICENSE_MODAL, {}); }

StatePayload _build_payload(const ChoiceGame& game, const OverlayCapture& capture) {
  const std::string_view state = game.state;
  const bool menu = state == GAME_STATES.MENU;
  const bool active = is_active(state);

  // A dialog state shows its dialog even when nothing was captured this frame.
  std::optional<ModalRecord> modal = capture.modal;
  if (!modal) {
    if (state == GAME_STATES.LICENSE) {
      modal = _capture_license();
    } else if (state == GAME_STATES.GAME_COMPLETE) {
      modal = _capture_game_complete({});
    } else if (state == GAME_STATES.LEVEL_COMPLETE) {
      modal = _capture_level_complete({});
    }
  }
  const HudRecord hud = capture.hud.value_or(HudRecord{});

  StatePayload payload;
  payload.menuVisible = menu;
  payload.hudVisible = active;
  payload.modalVisible = modal.has_value();
  payload.blockPointer = menu || modal.has_value();
  payload.leftLines = hud.left_lines;
  payload.rightLines = hud.right_lines;
  payload.centerLine = hud.center_line;
  if (active) {
    payload.contentBlocks = game._build_web_content_blocks();
    payload.toastText = capture.toast;
  }
  if (modal) {
    payload.modalKicker = modal->modalKicker;
    payload.modalTitle = modal->modalTitle;
    payload.modalBody = modal->modalBody;
    payload.modalLines = modal->modalLines;
    payload.primaryAction = modal->primaryAction;
    payload.primaryLabel = modal->primaryLabel;
    payload.secondaryAction = modal->secondaryAction;
    payload.secondaryLabel = modal->secondaryLabel;
  }
  return payload;
}

std::string encode_payload(const StatePayload& payload) {
  std::string out;
  {
    json_writer::ObjectWriter object(out);
    object.boolean("menuVisible", payload.menuVisible);
    object.boolean("hudVisible", payload.hudVisible);
    object.boolean("modalVisible", payload.modalVisible);
    object.boolean("blockPointer", payload.blockPointer);
    object.texts("leftLines", payload.leftLines);
    object.texts("rightLines", payload.rightLines);
    object.text("centerLine", payload.centerLine);
    json_writer::append_list(object.key("contentBlocks"), payload.contentBlocks,
                             append_content_block);
    object.text("toastText", payload.toastText);
    object.text("modalKicker", payload.modalKicker);
    object.text("modalTitle", payload.modalTitle);
    object.text("modalBody", payload.modalBody);
    object.texts("modalLines", payload.modalLines);
    object.text("primaryAction", payload.primaryAction);
    object.text("primaryLabel", payload.primaryLabel);
    object.text("secondaryAction", payload.secondaryAction);
    object.text("secondaryLabel", payload.secondaryLabel);
  }
  return out;
}

// --- The page bridge --------------------------------------------------------------------------

BrowserOverlayBridge::BrowserOverlayBridge(HostPage* page) : page_(page) {}

// Asked on every call, never remembered: a page may publish or replace its object at any time.
HostPage* BrowserOverlayBridge::_bridge() const {
  return page_ != nullptr && page_->has_game_ui() ? page_ : nullptr;
}

void BrowserOverlayBridge::focus() {
  if (HostPage* page = _bridge()) page->focus_canvas();
}

std::optional<std::string> BrowserOverlayBridge::consume_action() {
  HostPage* page = _bridge();
  if (page == nullptr) return std::nullopt;
  const PageValue value = page->consume_action();
  switch (value.kind) {
    case PageValue::Kind::none:
      return std::nullopt;
    case PageValue::Kind::boolean:
      if (!value.boolean) return std::nullopt;
      return std::string("true");
    case PageValue::Kind::number:
      // Zero and NaN are the numbers a page script counts as false.
      if (value.number == 0 || std::isnan(value.number)) return std::nullopt;
      return number_text(value.number);
    case PageValue::Kind::text:
    case PageValue::Kind::other:
      if (value.text.empty()) return std::nullopt;
      return value.text;
  }
  return std::nullopt;
}

void BrowserOverlayBridge::sync(const StatePayload& payload) {
  HostPage* page = _bridge();
  if (page == nullptr) return;
  std::string text = encode_payload(payload);
  if (_cache == text) return;
  // Remembered before the hand-over, so a failed hand-over is not repeated with this text.
  _cache = text;
  page->set_state(text);
}

// --- The capturing renderer ---------------------------------------------------------------------

CapturingRenderer::CapturingRenderer(UIRenderer&& drawn, OverlayCapture& capture)
    : UIRenderer(drawn.screen, drawn.lang, drawn.settings, std::move(drawn.font_large),
                 std::move(drawn.font_medium), std::move(drawn.font_small)),
      capture_(capture) {
  assert(font_large && font_medium && font_small &&
         "the renderer being replaced must still hold its three fonts");
}

void CapturingRenderer::draw_menu() {}

void CapturingRenderer::draw_top_bar(const std::vector<std::string>& left_lines,
                                     const std::optional<std::string>& center_line,
                                     const std::optional<std::vector<std::string>>& right_lines) {
  capture_.hud = HudRecord{left_lines, center_line.value_or(std::string()),
                           right_lines.value_or(std::vector<std::string>{})};
}

void CapturingRenderer::draw_feedback(std::string_view text, Color) {
  capture_.toast = std::string(text);
}

void CapturingRenderer::draw_level_complete(const std::vector<std::string>& summary_lines, bool) {
  capture_.modal = _capture_level_complete(summary_lines);
}

void CapturingRenderer::draw_game_complete(const std::vector<std::string>& summary_lines) {
  capture_.modal = _capture_game_complete(summary_lines);
}

void CapturingRenderer::draw_license(long long) { capture_.modal = _capture_license(); }

// --- The installed overlay ----------------------------------------------------------------------

WebOverlay::WebOverlay(ChoiceGame& game_ref, HostPage* page) : game(game_ref), bridge(page) {
  if (game.ui_renderer) {
    game.ui_renderer = std::make_unique<CapturingRenderer>(std::move(*game.ui_renderer), capture);
  }
}

FrameOutcome WebOverlay::run_frame() {
  const bool running = game.handle_events();
  update();
  if (!game.needs_draw()) return {running, false};
  draw();
  // After the page has the frame's state: the player never waits on the report for it.
  game.record->write_due_report();
  return {running, true};
}

void WebOverlay::update() {
  const std::optional<std::string> action = bridge.consume_action();
  // An action may change the state the picture and the payload show.
  if (action) game.mark_changed();
  _handle_action(game, action, bridge);
  game.update();
}

void WebOverlay::draw() {
  capture = {};
  game._reset_web_content_blocks();
  game.draw();
  bridge.sync(_build_payload(game, capture));
}

std::unique_ptr<WebOverlay> apply_web_dom_overlay(ChoiceGame& game, std::string_view,
                                                  HostPage* page, bool web_build) {
  // The bundle names the game within the family; nothing here depends on it.
  if (!web_build) return nullptr;
  return std::make_unique<WebOverlay>(game, page);
}

void _handle_action(ChoiceGame& game, const std::optional<std::string>& action,
                    BrowserOverlayBridge& bridge) {
  if (!action) return;
  for (const ActionRow& row : ACTION_TABLE) {
    if (*action != row.action) continue;
    for (std::string_view state : row.states) {
      if (!state.empty() && game.state == state) {
        row.effect(game);
        bridge.focus();
        return;
      }
    }
    return;
  }
}

void _reset_start_fields(ChoiceGame& game) {
  game.total_score = 0;
  game.total_trials = 0;
  game.license_scroll_offset = 0;
  game.summary_lines.clear();
  game.feedback_text.clear();
  game.feedback_timer = 0;
}

void _go_menu(ChoiceGame& game) {
  // From a level's score screen this ends the running session; elsewhere none is running.
  if (game.state != GAME_STATES.MENU && game.state != GAME_STATES.GAME_COMPLETE) {
    game._finish_session("stopped");
  }
  game.license_scroll_offset = 0;
  game.feedback_text.clear();
  game.feedback_timer = 0;
  game.summary_lines.clear();
  game.state = GAME_STATES.MENU;
}

void _advance_level(ChoiceGame& game) {
  // The page's 다음 단계 does what the game's own press on the level score does.
  game._go_next_level();
}

void _open_guide(ChoiceGame& game) {
  game.license_scroll_offset = 0;
  game.state = GAME_STATES.LICENSE;
}

void _leave_for_page_exit(ChoiceGame& game) {
  if (!game.session_active) return;
  game._finish_session("stopped");
  // Every state with a running session is one the start screen can be reached from; the
  // session is already finished, so going there writes nothing more.
  _go_menu(game);
  // Changed between frames: the next frame draws the start screen and hands it to the page.
  game.mark_changed();
}

std::string session_record_json(const ChoiceGame& game) {
  const SessionLogger& logger = game.session_logger;
  if (!game.session_active || !logger.started_at) return "";
  const std::optional<std::string> row = logger.row_at_last_change("stopped");
  if (!row) return "";
  const std::vector<std::string> columns(SESSION_LOG_COLUMNS.begin(), SESSION_LOG_COLUMNS.end());
  std::string out = "{\"file\": ";
  out += json_string(logger.log_file().generic_string());
  out += ", \"header\": ";
  out += json_string(csv_row(columns));
  out += ", \"row\": ";
  out += json_string(*row);
  out += ", \"session\": ";
  out += json_string(std::to_string(logger.started_at->time_since_epoch().count()));
  out += '}';
  return out;
}

}  // namespace web_dom_overlay

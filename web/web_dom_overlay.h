// The browser overlay: the bridge to the hosting page, the dialog records, the state
// payload and its JSON text, the renderer captures, the page's four actions, and what the
// page keeps of a running session. It wraps one game object from outside; the engine's code
// is the same in both builds. Everything here runs natively too, against a page the caller
// hands in, so it is tested natively.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/choice_engine.h"
#include "engine/content_block.h"
#include "platform/host_page.h"
#include "ui/ui.h"
#include "web/json_writer.h"

// Names follow the overlay module; the namespace keeps the leading underscores legal.
namespace web_dom_overlay {

// The status bar as last drawn in a frame.
struct HudRecord {
  std::vector<std::string> left_lines;
  std::string center_line;
  std::vector<std::string> right_lines;
  friend bool operator==(const HudRecord&, const HudRecord&) = default;
};

// A dialog: its texts and up to two buttons with the actions they send back.
struct ModalRecord {
  std::string modalKicker;
  std::string modalTitle;
  std::string modalBody;
  std::vector<std::string> modalLines;
  std::string primaryAction;
  std::string primaryLabel;
  std::string secondaryAction;
  std::string secondaryLabel;
  friend bool operator==(const ModalRecord&, const ModalRecord&) = default;
};

// What the captures recorded during one frame's drawing.
struct OverlayCapture {
  std::optional<HudRecord> hud;
  std::string toast;
  std::optional<ModalRecord> modal;
};

// The state record handed to the page, its seventeen fields in order.
struct StatePayload {
  bool menuVisible = false;
  bool hudVisible = false;
  bool modalVisible = false;
  bool blockPointer = false;
  std::vector<std::string> leftLines;
  std::vector<std::string> rightLines;
  std::string centerLine;
  std::vector<ContentBlock> contentBlocks;
  std::string toastText;
  std::string modalKicker;
  std::string modalTitle;
  std::string modalBody;
  std::vector<std::string> modalLines;
  std::string primaryAction;
  std::string primaryLabel;
  std::string secondaryAction;
  std::string secondaryLabel;
  friend bool operator==(const StatePayload&, const StatePayload&) = default;
};

ModalRecord _capture_level_complete(const std::vector<std::string>& summary_lines);
ModalRecord _capture_game_complete(const std::vector<std::string>& summary_lines);
ModalRecord _capture_license();

// The payload for the game's state and what the captures recorded this frame.
StatePayload _build_payload(const ChoiceGame& game, const OverlayCapture& capture);

// One line of pure-ASCII JSON: keys in order, one space after each separating comma and
// colon, shortest round-trip fractions, \u escapes in lower case with surrogate pairs;
// invalid UTF-8 is replaced by U+FFFD, never passed through.
std::string encode_payload(const StatePayload& payload);
// A JSON string literal of `text` under the same rules, quotes included.
using json_writer::json_string;

// The program's side of the page: focus, one pending action, the state hand-over.
class BrowserOverlayBridge {
 public:
  // `page` may be nullptr (no page: every operation does nothing).
  explicit BrowserOverlayBridge(HostPage* page);

  void focus();
  // The pending action as text, or absent ("nothing", "", false and 0 mean none).
  std::optional<std::string> consume_action();
  // Hands the payload over when its text differs from the last one handed over.
  void sync(const StatePayload& payload);

  std::optional<std::string> _cache;  // the text last handed over

 private:
  // The page's game interface, looked up anew on every call; nullptr when it is missing.
  HostPage* _bridge() const;

  HostPage* page_;
};

// The renderer of the browser build: the six screen operations become captures.
class CapturingRenderer : public UIRenderer {
 public:
  // Takes over the fonts of `drawn`, the renderer it replaces.
  CapturingRenderer(UIRenderer&& drawn, OverlayCapture& capture);
  void draw_menu() override;
  void draw_top_bar(const std::vector<std::string>& left_lines,
                    const std::optional<std::string>& center_line,
                    const std::optional<std::vector<std::string>>& right_lines) override;
  void draw_feedback(std::string_view text, Color color) override;
  void draw_level_complete(const std::vector<std::string>& summary_lines, bool is_last_level) override;
  void draw_game_complete(const std::vector<std::string>& summary_lines) override;
  void draw_license(long long scroll_offset) override;

 private:
  OverlayCapture& capture_;
};

// The overlay installed on one game: the bridge, the capture record and the wrapped steps.
// The game's renderer writes into `capture`, so the overlay must outlive every draw of the game.
class WebOverlay {
 public:
  WebOverlay(ChoiceGame& game, HostPage* page);
  WebOverlay(const WebOverlay&) = delete;
  WebOverlay& operator=(const WebOverlay&) = delete;

  // One turn of the browser's frame: the game's events, then update, then draw only when
  // the picture may have changed (the game's needs_draw); a frame with nothing to do builds
  // no picture and no payload. `running` is what the game's handle_events gave.
  FrameOutcome run_frame();
  // Takes one action from the page and handles it, then the game's own update step.
  void update();
  // A fresh capture record, the game's own draw step, then the payload to the page.
  void draw();

  ChoiceGame& game;
  BrowserOverlayBridge bridge;
  OverlayCapture capture;
};

// Installs the overlay on `game` in the browser build (`web_build`), replacing its renderer
// with the captures; outside it returns nullptr and leaves the game as it was.
std::unique_ptr<WebOverlay> apply_web_dom_overlay(ChoiceGame& game, std::string_view bundle,
                                                  HostPage* page, bool web_build);

void _handle_action(ChoiceGame& game, const std::optional<std::string>& action,
                    BrowserOverlayBridge& bridge);
void _reset_start_fields(ChoiceGame& game);
void _go_menu(ChoiceGame& game);
void _advance_level(ChoiceGame& game);
// "guide" on the start screen: the guide, from its top.
void _open_guide(ChoiceGame& game);

// The page is being closed or reloaded: a running session is finished as "stopped" (its row
// appended and its save started) and the game goes to the start screen, so a page the browser
// keeps and shows again starts afresh. Without a running session nothing changes.
void _leave_for_page_exit(ChoiceGame& game);

// What the page keeps in its own storage while a session runs, so that a session whose page
// dies unclosed can be recovered at the next start: one line of JSON with "file" (the log
// file's path), "header" (its header row), "row" (the session's row as if stopped at its
// last answer) and "session" (the session's start, unique within one run); "" while no
// session runs.
std::string session_record_json(const ChoiceGame& game);

}  // namespace web_dom_overlay

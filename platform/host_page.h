// What the browser build needs from the web page that hosts it, and the program's one
// read of the page's canvas metrics. The desktop build has no page: its implementation
// answers "absent" without touching anything; the browser build reads the page's global.
#pragma once

#include <optional>
#include <string>

// The hosting page contract.
//
// The page publishes two global objects; the program runs without either of them.
//
// `window.__quarnCanvasMetrics` (read, never written, each time a press is mapped to a
// position on the drawing surface). Plain numbers, every one in client pixels of the page,
// any of which may be missing:
//   left, top                      where the canvas's top-left corner lies in the client area
//   width, height                  the size the canvas is shown at; missing or not above 0
//                                  makes the object unusable for mapping
//   clientX, clientY               the pointer position the page last recorded
//   viewportWidth, viewportHeight  the size of the page's viewport
// The page keeps it up to date between frames; the values read are those at the time the
// press is handled.
//
// `window.__quarnGameUi` (looked up anew on every call):
//   focusCanvas()      gives the game canvas the keyboard focus; called after the program
//                      has handled one of the page's actions; its result is ignored.
//   consumeAction()    returns the name of one pending action and removes it, or nothing,
//                      "" or false when none is pending; called once per frame, at the
//                      start of the update step. A text longer than 4,096 UTF-8 bytes
//                      counts as nothing (no action name is that long).
//   setState(text)     receives the state record as one line of JSON, each time it differs
//                      from the last one handed over; its result is ignored.
//
// Actions the page sends: "start" from its own start screen, "next" and "menu" from the
// buttons of the result dialogs. Any other name, or one sent in a state where it does not
// apply, is ignored.
//
// What the program relies on: the page shows its start screen while `menuVisible` is set,
// draws the status bar lines, every content block over the canvas at the block's rectangle
// of the logical screen, the feedback text and the dialog with its buttons, and keeps
// pointer presses away from the canvas while `blockPointer` is set.
//
// Failures: every failure of a call to the page (a missing object, a missing method, a
// method that throws, a value of the wrong kind) is ignored. Without the metrics, presses
// use the event's own coordinates; without the game interface no action arrives and no
// state is handed over.

// The page's canvas metrics as read at one moment; a member is empty when the page does
// not publish it as a number.
struct CanvasMetrics {
  std::optional<double> left;
  std::optional<double> top;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> clientX;
  std::optional<double> clientY;
  std::optional<double> viewportWidth;
  std::optional<double> viewportHeight;
};

// The page's `window.__quarnCanvasMetrics` read now; absent outside the browser build, when
// the page has no such object, or when anything fails on the way.
std::optional<CanvasMetrics> get_web_canvas_metrics();

// A value a page method returned, as the program sees it; the program decides what a value
// means (the page bridge turns "nothing", "", false and 0 into "no action").
struct PageValue {
  enum class Kind { none, boolean, number, text, other };
  Kind kind = Kind::none;
  bool boolean = false;
  double number = 0;
  std::string text;  // the text of a text, or the page's text form of any other value
};

// The hosting page's game interface, `window.__quarnGameUi`, looked up anew on every call.
// Every call survives a missing object, a missing method and a method that throws.
class HostPage {
 public:
  virtual ~HostPage() = default;
  // True when the page has published its game interface now.
  virtual bool has_game_ui() = 0;
  // focusCanvas(); a failure is ignored.
  virtual void focus_canvas() = 0;
  // consumeAction(); a failure, or a text of more than 4,096 bytes, gives Kind::none.
  virtual PageValue consume_action() = 0;
  // setState(text); a failure is ignored.
  virtual void set_state(const std::string& text) = 0;
};

// The page this program runs in: the real one in the browser build, nullptr on the desktop.
HostPage* host_page();

// Makes files written under `directory` survive a reload of the page (the browser build
// keeps them in the browser's storage); does nothing on the desktop.
void persist_files(const std::string& directory);

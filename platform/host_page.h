// What the browser build needs from the web page that hosts it, and the program's one
// read of the page's canvas metrics. The desktop build has no page: its implementation
// answers "absent" without touching anything; the browser build reads the page's global.
#pragma once

#include <optional>
#include <string>

// How long, in milliseconds, the page keeps pointer presses off the canvas after a screen of
// its own closed, and off its buttons after one of them acted: the time within which the
// second click of a double-click arrives. web/page/page.js holds the same value (a unit test
// keeps the two equal).
inline constexpr int PAGE_PRESS_GUARD_MS = 300;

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
// Actions the page sends: "start" and "guide" from its own start screen (the game, and the
// guide, which holds the notice that the game neither diagnoses nor treats dementia), "next"
// and "menu" from the buttons of the result dialogs. Any other name, or one sent in a state
// where it does not apply ("guide" applies on the start screen only), is ignored.
//
// What the program relies on: the page shows its start screen while `menuVisible` is set,
// draws the status bar lines, every content block over the canvas at the block's rectangle
// of the logical screen, the feedback text and the dialog with its buttons, and keeps
// pointer presses away from the canvas while `blockPointer` is set and for
// PAGE_PRESS_GUARD_MS after it clears, so that the second click of a double-click on the
// button that closed a screen cannot answer the question under it. A pointer press on a page
// button within PAGE_PRESS_GUARD_MS after a page button acted does nothing, so a double-click
// sends one action. A Space or Enter press that a page button took is the page's until the
// key is released: none of its key events, auto-repeats included, reaches the program (SDL
// listens for keys on the window), so a held key cannot act again in the game.
//
// The session log in the browser. The page mounts the browser's storage at the log folder
// and loads it before the program starts. The program writes its files there with ordinary
// file calls, then asks the page to keep them:
//   `window.__quarnLogStore.save(directory)`  saves the files under `directory` (a failure
//       is the page's to report). A file whose name ends in ".csv" is a log that only grows:
//       the bytes this page appended since its last save are appended to the stored file
//       (without their header line when the stored file already has one), so that any number
//       of tabs of the game keep every row, in order; any other file is replaced whole. The
//       page then brings its own copies up to date, keeping what the program wrote meanwhile.
//       Until a save has landed, the page keeps the appends in synchronous storage, so that
//       rows written just before the page closed or died are merged at the next start.
//   Without the store the files stay in the page's memory for this visit.
// Functions the program exports for the page, callable between frames once it runs:
//   `_nubello_page_closing()`   the page is being closed or reloaded (`pagehide`): a running
//       session is finished as "stopped", its row appended and its save started, and the
//       game returns to the start screen.
//   `_nubello_session_record()` a pointer to one line of JSON (UTF-8, zero-terminated) while
//       a session runs, else to "": {"file", "header", "row", "session"}, the log file, its
//       header row, the session's row as if stopped at its last answer, and an identifier of
//       the session unique within the run. The page keeps it in synchronous storage when a
//       game starts, after each answer and when it is hidden; a session whose page died
//       without closing is appended from it at the next start, as that row. The record of a
//       session goes in the same write that keeps the session's own row, so each session is
//       written once.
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

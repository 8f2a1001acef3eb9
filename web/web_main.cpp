// The browser entry: the banner, the game with the page overlay installed, and the frame
// loop run by the browser's main loop, one frame per turn, so the page's script runs
// between any two frames. When the loop ends or a frame fails, the running session is
// finished as "stopped" and SDL is shut down; the process itself stays. Two functions are
// exported for the page: one for when the page is closed, one for the record it keeps of a
// running session (see platform/host_page.h).
#include <SDL.h>
#include <SDL_ttf.h>
#include <emscripten/emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/entry.h"
#include "app/game.h"
#include "platform/host_page.h"
#include "platform/platform_utils.h"
#include "web/web_dom_overlay.h"

namespace {

// The bundle identifier of this game within the family that shares the overlay.
constexpr const char* BUNDLE_ID = "orbela_75";

// Everything one browser run owns, from the game's construction to the last frame.
struct WebRun {
  std::unique_ptr<Game> game;
  std::unique_ptr<web_dom_overlay::WebOverlay> overlay;
};

// The run the browser's main loop is driving, for the functions the page calls between
// frames; null before the game is built and after the run has ended.
WebRun* current_run = nullptr;

void report_failure(const char* what) { std::fprintf(stderr, "누벨로: %s\n", what); }

// Finishes a running session as "stopped", writes kept-back log rows, then lets the game go
// before SDL and SDL_ttf are shut down.
void shut_down(std::unique_ptr<WebRun> run) {
  current_run = nullptr;
  if (run->game) {
    try {
      run->game->_finish_session("stopped");
      run->game->flush_session_log();
    } catch (const std::exception& failure) {
      report_failure(failure.what());
    } catch (...) {
      report_failure("the session could not be closed");
    }
  }
  run->overlay.reset();
  run->game.reset();
  while (TTF_WasInit() > 0) TTF_Quit();
  SDL_Quit();
}

// One frame: the canvas events, the page's action and the countdown, then, when something
// may have changed, the drawing and the state handed to the page. The browser's main loop
// calls it and owns `arg`.
void run_frame(void* arg) {
  WebRun* run = static_cast<WebRun*>(arg);
  bool running = false;
  try {
    // A frame in which nothing can have changed draws nothing and hands nothing over.
    running = run->overlay ? run->overlay->run_frame().running : run->game->run_frame().running;
  } catch (const std::exception& failure) {
    report_failure(failure.what());
    running = false;
  } catch (...) {
    report_failure("a frame failed");
    running = false;
  }
  if (running) return;
  emscripten_cancel_main_loop();
  // The main loop held the run since run_web handed it over; take it back to end it.
  shut_down(std::unique_ptr<WebRun>(run));
}

}  // namespace

// Starts the browser run and returns; the browser's main loop then calls one frame per turn
// at the game's frame rate.
void run_web() {
  print_banner();
  auto run = std::make_unique<WebRun>();
  try {
    run->game = std::make_unique<Game>();
    run->overlay = web_dom_overlay::apply_web_dom_overlay(*run->game, BUNDLE_ID, host_page(),
                                                          IS_WEB_PLATFORM);
  } catch (const std::exception& failure) {
    report_failure(failure.what());
    shut_down(std::move(run));
    return;
  } catch (...) {
    report_failure("the game could not start");
    shut_down(std::move(run));
    return;
  }
  const int fps = run->game->settings.FPS;
  current_run = run.get();
  // The browser's main loop owns the run from here until the frame that ends it.
  emscripten_set_main_loop_arg(run_frame, run.release(), fps, 0);
}

// Called by the page while it is being closed or reloaded (between two frames): a running
// session is finished as "stopped" and its row saved. Survives any failure, since the page
// calls it on its way out.
extern "C" EMSCRIPTEN_KEEPALIVE void nubello_page_closing() {
  if (current_run == nullptr || !current_run->game) return;
  try {
    web_dom_overlay::_leave_for_page_exit(*current_run->game);
  } catch (const std::exception& failure) {
    report_failure(failure.what());
  } catch (...) {
    report_failure("the session could not be closed");
  }
}

// Called by the page: the record of the running session as one line of JSON, "" when none
// runs. The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* nubello_session_record() {
  static std::string text;
  text.clear();
  if (current_run == nullptr || !current_run->game) return text.c_str();
  try {
    text = web_dom_overlay::session_record_json(*current_run->game);
  } catch (...) {
    text.clear();
  }
  return text.c_str();
}

int main() {
  run_web();
  return 0;
}

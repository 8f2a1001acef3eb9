// The banner and the desktop entry: settings, banner, the game and its loop, then the
// closing steps (finish a running session, write any kept-back log rows, shut SDL down).
#include "app/entry.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "app/game.h"
#include "app/settings.h"
#include "content/language.h"
#include "platform/platform_utils.h"

std::string banner_text() {
  const std::string rule(60, '=');
  return rule + "\n" + std::string(GAME_TITLE) + "\n" + std::string(GAME_SUBTITLE) + "\n" + rule +
         "\n" + "현재 플랫폼: " + get_platform() + "\n";
}

void print_banner() {
  const std::string text = banner_text();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

int run_desktop() {
  loaded_settings();
  print_banner();
  int status = 0;
  std::unique_ptr<Game> game;
  try {
    game = std::make_unique<Game>();
    // A display smaller than the logical screen gets a smaller window showing the whole
    // picture, not a window running off the display's edges.
    fit_window_to_display(game->window.get());
    game->run();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "누벨로: %s\n", failure.what());
    status = 1;
  }
  if (game) {
    game->_finish_session("stopped");
    game->flush_session_log();
    game.reset();  // its fonts and window go while the libraries are still up
  }
  while (TTF_WasInit() > 0) TTF_Quit();
  SDL_Quit();
  return status;
}

// The banner and the desktop entry: settings, banner, the game with the rows an earlier run
// set aside taken back, its loop, then the closing steps (finish a running session, write
// or set aside every log's kept-back rows, shut SDL down).
#include "app/entry.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <exception>
#include <memory>

#include "app/game.h"
#include "app/settings.h"
#include "content/language.h"
#include "platform/platform_utils.h"
#include "platform/process.h"
#include "platform/utf8_path.h"

std::string banner_text() {
  const std::string rule(60, '=');
  return rule + "\n" + std::string(GAME_TITLE) + "\n" + std::string(GAME_SUBTITLE) + "\n" + rule +
         "\n" + "현재 플랫폼: " + get_platform() + "\n";
}

void print_banner() {
  write_standard_output(banner_text());
}

std::string startup_failure_text(std::string_view reason) {
  return std::string(GAME_TITLE) + "를 시작하지 못했습니다: " + std::string(reason);
}

std::string set_aside_line(const SetAsideReport& report) {
  using Outcome = SetAsideReport::Outcome;
  const std::string log_file = path_to_utf8(report.log_file);
  switch (report.outcome) {
    case Outcome::nothing_waiting:
      return {};
    case Outcome::set_aside:
      return "누벨로: 게임 기록을 " + log_file + "에 저장하지 못해(" + report.log_problem +
             ") 남은 기록을 " + path_to_utf8(report.fallback_file) +
             "에 보관했습니다. 게임 폴더에 쓸 수 있게 되면 다음에 게임을 켤 때 원래 기록 "
             "파일로 옮겨집니다.";
    case Outcome::lost: {
      const std::string fallback = report.fallback_file.empty()
                                       ? std::string("사용자 폴더")
                                       : path_to_utf8(report.fallback_file);
      return "누벨로: 게임 기록을 " + log_file + "에 저장하지 못했고(" + report.log_problem + ") " +
             fallback + "에도 보관하지 못해(" + report.fallback_problem +
             ") 이번 기록을 잃었습니다. 두 곳 중 한 곳에 쓸 수 있게 해 주세요.";
    }
  }
  return {};
}

std::vector<std::string> close_logs(ChoiceGame& game,
                                    const std::optional<std::filesystem::path>& fallback_dir) {
  std::vector<std::string> lines;
  for (CsvLogFile* log : game.log_files()) {
    std::string line = set_aside_line(log->set_aside_pending(fallback_dir));
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

int run_desktop() {
  loaded_settings();
  print_banner();
  int status = 0;
  std::unique_ptr<Game> game;
  std::optional<std::filesystem::path> fallback_dir;
  try {
    game = std::make_unique<Game>();
    // A display smaller than the logical screen gets a smaller window showing the whole
    // picture, not a window running off the display's edges.
    fit_window_to_display(game->window.get());
    fallback_dir = get_user_data_dir(USER_DATA_ORG, USER_DATA_APP);
    // Rows an earlier run had to set aside come back first, even if nobody plays this time.
    if (fallback_dir) game->take_back_set_aside_rows(*fallback_dir);
    game->run();
  } catch (const std::exception& failure) {
    report_to_player(GAME_TITLE, {startup_failure_text(failure.what())});
    status = 1;
  }
  std::vector<std::string> unwritten;
  if (game) {
    game->_finish_session("stopped");
    unwritten = close_logs(*game, fallback_dir);
    game.reset();  // its fonts and window go while the libraries are still up
  }
  // Said once the window is gone, so that nothing stands in front of a message box.
  if (!unwritten.empty()) {
    report_to_player(GAME_TITLE, unwritten);
    status = 1;
  }
  while (TTF_WasInit() > 0) TTF_Quit();
  SDL_Quit();
  return status;
}

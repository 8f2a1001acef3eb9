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

ClosingReport close_logs(ChoiceGame& game,
                         const std::optional<std::filesystem::path>& fallback_dir) {
  ClosingReport closing;
  for (CsvLogFile* log : game.log_files()) {
    const SetAsideReport report = log->set_aside_pending(fallback_dir);
    std::string line = set_aside_line(report);
    if (line.empty()) continue;
    closing.lines.push_back(std::move(line));
    if (report.outcome == SetAsideReport::Outcome::lost) closing.lost = true;
  }
  return closing;
}

std::string closing_summary(const ClosingReport& report) {
  if (report.lines.empty()) return {};
  if (report.lost) {
    return "이번 게임 기록을 저장하지 못했습니다. 게임 폴더에도 이 컴퓨터의 사용자 폴더에도 "
           "쓸 수 없었습니다. 아래 내용을 도와주시는 분께 보여 주세요.";
  }
  return "이번 게임 기록은 잃지 않았습니다. 게임 폴더에 쓸 수 없어 이 컴퓨터의 사용자 폴더에 "
         "따로 보관했고, 게임 폴더에 쓸 수 있게 되면 다음에 게임을 켤 때 그곳으로 옮깁니다. "
         "이 창은 그대로 닫으셔도 됩니다.";
}

int run_desktop() {
  // A limit on the size of files (ulimit -f) then fails the write that would pass it, and
  // its rows are kept like any other unwritten row, instead of ending the game mid-session.
  keep_running_past_file_size_limit();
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
  ClosingReport unwritten;
  if (game) {
    game->_finish_session("stopped");
    unwritten = close_logs(*game, fallback_dir);
    game.reset();  // its fonts and window go while the libraries are still up
  }
  // Said once the window is gone, so that nothing stands in front of a message box. Rows
  // kept in the per-user folder are a warning: nothing of the player's was lost.
  if (!unwritten.lines.empty()) {
    report_to_player(GAME_TITLE, unwritten.lines, closing_summary(unwritten),
                     unwritten.lost ? ReportGravity::failure : ReportGravity::warning);
    status = 1;
  }
  while (TTF_WasInit() > 0) TTF_Quit();
  SDL_Quit();
  return status;
}

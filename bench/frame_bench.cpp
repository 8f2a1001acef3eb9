// One frame of each screen of the game, drawn by the real engine onto a 1440 x 900 window
// surface under SDL's dummy video driver, beside a bare frame that only clears the same
// surface and presents it. Compare the medians as ratios (bench/frames.sh prints them).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/game.h"
#include "content/constants.h"

namespace {

GameContent bench_content() {
  GameContent content = game_content();
  content.settings = make_settings({1440, 900});
  return content;
}

void BM_BareClearAndPresent(benchmark::State& state) {
  SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 1440, 900, SDL_WINDOW_RESIZABLE);
  for (auto _ : state) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {}
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 251, 249, 252));
    SDL_UpdateWindowSurface(window);
  }
  SDL_DestroyWindow(window);
}
BENCHMARK(BM_BareClearAndPresent);

// A frame of the game in the state that `enter` leads it to.
template <typename Enter>
void run_frames(benchmark::State& state, Enter enter) {
  ChoiceGame game(bench_content(), Game::CLASS_SETTINGS, false);
  game.session_logger.log_dir = std::filesystem::temp_directory_path() / "nubello-bench-logs";
  enter(game);
  for (auto _ : state) {
    game.handle_events();
    game.draw();
  }
}

void BM_StartScreen(benchmark::State& state) { run_frames(state, [](ChoiceGame&) {}); }
void BM_Question(benchmark::State& state) {
  run_frames(state, [](ChoiceGame& game) { game._start_new_game(); });
}
void BM_QuestionWithFeedback(benchmark::State& state) {
  run_frames(state, [](ChoiceGame& game) {
    game._start_new_game();
    game._handle_choice(0);
    game.feedback_timer = 1 << 30;  // the message stays for the whole run
  });
}
void BM_LevelScore(benchmark::State& state) {
  run_frames(state, [](ChoiceGame& game) {
    game.summary_lines = {"이번 단계 점수 3 / 4"};
    game.state = GAME_STATES.LEVEL_COMPLETE;
  });
}
void BM_TotalScore(benchmark::State& state) {
  run_frames(state, [](ChoiceGame& game) {
    game.total_score = 61;
    game.total_trials = 80;
    game.state = GAME_STATES.GAME_COMPLETE;
  });
}
void BM_Guide(benchmark::State& state) {
  run_frames(state, [](ChoiceGame& game) { game.state = GAME_STATES.LICENSE; });
}
// The progress screen with all three kinds and ten sessions.
void BM_ProgressScreen(benchmark::State& state) {
  run_frames(state, [](ChoiceGame& game) {
    ProgressView& view = game.progress_view;
    view.title = "나의 기록";
    view.empty = false;
    view.last_header = "지난번 게임";
    view.recent_header = "최근 10번 게임";
    for (const char* label : {"마음 읽기", "속뜻 알기", "틀린 믿음"}) {
      view.kinds.push_back({label, {true, 0.75, "40개 중 30개"}, {true, 0.8, "400개 중 320개"}});
    }
    view.trend_title = "게임마다 맞힌 비율 (왼쪽이 오래된 것)";
    for (int i = 0; i < 10; ++i)
      view.trend.push_back(
          {0.5 + i / 20.0, std::to_string(50 + 5 * i) + "%", "3/" + std::to_string(i + 1)});
    view.report_line =
        "보호자용 보고서 파일: "
        "/home/user/nubello/session_logs/orbela_75_theory_of_mind_report.html";
    view.back_hint = "Esc 키를 누르거나 화면을 누르면 처음 화면으로 돌아갑니다.";
    game.state = GAME_STATES.PROGRESS;
  });
}
BENCHMARK(BM_StartScreen);
BENCHMARK(BM_Question);
BENCHMARK(BM_QuestionWithFeedback);
BENCHMARK(BM_LevelScore);
BENCHMARK(BM_TotalScore);
BENCHMARK(BM_Guide);
BENCHMARK(BM_ProgressScreen);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}

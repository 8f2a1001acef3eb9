// A long record read back: a trial log of 1,000,000 rows by default (12,500 sessions of 80
// answers, one a day, as the game writes them; NUBELLO_RECORD_ROWS, which bench/record.sh
// --rows sets, asks for another multiple of 80) and its session log, from which the progress
// screen's figures and the caregiver's report are built, beside a bare read of the trial
// log's bytes. Compare the medians as ratios (bench/record.sh prints them).
#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "app/game.h"
#include "content/language.h"
#include "content/levels.h"
#include "platform/durable_append.h"
#include "record/progress_report.h"
#include "shared/shared_session_logger.h"
#include "record/trial_log.h"

namespace {

constexpr int ANSWERS_PER_SESSION = 80;
constexpr long long DEFAULT_ROWS = 1'000'000;

// The sessions of the record: NUBELLO_RECORD_ROWS trial rows (DEFAULT_ROWS without it), 80 to
// a session. Anything but a positive multiple of 80 that fits ends the program.
int session_count() {
  static const int count = [] {
    long long rows = DEFAULT_ROWS;
    if (const char* text = std::getenv("NUBELLO_RECORD_ROWS")) {
      char* end = nullptr;
      errno = 0;
      rows = std::strtoll(text, &end, 10);
      if (end == text || *end != '\0' || errno == ERANGE || rows <= 0 ||
          rows % ANSWERS_PER_SESSION != 0 || rows / ANSWERS_PER_SESSION > 1'000'000) {
        std::fprintf(stderr,
                     "record bench: NUBELLO_RECORD_ROWS must be a positive multiple of %d up "
                     "to 80,000,000, not \"%s\"\n",
                     ANSWERS_PER_SESSION, text);
        std::exit(2);
      }
    }
    return static_cast<int>(rows / ANSWERS_PER_SESSION);
  }();
  return count;
}

struct Record {
  std::filesystem::path dir;
  std::filesystem::path sessions;
  std::filesystem::path trials;
};

// Written once per run into the temporary folder.
const Record& record() {
  static const Record files = [] {
    Record made;
    made.dir = std::filesystem::temp_directory_path() / "nubello-record-bench";
    std::filesystem::create_directories(made.dir);
    made.sessions = made.dir / "orbela_75_theory_of_mind_sessions.csv";
    made.trials = made.dir / "orbela_75_theory_of_mind_trials.csv";
    std::ofstream sessions(made.sessions, std::ios::binary);
    std::ofstream trials(made.trials, std::ios::binary);
    sessions << csv_row({SESSION_LOG_COLUMNS.begin(), SESSION_LOG_COLUMNS.end()});
    trials << csv_row({TRIAL_LOG_COLUMNS.begin(), TRIAL_LOG_COLUMNS.end()});
    std::mt19937 rng(11);
    using namespace std::chrono;
    const local_days first_day{year{2015} / January / 1};
    for (int s = 0; s < session_count(); ++s) {
      const LocalTime start = first_day + days{s} + hours{10};
      const std::string started = format_local_time(start);
      int right = 0;
      for (int a = 0; a < ANSWERS_PER_SESSION; ++a) {
        const int level = a / 4;
        const std::vector<std::string_view> kinds = get_level_config(level).kinds;
        const std::string_view kind = kinds[rng() % kinds.size()];
        const std::span<const BankItem> bank = find_bank(kind);
        const std::size_t item = rng() % bank.size();
        const bool correct = rng() % 5 != 0;
        right += correct ? 1 : 0;
        TrialRow row;
        row.session_started_at = started;
        row.level = level + 1;
        row.question = a % 4 + 1;
        row.kind = std::string(kind);
        row.item = static_cast<int>(item) + 1;
        row.answer = std::string(bank[item].answer);
        row.chosen = correct ? row.answer : std::string(bank[item].wrong[rng() % 3]);
        row.correct = correct;
        row.response_ms = 800 + static_cast<long long>(rng() % 9000);
        row.input = static_cast<InputKind>(rng() % 3);
        trials << csv_row(trial_row_fields(row));
      }
      sessions << csv_row({"orbela_75_theory_of_mind", "completed", started,
                           format_local_time(start + minutes{18}), "1080", "ko", "0",
                           std::to_string(right), std::to_string(ANSWERS_PER_SESSION - right), "0",
                           "0", std::to_string(right)});
    }
    return made;
  }();
  return files;
}

void BM_ReadTrialLogBytes(benchmark::State& state) {
  const Record& files = record();
  std::string buffer(1 << 20, '\0');
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ifstream in(files.trials, std::ios::binary);
    bytes = 0;
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
      bytes += static_cast<std::size_t>(in.gcount());
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["rows"] = static_cast<double>(session_count()) * ANSWERS_PER_SESSION;
}
BENCHMARK(BM_ReadTrialLogBytes)->Unit(benchmark::kMillisecond);

// What the progress screen shows: both logs read, the last session and the last ten by kind.
void BM_ProgressScreenFigures(benchmark::State& state) {
  const Record& files = record();
  const RecordContent content = game_record_content();
  for (auto _ : state) {
    const PlayHistory history = read_play_history(files.sessions, files.trials, content);
    const std::vector<const PlayedSession*> recent = history.recent_answered(10);
    int right = 0;
    for (std::size_t k = 0; k < content.kinds.size(); ++k) {
      right += sum_tallies(std::span(recent).last(1), k).right + sum_tallies(recent, k).right;
    }
    benchmark::DoNotOptimize(right);
    if (history.sessions.size() != static_cast<std::size_t>(session_count())) {
      state.SkipWithError("the record did not read whole");
    }
  }
}
BENCHMARK(BM_ProgressScreenFigures)->Unit(benchmark::kMillisecond);

// The caregiver's report: both logs read and the page built.
void BM_Report(benchmark::State& state) {
  const Record& files = record();
  const RecordContent content = game_record_content();
  const LanguageManager texts;
  std::size_t size = 0;
  for (auto _ : state) {
    const PlayHistory history = read_play_history(files.sessions, files.trials, content);
    const std::string html =
        progress_report_html(history, texts, {"누벨로", "2025-04-01T10:00:00"});
    size = html.size();
    benchmark::DoNotOptimize(size);
  }
  state.counters["KB"] = static_cast<double>(size) / 1e3;
}
BENCHMARK(BM_Report)->Unit(benchmark::kMillisecond);

// The same, written to its file as the game does after a session (synced to disk).
void BM_ReportWritten(benchmark::State& state) {
  const Record& files = record();
  const RecordContent content = game_record_content();
  const LanguageManager texts;
  const std::filesystem::path report = report_file(files.dir, "orbela_75_theory_of_mind");
  for (auto _ : state) {
    const PlayHistory history = read_play_history(files.sessions, files.trials, content);
    if (replace_file_durably(
            report, progress_report_html(history, texts, {"누벨로", "2025-04-01T10:00:00"}))) {
      state.SkipWithError("cannot write the report");
    }
  }
}
BENCHMARK(BM_ReportWritten)->Unit(benchmark::kMillisecond);

}  // namespace

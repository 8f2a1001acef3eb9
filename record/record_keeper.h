// The record of play as the engine sees it: the engine says what happened (a session
// started, an answer was given, the session ended) and the keeper writes the session and
// trial rows, says each failing log once on stderr, rewrites the caregiver's report after
// a session (once the frame that ends it is on the screen) and reads the history back for
// the progress screen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/play_history.h"
#include "record/trial_log.h"
#include "content/game_contract.h"
#include "shared/shared_session_logger.h"

// One answer, as the engine saw it. `trial` may be null (no question was current): then
// only the counters move.
struct AnswerEvent {
  const Trial* trial = nullptr;
  LevelInfo position;     // where the player stood when answering
  int option_index = 0;   // the option pressed
  bool right = false;
  int total_right = 0;    // right answers of the session so far, this one included
  // Milliseconds from the first frame that showed the options to the press; absent when no
  // frame had shown them yet.
  std::optional<std::uint32_t> response_ms;
  InputKind input = InputKind::keyboard;
};

class RecordKeeper {
 public:
  // `session_logger` is the engine's; the keeper drives it and never outlives it.
  // `texts` gives the report its fixed texts; `content` says what the game's kinds are.
  RecordKeeper(SessionLogger& session_logger, const TextSource& texts, RecordContent content);

  // Starts the session's row (its start time and language); a failure is said once.
  void session_started(std::string_view language);
  // Counts the answer in the session's row and appends its trial row.
  void answered(const AnswerEvent& event);
  // Appends the session's row with `status` and marks the report due.
  void session_ended(std::string_view status);

  // Rewrites the report when a session ended since it was last written; the engine calls it
  // after a frame is presented, so the player never waits on it for the next screen.
  void write_due_report();
  bool report_due() const { return report_due_; }

  // Writes rows that an earlier failure kept back, and a report still due.
  void flush();
  // Every CSV log of the game: the session log and the trial log beside it.
  std::vector<CsvLogFile*> log_files();
  // Moves rows an earlier run set aside in `fallback_dir` back into the logs.
  void take_back_set_aside(const std::filesystem::path& fallback_dir);

  // Both logs read back from the log folder.
  PlayHistory read_history() const;
  // The report file beside the logs.
  std::filesystem::path report_path() const;
  const RecordContent& content() const { return content_; }

  TrialLogger trial_logger;

 private:
  // Says a failure of one file once per failing stretch; a success ends the stretch once
  // nothing is waiting any more.
  struct FailureNotice {
    std::string_view what;
    bool said = false;
    void report(const LogStatus& status, bool still_waiting);
  };

  SessionLogger& session_logger_;
  const TextSource& texts_;
  const RecordContent content_;
  FailureNotice session_notice_{"session log"};
  FailureNotice trial_notice_{"trial log"};
  FailureNotice report_notice_{"report"};
  bool report_due_ = false;
  // The running session's id on its trial rows, made new when a session starts.
  std::string session_id_;
};

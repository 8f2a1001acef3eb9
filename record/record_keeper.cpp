// Writes what the engine says happened into the session and trial logs and the report.
#include "record/record_keeper.h"

#include <cstdio>
#include <utility>

#include "platform/durable_append.h"
#include "platform/host_page.h"
#include "record/progress_report.h"

// Members are built in declaration order, and trial_logger is declared before session_logger_, so
// it must take its key from the parameter: the member reference is not bound yet. Both references
// are only borrowed, so their objects must outlive the keeper.
RecordKeeper::RecordKeeper(SessionLogger& session_logger, const TextSource& texts,
                           RecordContent content)
    : trial_logger(session_logger.game_key),
      session_logger_(session_logger),
      texts_(texts),
      content_(std::move(content)) {}

// A success with rows still waiting leaves `said` as it is, so fail, partial success, fail prints
// one line; only a success with nothing waiting lets the next failure be printed.
void RecordKeeper::FailureNotice::report(const LogStatus& status, bool still_waiting) {
  if (status.ok) {
    if (!still_waiting) said = false;
    return;
  }
  // Said once per failing stretch; the rows are kept and written once the file can be.
  if (!said) std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(what.size()), what.data(),
                          status.message.c_str());
  said = true;
}

void RecordKeeper::session_started(std::string_view language) {
  // The id is made before the start is attempted, so the session's trial rows share a new id even
  // if that start reports a failure.
  session_id_ = new_session_id();
  session_notice_.report(session_logger_.start(std::string(language)),
                         session_logger_.has_pending());
}

void RecordKeeper::answered(const AnswerEvent& event) {
  if (event.trial != nullptr) {
    const Trial& trial = *event.trial;
    TrialRow row;
    row.session_started_at = session_logger_.started_at
                                 ? format_local_time(*session_logger_.started_at)
                                 : std::string();
    row.level = event.position.level;
    row.question = event.position.question;
    row.kind = trial.kind;
    row.item = trial.item;
    // The cast turns a negative index into a huge one, so the single size check catches both ends:
    // with four options, -1 and 4 each log an empty text.
    const auto chosen = static_cast<std::size_t>(event.option_index);
    row.chosen = chosen < trial.options.size() ? trial.options[chosen] : std::string();
    const auto correct = static_cast<std::size_t>(trial.correct_index);
    row.answer = correct < trial.options.size() ? trial.options[correct] : std::string();
    row.correct = event.right;
    // Left absent when no time is known, which the trial log writes as an empty field rather than
    // 0.
    if (event.response_ms) row.response_ms = *event.response_ms;
    row.input = event.input;
    row.session_id = session_id_;
    row.level_questions = event.position.total_questions;
    trial_notice_.report(trial_logger.record(session_logger_.log_dir, row),
                         trial_logger.has_pending());
  }
  session_logger_.increment(event.right ? "correct_actions" : "wrong_actions");
  // Set, not added: total_right already includes this answer.
  session_logger_.set_metric("score", event.total_right);
}

void RecordKeeper::session_ended(std::string_view status) {
  session_notice_.report(session_logger_.finish(std::string(status)),
                         session_logger_.has_pending());
  report_due_ = true;
}

void RecordKeeper::write_due_report() {
  if (!report_due_) return;
  // Cleared before the work, so a failed write is not tried again after every frame; the next
  // session_ended sets it again.
  report_due_ = false;
  const PlayHistory history = read_history();
  const ReportContext context{texts_.get_title(), format_local_time(local_time_now())};
  const std::string html = progress_report_html(history, texts_, context);
  // A returned value is the failure's message; an empty optional means the file was replaced.
  if (const std::optional<std::string> problem = replace_file_durably(report_path(), html)) {
    // The next session writes the report whole again.
    report_notice_.report(LogStatus{false, *problem}, true);
    return;
  }
  report_notice_.report(LogStatus{true, {}}, false);
  persist_files(session_logger_.log_dir.string());
}

// Waiting rows go first, because the report is built by reading the log files back.
void RecordKeeper::flush() {
  if (session_logger_.has_pending()) {
    session_notice_.report(session_logger_.flush_pending(), session_logger_.has_pending());
  }
  if (trial_logger.has_pending()) {
    trial_notice_.report(trial_logger.flush_pending(session_logger_.log_dir),
                         trial_logger.has_pending());
  }
  write_due_report();
}

// The pointers are borrowed from the loggers. The trial file's path is set during this call, so a
// later change of log_dir needs a new call.
std::vector<CsvLogFile*> RecordKeeper::log_files() {
  // The trial log lies beside the session log, wherever that is now.
  return {&session_logger_.file(), &trial_logger.file(session_logger_.log_dir)};
}

void RecordKeeper::take_back_set_aside(const std::filesystem::path& fallback_dir) {
  session_notice_.report(session_logger_.file().take_back_set_aside(fallback_dir),
                         session_logger_.has_pending());
  trial_notice_.report(trial_logger.file(session_logger_.log_dir).take_back_set_aside(fallback_dir),
                       trial_logger.has_pending());
}

PlayHistory RecordKeeper::read_history() const {
  // Only paths are passed, so rows still waiting to be written are not in the result.
  return read_play_history(session_logger_.log_file(),
                           trial_logger.log_file(session_logger_.log_dir), content_);
}

std::filesystem::path RecordKeeper::report_path() const {
  return report_file(session_logger_.log_dir, session_logger_.game_key);
}

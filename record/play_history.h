// What the two logs say about a player's sessions, put together for the progress screen and
// the report: each session with its answers counted by kind (how many, how many right, the
// median response time, how many wrong answers named where the thing really was), the last
// session and the last few, and what could not be read. Built from the files on disk alone.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/game_contract.h"

// Answers of one kind, counted.
struct KindTally {
  int answered = 0;
  int right = 0;
  // Wrong answers that picked the place where the thing really was.
  int reality_errors = 0;
  // The median of the response times the rows give, in milliseconds; absent without any.
  std::optional<double> median_response_ms;
};

// One session, joined from its session row and its trial rows.
struct PlayedSession {
  std::string started_at;        // "YYYY-MM-DDTHH:MM:SS"
  bool has_session_row = false;  // false when only trial rows tell of it
  std::string status;            // the session row's status; empty without one
  std::optional<long long> duration_seconds;
  int levels_cleared = 0;        // levels whose questions were all answered
  int right = 0;                 // right answers (the trial rows' count, else the row's)
  int answered = 0;              // answers given
  std::vector<KindTally> kinds;  // one per RecordContent kind, in its order
  // False when its answers are known only from its session row (its trial rows lost, or
  // written before there was a trial log): `kinds` then holds no answers although some were
  // given, and what they were is unknown.
  bool kinds_known = true;
};

struct PlayHistory {
  std::vector<RecordKind> kinds;
  bool has_reality_kind = false;        // some kind has reality options
  // In the order they were written: session rows in file order, and a session known only
  // from trial rows where its first trial row stands among the other sessions' (the wall
  // clock may have been set back, so start times need not rise).
  std::vector<PlayedSession> sessions;
  std::size_t skipped_session_rows = 0;
  std::size_t skipped_trial_rows = 0;  // unknown kinds included
  std::string problem;                 // a file that exists but could not be read; else empty
  std::vector<std::string> unreadable_files;  // the files `problem` is about, as UTF-8 paths

  // The last `count` sessions in which at least one answer was given, in written order.
  std::vector<const PlayedSession*> recent_answered(std::size_t count) const;
  long long total_seconds() const;
  // Sessions in which at least one answer was given.
  std::size_t answered_count() const;
  // Sessions with an answer whose length is unknown (no session row: a crash or a session
  // still running); total_seconds leaves them out.
  std::size_t answered_without_duration() const;
};

// The sessions of the two logs. Trial rows join the session row whose started_at they name
// (sessions begun within the same second are told apart by their session id, or in rows
// without one by their first question, and join the row that counted as many answers, else
// the rows in order); trial rows without such a row (a session still running, or one whose row was
// lost) make a session of their own, and session rows without trial rows (from before the
// trial log existed) keep their own counts, with kinds_known false. A session's finished
// levels are those with all `content.questions_per_level` answers in its trial rows, or the
// session row's count where that is more. Rows of kinds `content` does not name are skipped
// and counted.
PlayHistory read_play_history(const std::filesystem::path& session_log,
                              const std::filesystem::path& trial_log, const RecordContent& content);

// The counts of kind `kind_index` over `sessions` added up; a median of medians would mean
// nothing, so the sum has none.
KindTally sum_tallies(std::span<const PlayedSession* const> sessions, std::size_t kind_index);

// The median of `values` (the mean of the middle two for an even count); absent when empty.
// Reorders `values`.
std::optional<double> median_of(std::vector<long long>& values);

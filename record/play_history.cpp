// Joining the session rows and the trial rows into sessions, and the counts over them.
#include "record/play_history.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/utf8_path.h"
#include "record/log_reader.h"

namespace {

// The trial rows of one session, while they are read.
struct TrialGroup {
  struct Kind {
    int answered = 0;
    int right = 0;
    int reality_errors = 0;
    std::vector<long long> response_ms;
  };
  std::vector<Kind> kinds;
  std::map<int, int> answers_by_level;
  std::size_t first_row = 0;  // the position of its first row among the trial rows taken
  std::string session_id;     // empty for rows written before rows carried one
  int answered = 0;
};

// Reality options asked for once per kind and item.
class RealityOptions {
 public:
  explicit RealityOptions(const RecordContent& content) : content_(content) {}
  const std::string& of(std::size_t kind_index, int item) {
    const auto key = std::make_pair(kind_index, item);
    auto found = cache_.find(key);
    if (found == cache_.end()) {
      std::string option;
      if (content_.reality_option)
        option = content_.reality_option(content_.kinds[kind_index].key, item);
      found = cache_.emplace(key, std::move(option)).first;
    }
    return found->second;
  }

 private:
  const RecordContent& content_;
  std::map<std::pair<std::size_t, int>, std::string> cache_;
};

// Levels with every question answered.
int levels_finished(const std::map<int, int>& answers_by_level, int questions_per_level) {
  if (questions_per_level <= 0) return 0;
  return static_cast<int>(std::count_if(
      answers_by_level.begin(), answers_by_level.end(),
      [&](const auto& level) { return level.second >= questions_per_level; }));
}

}  // namespace

std::optional<double> median_of(std::vector<long long>& values) {
  if (values.empty()) return std::nullopt;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                   values.end());
  const double upper = static_cast<double>(values[middle]);
  if (values.size() % 2 == 1) return upper;
  const double lower = static_cast<double>(
      *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle)));
  return (lower + upper) / 2.0;
}

PlayHistory read_play_history(const std::filesystem::path& session_log,
                              const std::filesystem::path& trial_log,
                              const RecordContent& content) {
  PlayHistory history;
  history.kinds = content.kinds;
  const std::size_t kind_count = content.kinds.size();

  LogReadResult session_read;
  std::vector<SessionEntry> entries = read_session_log(session_log, &session_read);
  history.skipped_session_rows = session_read.skipped;

  RealityOptions reality(content);
  // The trial rows by session start time, one group per session. Two sessions begun within
  // one second share their start time; as every session begins with question 1 of level 1,
  // that question opens a new group.
  std::map<std::string, std::vector<TrialGroup>, std::less<>> groups;
  TrialGroup* current = nullptr;
  std::string current_key;
  std::size_t rows_taken = 0;
  const LogReadResult trial_read = read_trial_log(trial_log, [&](const TrialEntry& entry) {
    std::size_t kind_index = 0;
    while (kind_index < kind_count && content.kinds[kind_index].key != entry.kind) ++kind_index;
    if (kind_index == kind_count) return false;
    const bool first_question = entry.level == 1 && entry.question == 1;
    const bool has_id = !entry.session_id.empty();
    // The rows of one session mostly stand together, so the last group found is nearly
    // always it. Rows with a session id belong to the group of that id wherever they stand
    // (two copies of the game write side by side); rows without one start a new group at
    // question 1 of level 1.
    const bool same_group = current != nullptr && current_key == entry.session_started_at &&
                            current->session_id == entry.session_id && (has_id || !first_question);
    if (!same_group) {
      current_key.assign(entry.session_started_at);
      std::vector<TrialGroup>& same_start = groups[current_key];
      current = nullptr;
      if (has_id) {
        for (TrialGroup& group : same_start) {
          if (group.session_id == entry.session_id) current = &group;
        }
      } else if (!same_start.empty() && same_start.back().session_id.empty() &&
                 !(first_question && !same_start.back().answers_by_level.empty())) {
        current = &same_start.back();
      }
      if (current == nullptr) {
        current = &same_start.emplace_back();
        current->kinds.resize(kind_count);
        current->first_row = rows_taken;
        current->session_id.assign(entry.session_id);
      }
    }
    TrialGroup::Kind& tally = current->kinds[kind_index];
    tally.answered += 1;
    if (entry.correct) {
      tally.right += 1;
    } else {
      const std::string& real_place = reality.of(kind_index, entry.item);
      if (!real_place.empty() && entry.chosen == real_place) tally.reality_errors += 1;
    }
    if (entry.response_ms) tally.response_ms.push_back(*entry.response_ms);
    current->answers_by_level[entry.level] += 1;
    current->answered += 1;
    rows_taken += 1;
    return true;
  });
  history.skipped_trial_rows = trial_read.skipped;
  const std::pair<const LogReadResult*, const std::filesystem::path*> reads[] = {
      {&session_read, &session_log}, {&trial_read, &trial_log}};
  for (const auto& [read, file] : reads) {
    if (!read->problem.empty()) {
      if (!history.problem.empty()) history.problem += "; ";
      history.problem += read->problem;
      history.unreadable_files.push_back(path_to_utf8(*file));
    }
  }
  history.has_reality_kind =
      std::any_of(content.kinds.begin(), content.kinds.end(),
                  [](const RecordKind& kind) { return kind.has_reality_option; });

  // Session rows in the order they were written (the order the sessions ended), and by
  // start time for the join.
  std::vector<PlayedSession> rows;
  rows.reserve(entries.size());
  std::map<std::string, std::vector<std::size_t>, std::less<>> rows_by_start;
  for (SessionEntry& entry : entries) {
    PlayedSession record;
    record.started_at = entry.started_at;
    record.has_session_row = true;
    record.duration_seconds = std::max(0LL, entry.duration_seconds);
    record.status = entry.status;
    record.right = static_cast<int>(std::min<long long>(entry.correct_actions, 1 << 30));
    record.answered =
        static_cast<int>(std::min<long long>(entry.correct_actions + entry.wrong_actions, 1 << 30));
    record.levels_cleared =
        static_cast<int>(std::clamp<long long>(entry.levels_cleared, 0, 1 << 30));
    record.kinds.resize(kind_count);
    record.kinds_known = record.answered == 0;
    rows_by_start[entry.started_at].push_back(rows.size());
    rows.push_back(std::move(record));
  }
  // Where each session row's first trial row stands; absent for rows without trial rows.
  std::vector<std::optional<std::size_t>> row_first_trial(rows.size());
  // Sessions known from trial rows alone, with the position of their first trial row.
  std::vector<std::pair<std::size_t, PlayedSession>> trial_only;

  // Each group of trial rows joins a session row of its start time that counted any answer (a
  // session left before its first answer has no trial rows): first one that counted as many
  // answers as the group holds (sessions run side by side need not end in the order they
  // began), then, in order, the next one left; groups left over are sessions whose row is
  // missing.
  for (auto& [key, same_start] : groups) {
    const auto found = rows_by_start.find(key);
    const std::vector<std::size_t> no_rows;
    const std::vector<std::size_t>& candidates = found != rows_by_start.end() ? found->second : no_rows;
    constexpr std::size_t NO_ROW = static_cast<std::size_t>(-1);
    std::vector<std::size_t> joined(same_start.size(), NO_ROW);
    std::vector<bool> taken(candidates.size(), false);
    for (std::size_t g = 0; g < same_start.size(); ++g) {
      for (std::size_t c = 0; c < candidates.size() && joined[g] == NO_ROW; ++c) {
        const PlayedSession& row = rows[candidates[c]];
        if (!taken[c] && row.answered > 0 && row.answered == same_start[g].answered) {
          taken[c] = true;
          joined[g] = c;
        }
      }
    }
    std::size_t next = 0;
    for (std::size_t g = 0; g < same_start.size(); ++g) {
      if (joined[g] != NO_ROW) continue;
      while (next < candidates.size() && (taken[next] || rows[candidates[next]].answered == 0)) {
        ++next;
      }
      if (next < candidates.size()) {
        taken[next] = true;
        joined[g] = next++;
      }
    }
    for (std::size_t g = 0; g < same_start.size(); ++g) {
      TrialGroup& group = same_start[g];
      PlayedSession* record = nullptr;
      if (joined[g] != NO_ROW) {
        const std::size_t index = candidates[joined[g]];
        record = &rows[index];
        row_first_trial[index] = group.first_row;
      } else {
        trial_only.emplace_back(group.first_row, PlayedSession{});
        record = &trial_only.back().second;
        record->started_at = key;
        record->kinds.resize(kind_count);
      }
      int answered = 0;
      int right = 0;
      for (std::size_t i = 0; i < kind_count; ++i) {
        TrialGroup::Kind& kind = group.kinds[i];
        record->kinds[i] = {kind.answered, kind.right, kind.reality_errors,
                            median_of(kind.response_ms)};
        answered += kind.answered;
        right += kind.right;
      }
      record->kinds_known = true;
      // The session row counts what the game counted, which trial rows skipped as
      // untrustworthy may leave short; a row from before levels were counted says 0.
      record->levels_cleared =
          std::max(record->levels_cleared,
                   levels_finished(group.answers_by_level, content.questions_per_level));
      // The session row counts what the game counted; without one, the trial rows tell.
      if (!record->has_session_row) {
        record->answered = answered;
        record->right = right;
      }
    }
  }

  // A session known from its row alone (its trial rows lost, or from before the trial log)
  // answered its questions in order, so its count says how many levels it finished.
  if (content.questions_per_level > 0) {
    for (PlayedSession& row : rows) {
      if (!row.kinds_known) {
        row.levels_cleared = std::max(row.levels_cleared, row.answered / content.questions_per_level);
      }
    }
  }

  // Session rows in file order; a session of trial rows alone goes before the first session
  // row whose trial rows began after its own.
  std::sort(trial_only.begin(), trial_only.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  history.sessions.reserve(rows.size() + trial_only.size());
  auto next_trial_only = trial_only.begin();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (row_first_trial[i]) {
      while (next_trial_only != trial_only.end() && next_trial_only->first < *row_first_trial[i])
        history.sessions.push_back(std::move((next_trial_only++)->second));
    }
    history.sessions.push_back(std::move(rows[i]));
  }
  for (; next_trial_only != trial_only.end(); ++next_trial_only)
    history.sessions.push_back(std::move(next_trial_only->second));
  return history;
}

std::vector<const PlayedSession*> PlayHistory::recent_answered(std::size_t count) const {
  std::vector<const PlayedSession*> recent;
  for (auto it = sessions.rbegin(); it != sessions.rend() && recent.size() < count; ++it) {
    if (it->answered > 0) recent.push_back(&*it);
  }
  std::reverse(recent.begin(), recent.end());
  return recent;
}

std::size_t PlayHistory::answered_count() const {
  return static_cast<std::size_t>(std::count_if(
      sessions.begin(), sessions.end(), [](const PlayedSession& s) { return s.answered > 0; }));
}

std::size_t PlayHistory::answered_without_duration() const {
  return static_cast<std::size_t>(
      std::count_if(sessions.begin(), sessions.end(), [](const PlayedSession& s) {
        return s.answered > 0 && !s.duration_seconds;
      }));
}

long long PlayHistory::total_seconds() const {
  long long total = 0;
  for (const PlayedSession& session : sessions) total += session.duration_seconds.value_or(0);
  return total;
}

KindTally sum_tallies(std::span<const PlayedSession* const> sessions, std::size_t kind_index) {
  KindTally sum;
  for (const PlayedSession* session : sessions) {
    if (kind_index >= session->kinds.size()) continue;
    const KindTally& tally = session->kinds[kind_index];
    sum.answered += tally.answered;
    sum.right += tally.right;
    sum.reality_errors += tally.reality_errors;
  }
  return sum;
}

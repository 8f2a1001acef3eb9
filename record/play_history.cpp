// Joining the session rows and the trial rows into sessions, and the counts over them.
#include "record/play_history.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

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
  std::set<int> levels;
  std::string session_id;  // empty for rows written before rows carried one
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

// Levels a session left behind: every level it went beyond, and its last one too when the
// game was played to its end.
int levels_cleared(const std::set<int>& levels, std::string_view status) {
  if (levels.empty()) return 0;
  const int behind = static_cast<int>(levels.size()) - 1;
  return status == "completed" ? behind + 1 : behind;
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
  // The trial rows by session start time, one group per session. Rows with a session id
  // group by it, wherever another session's rows fall between them (two copies of the game
  // at once). Earlier rows have none: two sessions begun within one second share their
  // start time, and as every session begins with question 1 of level 1, that question opens
  // a new group.
  std::map<std::string, std::vector<TrialGroup>, std::less<>> groups;
  TrialGroup* current = nullptr;
  std::string current_key;
  const LogReadResult trial_read = read_trial_log(trial_log, [&](const TrialEntry& entry) {
    std::size_t kind_index = 0;
    while (kind_index < kind_count && content.kinds[kind_index].key != entry.kind) ++kind_index;
    if (kind_index == kind_count) return false;
    const bool first_question = entry.level == 1 && entry.question == 1;
    const bool has_id = !entry.session_id.empty();
    // The rows of one session mostly stand together, so the last group found is nearly
    // always it.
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
                 !(first_question && !same_start.back().levels.empty())) {
        current = &same_start.back();
      }
      if (current == nullptr) {
        current = &same_start.emplace_back();
        current->kinds.resize(kind_count);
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
    current->levels.insert(entry.level);
    current->answered += 1;
    return true;
  });
  history.skipped_trial_rows = trial_read.skipped;
  for (const LogReadResult* read :
       {static_cast<const LogReadResult*>(&session_read), &trial_read}) {
    if (!read->problem.empty()) {
      if (!history.problem.empty()) history.problem += "; ";
      history.problem += read->problem;
    }
  }
  history.has_reality_kind =
      std::any_of(content.kinds.begin(), content.kinds.end(),
                  [](const RecordKind& kind) { return kind.has_reality_option; });

  // Session rows by start time, in the order they were written (the order the sessions
  // ended, so also the order they began).
  std::map<std::string, std::vector<PlayedSession>, std::less<>> sessions;
  for (SessionEntry& entry : entries) {
    PlayedSession record;
    record.started_at = entry.started_at;
    record.has_session_row = true;
    record.duration_seconds = std::max(0LL, entry.duration_seconds);
    record.status = entry.status;
    record.right = static_cast<int>(std::min<long long>(entry.correct_actions, 1 << 30));
    record.answered =
        static_cast<int>(std::min<long long>(entry.correct_actions + entry.wrong_actions, 1 << 30));
    record.levels_cleared = static_cast<int>(std::min<long long>(entry.levels_cleared, 1 << 30));
    record.kinds.resize(kind_count);
    sessions[entry.started_at].push_back(std::move(record));
  }
  // Each group of trial rows joins a session row of its start time that counted any answer (a
  // session left before its first answer has no trial rows): first one that counted as many
  // answers as the group holds (sessions run side by side need not end in the order they
  // began), then, in order, the next one left; groups left over are sessions whose row is
  // missing.
  for (auto& [key, same_start] : groups) {
    std::vector<PlayedSession>& records = sessions[key];
    constexpr std::size_t NO_ROW = static_cast<std::size_t>(-1);
    std::vector<std::size_t> joined(same_start.size(), NO_ROW);
    std::vector<bool> taken(records.size(), false);
    for (std::size_t g = 0; g < same_start.size(); ++g) {
      for (std::size_t r = 0; r < records.size() && joined[g] == NO_ROW; ++r) {
        if (!taken[r] && records[r].answered > 0 && records[r].answered == same_start[g].answered) {
          taken[r] = true;
          joined[g] = r;
        }
      }
    }
    std::size_t next_row = 0;
    for (std::size_t g = 0; g < same_start.size(); ++g) {
      if (joined[g] != NO_ROW) continue;
      while (next_row < records.size() && (taken[next_row] || records[next_row].answered == 0)) {
        ++next_row;
      }
      if (next_row < records.size()) {
        taken[next_row] = true;
        joined[g] = next_row++;
      }
    }
    for (std::size_t g = 0; g < same_start.size(); ++g) {
      TrialGroup& group = same_start[g];
      // Sessions without a row go after those with one.
      if (joined[g] == NO_ROW) {
        joined[g] = records.size();
        PlayedSession& added = records.emplace_back();
        added.started_at = key;
        added.kinds.resize(kind_count);
      }
      PlayedSession* record = &records[joined[g]];
      int answered = 0;
      int right = 0;
      for (std::size_t i = 0; i < kind_count; ++i) {
        TrialGroup::Kind& kind = group.kinds[i];
        record->kinds[i] = {kind.answered, kind.right, kind.reality_errors,
                            median_of(kind.response_ms)};
        answered += kind.answered;
        right += kind.right;
      }
      record->levels_cleared =
          std::max(record->levels_cleared, levels_cleared(group.levels, record->status));
      // The session row counts what the game counted; without one, the trial rows tell.
      if (!record->has_session_row) {
        record->answered = answered;
        record->right = right;
      }
    }
  }
  history.sessions.reserve(entries.size() + groups.size());
  for (auto& [key, records] : sessions) {
    for (PlayedSession& record : records) history.sessions.push_back(std::move(record));
  }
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

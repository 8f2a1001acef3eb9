// The texts of the caregiver's report made from numbers and dates: the report's fixed texts
// with their marks filled, dates, lengths of time, shares of right answers (or "not asked",
// or "unknown" for a session whose kinds nobody wrote down), and breaks in play.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "record/play_history.h"
#include "content/game_contract.h"

namespace report_text {

// One text of the report by key, with its marks filled.
class Texts {
 public:
  explicit Texts(const TextSource& source) : source_(source) {}
  std::string operator()(std::string_view key, std::initializer_list<TextValue> values = {}) const {
    return fill_placeholders(source_.get_text(key), values);
  }

 private:
  const TextSource& source_;
};

std::string number(long long value);
// "2025. 3. 14." of a "YYYY-MM-DD..." timestamp.
std::string date_of(const Texts& text, std::string_view timestamp);
// "2025년 3월" of a "YYYY-MM..." timestamp.
std::string month_of(const Texts& text, std::string_view timestamp);
// "1시간 5분", "3분 20초" or "45초".
std::string duration_text(const Texts& text, long long seconds);
// "2.5초" of milliseconds.
std::string seconds_text(const Texts& text, double milliseconds);
// Percent of right answers, rounded half up; 0 without answers.
long long percent(long long right, long long answered);
// "3/4 (75%)", or "not asked" without answers.
std::string share_text(const Texts& text, const KindTally& tally);
// One kind in one session: its share, "not asked", or "unknown" for a session whose answers
// are known only from its session row.
std::string session_share(const Texts& text, const PlayedSession& session, std::size_t kind);
// Some of `sessions` has answers of unknown kinds.
bool any_unknown(std::span<const PlayedSession* const> sessions);
// One kind over `sessions`; "unknown" when none of them says what its answers were.
std::string sum_share(const Texts& text, std::span<const PlayedSession* const> sessions,
                      std::size_t kind);
// The day a timestamp falls on, counted from 1970-01-01; absent for text of another form.
std::optional<long long> day_number(std::string_view timestamp);
// The whole days without play between two sessions, when there are at least `min_days`.
std::optional<long long> break_between(const PlayedSession& before, const PlayedSession& after,
                                       long long min_days);

}  // namespace report_text

// Report texts made from numbers and dates.
#include "record/report_text.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace report_text {

namespace {

// A digit pair without its leading zero ("03" gives "3").
std::string unpadded(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return std::string(digits);
}

}  // namespace

std::string number(long long value) {
  return std::to_string(value);
}

std::string date_of(const Texts& text, std::string_view timestamp) {
  return text("report_date", {{"y", timestamp.substr(0, 4)},
                              {"m", unpadded(timestamp.substr(5, 2))},
                              {"d", unpadded(timestamp.substr(8, 2))}});
}

std::string month_of(const Texts& text, std::string_view timestamp) {
  return text("report_month",
              {{"y", timestamp.substr(0, 4)}, {"m", unpadded(timestamp.substr(5, 2))}});
}

std::string duration_text(const Texts& text, long long seconds) {
  seconds = std::max(0LL, seconds);
  if (seconds >= 3600) {
    return text("report_hours",
                {{"h", number(seconds / 3600)}, {"m", number(seconds % 3600 / 60)}});
  }
  if (seconds >= 60) {
    return text("report_minutes", {{"m", number(seconds / 60)}, {"s", number(seconds % 60)}});
  }
  return text("report_seconds", {{"s", number(seconds)}});
}

// Percent of right answers, rounded half up.
long long percent(long long right, long long answered) {
  return answered > 0 ? (right * 200 + answered) / (answered * 2) : 0;
}

std::string share_text(const Texts& text, const KindTally& tally) {
  if (tally.answered == 0) return text("report_not_asked");
  return text("report_share", {{"right", number(tally.right)},
                               {"total", number(tally.answered)},
                               {"percent", number(percent(tally.right, tally.answered))}});
}

// One kind in one session: its share, "not asked", or "unknown" for a session whose answers
// are known only from its session row.
std::string session_share(const Texts& text, const PlayedSession& session, std::size_t kind) {
  if (!session.kinds_known) return text("report_unknown");
  return share_text(text, session.kinds[kind]);
}

bool any_unknown(std::span<const PlayedSession* const> sessions) {
  return std::any_of(sessions.begin(), sessions.end(),
                     [](const PlayedSession* session) { return !session->kinds_known; });
}

// One kind over `sessions`; "unknown" when none of them says what its answers were.
std::string sum_share(const Texts& text, std::span<const PlayedSession* const> sessions,
                      std::size_t kind) {
  const KindTally sum = sum_tallies(sessions, kind);
  if (sum.answered == 0 && any_unknown(sessions)) return text("report_unknown");
  return share_text(text, sum);
}

// The day a timestamp falls on, counted from 1970-01-01; absent for text of another form.
std::optional<long long> day_number(std::string_view timestamp) {
  if (timestamp.size() < 10) return std::nullopt;
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  const auto parse = [](std::string_view digits, auto& out) {
    return std::from_chars(digits.data(), digits.data() + digits.size(), out).ec == std::errc{};
  };
  if (!parse(timestamp.substr(0, 4), year) || !parse(timestamp.substr(5, 2), month) ||
      !parse(timestamp.substr(8, 2), day))
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                         std::chrono::day{day}};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date).time_since_epoch().count();
}

// The whole days without play between two sessions, when they make a break worth marking.
std::optional<long long> break_between(const PlayedSession& before, const PlayedSession& after,
                                       long long min_days) {
  const std::optional<long long> first = day_number(before.started_at);
  const std::optional<long long> next = day_number(after.started_at);
  if (!first || !next) return std::nullopt;
  const long long days_without_play = *next - *first - 1;
  if (days_without_play < min_days) return std::nullopt;
  return days_without_play;
}

std::string seconds_text(const Texts& text, double milliseconds) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.1f", milliseconds / 1000.0);
  return text("report_seconds", {{"s", digits}});
}

}  // namespace report_text

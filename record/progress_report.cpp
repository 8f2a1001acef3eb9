// Building the caregiver's report: the summary, the table of sessions, accuracy by kind as
// bar charts and numbers, median response times, the reality errors and the months, as one
// HTML text with its style sheet inside.
#include "record/progress_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <span>
#include <vector>

#include "record/log_reader.h"
#include "record/report_text.h"

using namespace report_text;

namespace {

// The raw string delimiter "css" lets a build step find this text and hash it.
constexpr std::string_view CSS_TEXT = R"css(
:root { color: #30323e; background: #ffffff; }
body { margin: 0; font-family: "Noto Sans CJK KR", "Noto Sans KR", "Malgun Gothic", "Apple SD Gothic Neo", sans-serif; font-size: 20px; line-height: 1.5; }
main { max-width: 60rem; margin: 0 auto; padding: 1.2rem 1.4rem 2rem; }
h1 { font-size: 2rem; margin: 0 0 0.3rem; }
h2 { font-size: 1.4rem; margin: 2rem 0 0.6rem; padding-bottom: 0.2rem; border-bottom: 3px solid #8c72a8; }
h3 { font-size: 1.15rem; margin: 1rem 0 0.3rem; }
p { margin: 0.4rem 0; }
.made, .hint { color: #4a4d5c; }
.note { padding: 0.6rem 0.8rem; border: 2px solid #c4b0d6; border-radius: 0.5rem; background: #f7f2fb; }
.empty { font-size: 1.3rem; font-weight: 700; }
.summary { display: grid; grid-template-columns: max-content auto; gap: 0.3rem 1.2rem; margin: 0.6rem 0; }
.summary dt { font-weight: 700; }
.summary dd { margin: 0; }
table { border-collapse: collapse; margin: 0.6rem 0 1rem; }
th, td { border: 1px solid #a997bd; padding: 0.25rem 0.6rem; text-align: left; vertical-align: top; }
th { background: #efe8f6; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
figure { margin: 0.6rem 0 1rem; }
figcaption { font-weight: 700; }
svg { display: block; width: 100%; max-width: 45rem; height: auto; }
svg text { font-size: 14px; fill: #30323e; }
svg .grid { stroke: #a997bd; stroke-width: 1; }
svg .axis { stroke: #30323e; stroke-width: 1.5; }
svg .bar { fill: #5b4a86; stroke: #30323e; stroke-width: 1; }
svg .gap { fill: #6a6e80; }
svg .count { font-size: 12px; fill: #4a4d5c; }
svg .break { stroke: #6a6e80; stroke-width: 1.5; stroke-dasharray: 4 3; }
.kinds dt { font-weight: 700; }
.kinds dd { margin: 0 0 0.4rem 1.2rem; }
td.break { text-align: center; font-weight: 700; background: #f7f2fb; }
@page { size: A4; margin: 14mm; }
@media print {
  body { font-size: 11pt; }
  main { max-width: none; padding: 0; }
  h2, h3, .lead, caption { break-after: avoid; }
  .lead, .keep, figure, tr { break-inside: avoid; }
  thead { display: table-header-group; }
  .note { background: none; }
}
)css";

// Plain text goes in and is escaped here, so a caller that escaped it first would show the
// entities themselves. Cells needing other attributes, such as the break rows with their colspan,
// are written out by hand instead.
void cell(std::string& html, std::string_view content, bool numeric = false) {
  html += numeric ? "<td class=\"num\">" : "<td>";
  html += html_escape(content);
  html += "</td>";
}

// Escapes its content as cell does. The numeric flag has to match the one given to the body cells
// of the column, or the heading and its numbers align to different sides.
void header_cell(std::string& html, std::string_view content, bool numeric = false) {
  html += numeric ? "<th scope=\"col\" class=\"num\">" : "<th scope=\"col\">";
  html += html_escape(content);
  html += "</th>";
}

// The missing row is tested first because such a session has an empty status, which would
// otherwise fall through to the last return and leave the cell blank. The result is unescaped;
// cell escapes it.
std::string status_text(const Texts& text, const PlayedSession& session) {
  if (!session.has_session_row) return text("report_status_none");
  if (session.status == "completed") return text("report_status_completed");
  if (session.status == "stopped") return text("report_status_stopped");
  return session.status;  // a status of another game or version, shown as it stands
}

// A bar chart of one kind's share of right answers per session, oldest on the left, with
// the number of questions behind each bar under it and a dashed line where play paused for
// REPORT_BREAK_DAYS days or more.
void kind_chart(std::string& html, const Texts& text, std::span<const PlayedSession* const> shown,
                std::size_t kind_index, std::string_view label) {
  constexpr int WIDTH = 720;
  constexpr int TOP = 16;
  constexpr int PLOT_HEIGHT = 120;
  constexpr int LEFT = 58;
  constexpr int RIGHT = 12;
  constexpr int BOTTOM = TOP + PLOT_HEIGHT;
  constexpr int COUNTS = BOTTOM + 17;  // the base line of the question counts
  // SVG y grows downward, so the layout reads from the top: the plot from 16 to 136, the counts on
  // a base line at 153, and the dates at HEIGHT - 6 = 177 within a height of 183.
  constexpr int HEIGHT = COUNTS + 30;
  // The widest date under a chart ("2025. 12. 31." in the chart's 14 px type), with room.
  constexpr int DATE_LABEL_WIDTH = 110;
  // Escaped once here because it goes into a quoted attribute, where a quotation mark in a kind's
  // label would end the attribute early.
  const std::string chart_label = html_escape(text("report_chart_label", {{"kind", label}}));
  html += "<figure><figcaption>" + html_escape(label) + "</figcaption>";
  html += "<svg viewBox=\"0 0 " + number(WIDTH) + " " + number(HEIGHT) +
          "\" role=\"img\" aria-label=\"" + chart_label + "\">";
  for (const int share : {0, 50, 100}) {
    // Shares of 0, 50 and 100 give y = 136, 76 and 16. The bars use the same scale from the same
    // BOTTOM, so a change to one must be made to the other.
    const int y = BOTTOM - share * PLOT_HEIGHT / 100;
    html += "<line class=\"" + std::string(share == 0 ? "axis" : "grid") + "\" x1=\"" +
            number(LEFT) + "\" y1=\"" + number(y) + "\" x2=\"" + number(WIDTH - RIGHT) +
            "\" y2=\"" + number(y) + "\"/>";
    // SVG text is placed by its base line; the 5 units down bring the middle of the digits level
    // with the grid line.
    html += "<text x=\"" + number(LEFT - 8) + "\" y=\"" + number(y + 5) +
            "\" text-anchor=\"end\">" + number(share) + "%</text>";
  }
  html += "<text class=\"count\" x=\"" + number(LEFT - 8) + "\" y=\"" + number(COUNTS) +
          "\" text-anchor=\"end\">" + html_escape(text("report_chart_count")) + "</text>";
  // Room for a month of daily sessions; fewer stand at the left, as narrow as that many would.
  const int count =
      std::max<int>(static_cast<int>(REPORT_SESSION_ROWS), static_cast<int>(shown.size()));
  // Whole units, rounded down, so the slots never run past the right margin. With a count of 30
  // the slot is 650 / 30 = 21 and the bar 21 * 3 / 5 = 12, leaving 9 units of space between bars.
  const int slot = (WIDTH - LEFT - RIGHT) / count;
  const int bar = std::max(4, slot * 3 / 5);
  for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
    const PlayedSession& session = *shown[static_cast<std::size_t>(i)];
    // Not checked against the size: each session must hold one tally per kind, in the order of
    // history.kinds, which read_play_history sees to for sessions with and without trial rows.
    const KindTally& tally = session.kinds[kind_index];
    // Centres the bar in its slot. With slot 21 and bar 12 the first bar starts at 58 + 0 + 4 = 62
    // and its middle, used for the marks and counts, is 68.
    const int x = LEFT + i * slot + (slot - bar) / 2;
    const std::string middle = number(x + bar / 2);
    if (i > 0) {
      if (const auto days = break_between(*shown[static_cast<std::size_t>(i - 1)], session, REPORT_BREAK_DAYS)) {
        // The left edge of this session's slot, which is the border with the previous one, so the
        // dashed line falls between the two bars and not through either.
        const std::string at = number(LEFT + i * slot);
        html += "<line class=\"break\" x1=\"" + at + "\" y1=\"" + number(TOP) + "\" x2=\"" + at +
                "\" y2=\"" + number(BOTTOM) + "\"><title>" +
                html_escape(text("report_break", {{"days", number(*days)}})) + "</title></line>";
      }
    }
    // Built before the cases split, as the unknown mark, the zero and the bar each carry it as
    // their title element, which browsers show when the pointer rests on the shape.
    const std::string title = html_escape(date_of(text, session.started_at) + " " +
                                          session_share(text, session, kind_index));
    // Sessions with unknown kinds hold tallies of zero, so the count alone can't tell them from
    // sessions where the kind wasn't asked; kinds_known picks "?" or "-". Leaving here also keeps
    // a zero count from reaching the percent call below.
    if (!session.kinds_known || tally.answered == 0) {
      // Unknown, or not asked in that session: a mark on the axis, no bar.
      html += "<text class=\"gap\" x=\"" + middle + "\" y=\"" + number(BOTTOM - 4) +
              "\" text-anchor=\"middle\"><title>" + title + "</title>" +
              (session.kinds_known ? "-" : "?") + "</text>";
      continue;
    }
    // How many questions the bar stands for, in print too: one question of one makes a
    // whole bar as much as forty of forty.
    html += "<text class=\"count\" x=\"" + middle + "\" y=\"" + number(COUNTS) +
            "\" text-anchor=\"middle\">" + number(tally.answered) + "</text>";
    // The share scaled to the plot and cut to whole units: 75 percent gives 75 * 120 / 100 = 90.
    const int height = static_cast<int>(percent(tally.right, tally.answered) * PLOT_HEIGHT / 100);
    if (height == 0) {
      // Asked, none right: a bar of no height would look like no session at all.
      html += "<text x=\"" + middle + "\" y=\"" + number(BOTTOM - 4) +
              "\" text-anchor=\"middle\"><title>" + title + "</title>0</text>";
      continue;
    }
    // A rect is placed by its top left corner, so a bar of height 90 starts at y = 136 - 90 = 46
    // and ends on the axis.
    html += "<rect class=\"bar\" x=\"" + number(x) + "\" y=\"" + number(BOTTOM - height) +
            "\" width=\"" + number(bar) + "\" height=\"" + number(height) + "\"><title>" + title +
            "</title></rect>";
  }
  // The first session's date under the first bar and the last one's ending under the last
  // bar. Bars too few to hold two dates apart get one label with the whole span instead, and
  // sessions all of one day a single date, so that no two dates overprint.
  if (!shown.empty()) {
    const std::string first = date_of(text, shown.front()->started_at);
    const std::string last = date_of(text, shown.back()->started_at);
    // The right edge of the last slot in use, not of the plot: with few sessions the bars end well
    // before the right margin, and the last date has to stay under them.
    const int last_right = LEFT + static_cast<int>(shown.size()) * slot;
    // Each date gets 110 units, so 220 are needed. With slots of 21, eleven sessions take 231 and
    // get two labels; ten take 210 and share one.
    const bool apart = last != first && last_right - LEFT >= 2 * DATE_LABEL_WIDTH;
    // The condition groups as (last == first || apart): a single date when both are equal or when
    // the last date gets its own label at the right, and the whole span only when neither holds.
    const std::string left_label = last == first || apart ? first : first + " ~ " + last;
    html += "<text x=\"" + number(LEFT) + "\" y=\"" + number(HEIGHT - 6) + "\">" +
            html_escape(left_label) + "</text>";
    if (apart) {
      html += "<text x=\"" + number(last_right) + "\" y=\"" + number(HEIGHT - 6) +
              "\" text-anchor=\"end\">" + html_escape(last) + "</text>";
    }
  }
  html += "</svg></figure>";
}

// The header row of a table whose columns are a date and then one per kind.
void kinds_header(std::string& html, const Texts& text, const PlayHistory& history) {
  // The columns follow history.kinds, so the body rows must write one date cell and then the kinds
  // by the same index, or the numbers land under the wrong heading.
  html += "<thead><tr>";
  header_cell(html, text("report_col_date"));
  for (const RecordKind& kind : history.kinds) header_cell(html, kind.label, true);
  html += "</tr></thead>";
}

}  // namespace

// A view of the literal above, which lives as long as the program, so nothing is copied or owned.
// It is put into the style element unescaped and must therefore never contain a closing style tag.
const std::string_view REPORT_CSS = CSS_TEXT;

// Makes valid UTF-8 that can stand as element text or inside a quoted attribute, whatever bytes
// come in. It must be applied exactly once to each text: a second pass would turn "&amp;" into
// "&amp;amp;" and show the entity to the reader.
std::string html_escape(std::string_view text) {
  std::string out;
  // Only a lower estimate, since an entity or a replacement is longer than the byte it stands for;
  // the string still grows when needed.
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // Where plain char is signed, bytes from 0x80 up are negative and would pass the ASCII test
    // below; the cast keeps the range checks right.
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      switch (byte) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&#39;";
          break;
        default:
          // Control characters other than tab and newline are not allowed in HTML text, so they
          // are replaced. That includes the carriage return: "\r\n" comes out as U+FFFD followed
          // by the newline.
          if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
            out += "\xEF\xBF\xBD";
          } else {
            out += static_cast<char>(byte);
          }
      }
      at += 1;
      continue;
    }
    // A well-formed UTF-8 sequence passes whole; anything else becomes U+FFFD byte by byte.
    std::size_t length = 0;
    // Bounds for the second byte only; later bytes always range from 0x80 to 0xBF. Narrowing the
    // second byte is enough to shut out every ill-formed range that a correct length alone would
    // let through.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. They,
    // stray continuation bytes and 0xF5 upward keep length 0 and so count as invalid.
    if (byte >= 0xC2 && byte <= 0xDF) {
      length = 2;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length = 3;
      // After 0xE0 a second byte below 0xA0 would be an overlong form of a code point under
      // U+0800; after 0xED one above 0x9F would be a surrogate.
      if (byte == 0xE0) low = 0xA0;
      if (byte == 0xED) high = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length = 4;
      // After 0xF0 a second byte below 0x90 would be an overlong form of a code point under
      // U+10000; after 0xF4 one above 0x8F would pass U+10FFFF, the last code point.
      if (byte == 0xF0) low = 0x90;
      if (byte == 0xF4) high = 0x8F;
    }
    // Checks the length before the loop reads ahead, so a sequence cut off at the end of the text
    // is replaced and never read past its end.
    bool valid = length > 0 && at + length <= text.size();
    for (std::size_t i = 1; valid && i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      // In the bytes ED A0 80 the second is above the bound of 9F, so ED is replaced; A0 and 80
      // then come up as lone continuation bytes and are replaced too, three U+FFFD in all.
      valid = next >= (i == 1 ? low : 0x80) && next <= (i == 1 ? high : 0xBF);
    }
    if (valid) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      out += "\xEF\xBF\xBD";
      // One byte only, so a good character that follows a broken lead byte is still found.
      at += 1;
    }
  }
  return out;
}

// The name depends on the game alone, so each report of a game gets the same path. The key must be
// a plain name: joining an absolute path would drop log_dir.
std::filesystem::path report_file(const std::filesystem::path& log_dir, std::string_view game_key) {
  return log_dir / (std::string(game_key) + "_report.html");
}

namespace {

// Only the content is escaped. The class name goes in as it stands, so it should be a fixed word
// from the style sheet.
std::string paragraph(std::string_view css_class, std::string_view content) {
  return "<p class=\"" + std::string(css_class) + "\">" + html_escape(content) + "</p>\n";
}

// A section's heading and the notes under it, kept together with what follows in print.
std::string section_lead(std::string_view heading, std::string_view notes_html) {
  // Leaves the section element open on purpose: the caller appends the body and must close it. The
  // heading is plain text and escaped here, but the notes are finished markup, usually from
  // paragraph, and go in untouched.
  return "<section>\n<div class=\"lead\"><h2>" + html_escape(heading) + "</h2>\n" +
         std::string(notes_html) + "</div>\n";
}

// What could not be read: files in the way or failing part-way, and rows skipped.
std::string reading_notes(const PlayHistory& history, const Texts& text) {
  // Stays empty when both logs were read in full, so the caller can append the result without a
  // test.
  std::string html;
  if (!history.problem.empty()) {
    std::string files;
    // The paths are joined raw, as paragraph escapes the whole sentence, the problem text
    // included.
    for (const std::string& file : history.unreadable_files) {
      if (!files.empty()) files += ", ";
      files += file;
    }
    html += paragraph("note", text("report_unreadable", {{"files", files}}) + " (" +
                                  history.problem + ")");
  }
  if (history.skipped_session_rows > 0 || history.skipped_trial_rows > 0) {
    // Both counts go into one sentence, so one of them may be 0 when only the other log had rows
    // skipped.
    html += paragraph(
        "note",
        text("report_skipped",
             {{"sessions", number(static_cast<long long>(history.skipped_session_rows))},
              {"trials", number(static_cast<long long>(history.skipped_trial_rows))}}));
  }
  return html;
}

// The months from the first session's to the last one's, each with its sessions; a run of
// months without play is one row.
void months_table(std::string& html, const Texts& text, const PlayHistory& history,
                  std::span<const PlayedSession* const> all) {
  // Keyed by the "YYYY-MM" at the start of started_at, which sorts as text in calendar order. That
  // puts the months right even when the sessions' written order does not follow the clock; within
  // a month they keep their written order.
  std::map<std::string, std::vector<const PlayedSession*>> months;
  for (const PlayedSession* session : all)
    months[session->started_at.substr(0, 7)].push_back(session);
  const std::size_t kind_count = history.kinds.size();
  html += section_lead(text("report_monthly"), paragraph("hint", text("report_monthly_note")));
  html += "<table><thead><tr>";
  header_cell(html, text("report_col_month"));
  header_cell(html, text("report_col_sessions"), true);
  for (const RecordKind& kind : history.kinds) header_cell(html, kind.label, true);
  html += "</tr></thead><tbody>";
  const auto month_index = [](std::string_view key) {
    // Tested as a date first, because std::stoi throws on text that is not a number. The index
    // counts months from year 0, so neighbouring months differ by 1 across a new year too:
    // December 2000 is 2000 * 12 + 11 = 24011 and the next January 24012.
    const std::optional<long long> day = day_number(std::string(key) + "-01");
    return day ? std::optional<int>(std::stoi(std::string(key.substr(0, 4))) * 12 +
                                    std::stoi(std::string(key.substr(5, 2))) - 1)
               : std::nullopt;
  };
  std::optional<int> previous;
  for (const auto& [month, sessions] : months) {
    const std::optional<int> index = month_index(month);
    // From November 2000 (24010) to February 2001 (24013) the step is 3, so one row names 24011 to
    // 24012, December to January. A step of 2 leaves a single month, named without a range.
    if (previous && index && *index > *previous + 1) {
      const auto name = [&](int at) {
        return text("report_month", {{"y", number(at / 12)}, {"m", number(at % 12 + 1)}});
      };
      const std::string span = *index == *previous + 2
                                   ? name(*previous + 1)
                                   : name(*previous + 1) + " ~ " + name(*index - 1);
      html += "<tr>";
      cell(html, span);
      cell(html, "0", true);
      // Spans the kind columns, which together with the month and the count of 0 fills the row.
      html += "<td class=\"break\" colspan=\"" + number(static_cast<long long>(kind_count)) +
              "\">" + html_escape(text("report_no_play")) + "</td></tr>";
    }
    // A month that can't be read as a date leaves the previous index alone, so the next gap is
    // measured from the last month that could.
    if (index) previous = index;
    html += "<tr>";
    // Any session of the group would do, as they share the year and month they were grouped by.
    cell(html, month_of(text, sessions.front()->started_at));
    cell(html, number(static_cast<long long>(sessions.size())), true);
    for (std::size_t k = 0; k < kind_count; ++k) cell(html, sum_share(text, sessions, k), true);
    html += "</tr>";
  }
  html += "</tbody></table>\n</section>\n";
}

}  // namespace

// Appends the page to one string in reading order and returns it; writing it to disk is left to
// the caller. The lists below hold pointers into history.sessions, so the history must not change
// during the call.
std::string progress_report_html(const PlayHistory& history, const TextSource& texts,
                                 const ReportContext& context) {
  const Texts text(texts);
  const std::size_t kind_count = history.kinds.size();
  const std::string title = text("report_title", {{"game", context.game_title}});
  std::string html;
  html.reserve(64 * 1024);
  html += "<!doctype html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += "<title>" + html_escape(title) + "</title>\n<style>";
  html += REPORT_CSS;
  html += "</style>\n</head>\n<body>\n<main>\n";
  html += "<h1>" + html_escape(title) + "</h1>\n";
  // Tested before the cut, since substr(11, 5) throws on a string shorter than 11 characters. With
  // "YYYY-MM-DDTHH:MM:SS" it yields HH:MM. A time that fails the test leaves the line out.
  if (is_log_timestamp(context.made_at)) {
    html += paragraph("made", text("report_made", {{"time", date_of(text, context.made_at) + " " +
                                                                context.made_at.substr(11, 5)}}));
  }
  html += paragraph("note", text("report_note"));
  // Placed before the early return for an empty history, so that a reader with no sessions to see
  // still learns what could not be read.
  html += reading_notes(history, text);

  // The sessions with at least one answer: a session left before its first answer is no game.
  std::vector<const PlayedSession*> all;
  for (const PlayedSession& session : history.sessions) {
    if (session.answered > 0) all.push_back(&session);
  }
  if (all.empty()) {
    // An unreadable file gets its own wording, as "no sessions yet" would be a wrong claim when
    // the log is there but could not be read.
    html += paragraph("empty", text(history.problem.empty() ? "report_empty"
                                                            : "report_empty_unreadable"));
    // This return has to close the same elements as the end of the function. Past it, all is not
    // empty, which the front and back calls of the summary rely on.
    html += "</main>\n</body>\n</html>\n";
    return html;
  }
  const std::span<const PlayedSession* const> shown =
      std::span(all).last(std::min(all.size(), REPORT_SESSION_ROWS));

  // What each kind of question asks, once.
  const bool explained = std::any_of(history.kinds.begin(), history.kinds.end(),
                                     [](const RecordKind& kind) { return !kind.explanation.empty(); });
  // Decides on the whole section, so that its heading never stands over an empty list; the loop
  // then passes over single kinds without an explanation.
  if (explained) {
    html += "<section class=\"keep\">\n<h2>" + html_escape(text("report_kinds")) +
            "</h2>\n<dl class=\"kinds\">";
    for (const RecordKind& kind : history.kinds) {
      if (kind.explanation.empty()) continue;
      html += "<dt>" + html_escape(kind.label) + "</dt><dd>" + html_escape(kind.explanation) +
              "</dd>";
    }
    html += "</dl>\n</section>\n";
  }

  // Summary.
  long long seconds = 0;
  std::size_t without_time = 0;
  std::size_t breaks = 0;
  long long longest_break = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // The total covers only sessions whose length is known; the others are counted, and the hint
    // below the summary says how many the time leaves out.
    if (all[i]->duration_seconds) {
      seconds += *all[i]->duration_seconds;
    } else {
      without_time += 1;
    }
    if (i > 0) {
      // Neighbours here are sessions with answers, so opening the game and leaving at once does
      // not cut a pause short.
      if (const auto days = break_between(*all[i - 1], *all[i], REPORT_BREAK_DAYS)) {
        breaks += 1;
        longest_break = std::max(longest_break, *days);
      }
    }
  }
  html += "<section class=\"keep\">\n<h2>" + html_escape(text("report_summary")) +
          "</h2>\n<dl class=\"summary\">";
  // First and last in written order, not the smallest and largest date; the two can differ if the
  // clock was set back.
  const std::string period =
      date_of(text, all.front()->started_at) + " ~ " + date_of(text, all.back()->started_at);
  const std::pair<std::string, std::string> facts[] = {
      {text("report_period"), period},
      {text("report_sessions"),
       text("report_sessions_value", {{"n", number(static_cast<long long>(all.size()))}})},
      {text("report_time"), duration_text(text, seconds)},
      {text("report_breaks", {{"days", number(REPORT_BREAK_DAYS)}}),
       breaks == 0 ? text("report_breaks_none")
                   : text("report_breaks_value", {{"n", number(static_cast<long long>(breaks))},
                                                  {"days", number(longest_break)}})},
  };
  for (const auto& [name, value] : facts) {
    html += "<dt>" + html_escape(name) + "</dt><dd>" + html_escape(value) + "</dd>";
  }
  html += "</dl>\n";
  if (without_time > 0) {
    html += paragraph("hint", text("report_time_unknown",
                                   {{"n", number(static_cast<long long>(without_time))}}));
  }
  // Looks at all sessions because the totals here do. The accuracy section uses the same note
  // again, but only if one of the sessions it shows is affected.
  const std::string unknown_note =
      any_unknown(all) ? paragraph("hint", text("report_unknown_note")) : std::string();
  html += "<table><caption>" + html_escape(text("report_kinds_total")) + "</caption><tbody>";
  for (std::size_t k = 0; k < kind_count; ++k) {
    html += "<tr><th scope=\"row\">" + html_escape(history.kinds[k].label) + "</th>";
    // Summed over the whole history, so these shares can differ from what the recent sessions in
    // the tables below would add up to.
    cell(html, sum_share(text, all, k), true);
    html += "</tr>";
  }
  html += "</tbody></table>\n" + unknown_note + "</section>\n";

  // Sessions one by one, with the breaks in play between them.
  const std::string recent_note =
      all.size() > shown.size()
          ? paragraph("hint", text("report_recent_note",
                                   {{"shown", number(static_cast<long long>(shown.size()))},
                                    {"total", number(static_cast<long long>(all.size()))}}))
          : std::string();
  html += section_lead(text("report_by_session"), recent_note);
  html += "<table><thead><tr>";
  header_cell(html, text("report_col_date"));
  header_cell(html, text("report_col_start"));
  header_cell(html, text("report_col_time"), true);
  header_cell(html, text("report_col_levels"), true);
  header_cell(html, text("report_col_score"), true);
  header_cell(html, text("report_col_end"));
  html += "</tr></thead><tbody>";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const PlayedSession* session = shown[i];
    if (i > 0) {
      // Compares shown sessions only, so a pause just before the first one gets no row although
      // the summary counts it. The row comes before its session's own, and its colspan of 6 must
      // follow the number of header cells above.
      if (const auto days = break_between(*shown[i - 1], *session, REPORT_BREAK_DAYS)) {
        html += "<tr><td class=\"break\" colspan=\"6\">" +
                html_escape(text("report_break", {{"days", number(*days)}})) + "</td></tr>";
      }
    }
    html += "<tr>";
    cell(html, date_of(text, session->started_at));
    // Takes HH:MM from the fixed form of started_at, which therefore has to be at least 11
    // characters long.
    cell(html, session->started_at.substr(11, 5));
    // A missing length is shown as unknown and not as zero, since a session without its row may
    // have lasted any time.
    cell(html,
         session->duration_seconds ? duration_text(text, *session->duration_seconds)
                                   : text("report_unknown"),
         true);
    cell(html, number(session->levels_cleared), true);
    cell(html, number(session->right) + " / " + number(session->answered), true);
    cell(html, status_text(text, *session));
    html += "</tr>";
  }
  html += "</tbody></table>\n</section>\n";

  // Accuracy by kind: a chart per kind, then the numbers.
  html += section_lead(text("report_accuracy"),
                       paragraph("hint", text("report_accuracy_note",
                                              {{"days", number(REPORT_BREAK_DAYS)}})) +
                           recent_note + (any_unknown(shown) ? unknown_note : std::string()));
  // The charts share one slot width and the same sessions, so a session stands at the same place
  // in each and they can be compared from top to bottom.
  for (std::size_t k = 0; k < kind_count; ++k)
    kind_chart(html, text, shown, k, history.kinds[k].label);
  html += "<table>";
  kinds_header(html, text, history);
  html += "<tbody>";
  for (const PlayedSession* session : shown) {
    html += "<tr>";
    cell(html, date_of(text, session->started_at) + " " + session->started_at.substr(11, 5));
    for (std::size_t k = 0; k < kind_count; ++k) cell(html, session_share(text, *session, k), true);
    html += "</tr>";
  }
  html += "</tbody></table>\n</section>\n";

  // Median response times.
  html += section_lead(text("report_response"), paragraph("hint", text("report_response_note")));
  html += "<table>";
  kinds_header(html, text, history);
  html += "<tbody>";
  for (const PlayedSession* session : shown) {
    html += "<tr>";
    cell(html, date_of(text, session->started_at) + " " + session->started_at.substr(11, 5));
    for (std::size_t k = 0; k < kind_count; ++k) {
      const KindTally& tally = session->kinds[k];
      // Without a median there are two cases: the kind is known not to have been asked, or the
      // times are missing, either because only the session row is left or because its trial rows
      // gave none.
      const std::string median =
          tally.median_response_ms ? seconds_text(text, *tally.median_response_ms)
          : session->kinds_known && tally.answered == 0 ? text("report_not_asked")
                                                        : text("report_unknown");
      cell(html, median, true);
    }
    html += "</tr>";
  }
  html += "</tbody></table>\n</section>\n";

  // Reality errors, for each kind whose stories have a real place.
  for (std::size_t k = 0; k < kind_count; ++k) {
    if (!history.kinds[k].has_reality_option) continue;
    html += section_lead(text("report_reality", {{"kind", history.kinds[k].label}}),
                         paragraph("hint", text("report_reality_note")));
    html += "<table><thead><tr>";
    header_cell(html, text("report_col_date"));
    header_cell(html, text("report_col_asked"), true);
    header_cell(html, text("report_col_wrong"), true);
    header_cell(html, text("report_col_reality"), true);
    html += "</tr></thead><tbody>";
    for (const PlayedSession* session : shown) {
      const KindTally& tally = session->kinds[k];
      // Also passes over sessions with unknown kinds, as their tallies are zero; a row of zeros
      // would claim that no errors were made.
      if (tally.answered == 0) continue;
      html += "<tr>";
      cell(html, date_of(text, session->started_at) + " " + session->started_at.substr(11, 5));
      cell(html, number(tally.answered), true);
      // Wrong answers are not stored but derived: 5 asked and 3 right give 2 wrong. The reality
      // errors are a part of these, so their column can't exceed this one.
      cell(html, number(tally.answered - tally.right), true);
      cell(html, number(tally.reality_errors), true);
      html += "</tr>";
    }
    // Added up over all sessions and not just those listed, so the foot can be larger than the sum
    // of the rows above it when older sessions were cut from the table.
    const KindTally total = sum_tallies(all, k);
    html += "</tbody><tfoot><tr><th scope=\"row\">" + html_escape(text("report_total")) + "</th>";
    cell(html, number(total.answered), true);
    cell(html, number(total.answered - total.right), true);
    cell(html, number(total.reality_errors), true);
    html += "</tr></tfoot></table>\n</section>\n";
  }

  // Months, over the whole period.
  months_table(html, text, history, all);
  html += "</main>\n</body>\n</html>\n";
  return html;
}

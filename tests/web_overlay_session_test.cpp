// What the page keeps of a session: the page being closed ends a running session once as
// "stopped" and shows the start screen, and the record the page keeps while a session runs
// is one line of JSON whose row is the session's row as of its last answer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/fuzz/strict_json.h"
#include "tests/test_support.h"
#include "tests/web_overlay_fixtures.h"
#include "web/web_dom_overlay.h"

using namespace web_dom_overlay;
using namespace web_overlay_fixtures;
using engine_fixtures::push_key;

using test_support::read_bytes;

namespace {

// The record's members by name, after checking that it is one object of four strings in the
// order "file", "header", "row", "session".
std::map<std::string, std::string> read_record(const std::string& json) {
  strict_json::Reader reader(json);
  const std::optional<strict_json::Value> value = reader.read_document();
  EXPECT_TRUE(value.has_value()) << reader.error << " in " << json;
  if (!value) return {};
  EXPECT_EQ(value->kind, strict_json::Value::Kind::object);
  std::vector<std::string> names;
  std::map<std::string, std::string> members;
  for (const strict_json::Member& member : value->members) {
    EXPECT_EQ(member.value.kind, strict_json::Value::Kind::string) << member.name;
    names.push_back(member.name);
    members[member.name] = member.value.text;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"file", "header", "row", "session"}));
  return members;
}

// A row's fields, from its CSV text (no field of this game needs quotes).
std::vector<std::string> fields_of(std::string row) {
  EXPECT_TRUE(row.ends_with("\r\n")) << row;
  row.resize(row.size() - std::min<std::size_t>(row.size(), 2));
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (std::size_t comma = row.find(','); comma != std::string::npos; comma = row.find(',', at)) {
    fields.push_back(row.substr(at, comma - at));
    at = comma + 1;
  }
  fields.push_back(row.substr(at));
  return fields;
}

constexpr std::size_t ENDED_AT = 3;
constexpr std::size_t DURATION = 4;

}  // namespace

class WebOverlayPageExit : public WebOverlayOnPage {};
class WebOverlaySessionRecord : public WebOverlayOnPage {};

TEST_F(WebOverlayPageExit, EndsARunningSessionOnceAsStoppedAndShowsTheStartScreen) {
  struct Case {
    std::string_view state;
    std::vector<std::string> new_rows;  // statuses of the rows the page's closing writes
    std::string_view state_after;
  };
  const Case cases[] = {
      {GAME_STATES.MENU, {}, GAME_STATES.MENU},
      {GAME_STATES.PLAYING, {"stopped"}, GAME_STATES.MENU},
      {GAME_STATES.FEEDBACK, {"stopped"}, GAME_STATES.MENU},
      {GAME_STATES.LEVEL_COMPLETE, {"stopped"}, GAME_STATES.MENU},
      {GAME_STATES.GAME_COMPLETE, {}, GAME_STATES.GAME_COMPLETE},
      {GAME_STATES.LICENSE, {}, GAME_STATES.LICENSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state));
    install();
    reach_state(*game, *overlay, c.state);
    ASSERT_EQ(game->state, c.state);
    const std::vector<std::string> before = session_statuses(*game);

    _leave_for_page_exit(*game);
    _leave_for_page_exit(*game);  // the page may report its closing twice

    const std::vector<std::string> after = session_statuses(*game);
    EXPECT_EQ(
        std::vector<std::string>(after.begin() + static_cast<long>(before.size()), after.end()),
        c.new_rows);
    EXPECT_EQ(game->state, c.state_after);
    EXPECT_FALSE(game->session_active);
    // A page kept by the browser and shown again shows what the game shows now: the next
    // frame hands the start screen over when the closing went there.
    for (int frame = 0; frame < 3; ++frame) overlay->run_frame();
    EXPECT_EQ(game->state, c.state_after) << "nothing moves on by itself after the closing";
    ASSERT_FALSE(page.received.empty());
    EXPECT_EQ(page.received.back(), encode_payload(_build_payload(*game, overlay->capture)));
    EXPECT_EQ(page.received.back().starts_with("{\"menuVisible\": true"),
              c.state_after == GAME_STATES.MENU);
  }
}

// The row the closing writes counts what was answered before it.
TEST_F(WebOverlayPageExit, TheStoppedRowCountsTheAnswersGiven) {
  install();
  reach_state(*game, *overlay, GAME_STATES.FEEDBACK);  // one right answer
  web_frames_until_state_changes(*game, *overlay);
  push_key(SDLK_DOWN);
  push_key(SDLK_SPACE);  // a wrong answer
  web_frame(*game, *overlay);
  ASSERT_EQ(game->state, GAME_STATES.FEEDBACK);

  _leave_for_page_exit(*game);
  const auto rows = session_rows(*game);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], "stopped");
  EXPECT_EQ(rows[0][7], "1");   // correct_actions
  EXPECT_EQ(rows[0][8], "1");   // wrong_actions
  EXPECT_EQ(rows[0][11], "1");  // score
}

TEST_F(WebOverlaySessionRecord, IsEmptyWhileNoSessionRuns) {
  for (const std::string_view state :
       {GAME_STATES.MENU, GAME_STATES.LICENSE, GAME_STATES.GAME_COMPLETE}) {
    SCOPED_TRACE(std::string(state));
    install();
    reach_state(*game, *overlay, state);
    EXPECT_EQ(session_record_json(*game), "");
  }
  install();
  reach_state(*game, *overlay, GAME_STATES.FEEDBACK);
  ASSERT_NE(session_record_json(*game), "");
  _leave_for_page_exit(*game);
  EXPECT_EQ(session_record_json(*game), "") << "the closing ended the session";
}

// The record names the log file and its header as the logger writes them, and its row is the
// session's row as of its last answer: once the session is finished, the row written differs
// from it only in its end and duration.
TEST_F(WebOverlaySessionRecord, HoldsTheLogFileItsHeaderAndTheRowAsOfTheLastAnswer) {
  install();
  reach_state(*game, *overlay, GAME_STATES.PLAYING);
  const std::map<std::string, std::string> at_start = read_record(session_record_json(*game));
  push_key(SDLK_SPACE);  // the first answer, right
  web_frame(*game, *overlay);
  const std::string json = session_record_json(*game);
  EXPECT_EQ(json.find_first_of("\r\n"), std::string::npos) << "one line";
  for (const char c : json) EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << "pure ASCII";
  const std::map<std::string, std::string> record = read_record(json);

  EXPECT_EQ(record.at("file"), engine_fixtures::log_file(*game).generic_string());
  EXPECT_EQ(record.at("session"), at_start.at("session")) << "one session, one identity";
  const std::vector<std::string> kept = fields_of(record.at("row"));
  ASSERT_EQ(kept.size(), SESSION_LOG_COLUMNS.size());
  EXPECT_EQ(kept[1], "stopped");
  EXPECT_EQ(kept[7], "1");
  EXPECT_EQ(kept[11], "1");
  EXPECT_EQ(fields_of(at_start.at("row"))[7], "0") << "before the answer nothing was counted";

  _leave_for_page_exit(*game);
  const std::string log = read_bytes(engine_fixtures::log_file(*game));
  const std::size_t header_end = log.find("\r\n") + 2;
  EXPECT_EQ(log.substr(0, header_end), record.at("header"));
  std::vector<std::string> written = fields_of(log.substr(header_end));
  EXPECT_GE(written[ENDED_AT], kept[ENDED_AT]);
  EXPECT_GE(std::stoll(written[DURATION]), std::stoll(kept[DURATION]));
  written[ENDED_AT] = kept[ENDED_AT];
  written[DURATION] = kept[DURATION];
  EXPECT_EQ(written, kept);

  // The next session has an identity of its own.
  page.pending.push_back(text_value("start"));
  web_frame(*game, *overlay);
  ASSERT_TRUE(game->session_active);
  EXPECT_NE(read_record(session_record_json(*game)).at("session"), record.at("session"));
}

// The state payload: the exact line a question screen hands to the page, what the page sees
// in each state of a real game, and the payload rules on hand-made capture records (a dialog
// state without a capture, texts and blocks only while a question is shown).
#include <gtest/gtest.h>

#include "tests/web_overlay_fixtures.h"
#include "web/web_dom_overlay.h"

using namespace web_dom_overlay;
using namespace web_overlay_fixtures;

namespace {

// The three dialogs as the page expects them.
const ModalRecord LEVEL_COMPLETE_DIALOG{
    "ROUND CLEAR", "단계를 마쳤습니다", "다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.",
    {}, "next", "다음 단계", "menu", "메인으로"};
// Only the primary button is filled: "menu", second in the level dialog, moves to the first place
// here, and the empty last pair means no second button. The score line is left out because callers
// add it through with_lines.
const ModalRecord GAME_COMPLETE_DIALOG{
    "COMPLETE", "모든 단계를 마쳤습니다", "메인으로 돌아가면 다시 처음부터 시작할 수 있습니다.",
    {}, "menu", "메인으로", "", ""};
const ModalRecord GUIDE_DIALOG{
    "GUIDE", "게임 안내", "메인으로 돌아가기 버튼이나 Esc 키로 빠져나올 수 있습니다.",
    {}, "menu", "메인으로", "", ""};

// Takes the record by value, so the shared constants stay unchanged, and replaces the lines
// instead of adding to them.
ModalRecord with_lines(ModalRecord record, std::vector<std::string> lines) {
  record.modalLines = std::move(lines);
  return record;
}

// The payload fields that a dialog fills.
void put_dialog(StatePayload& payload, const ModalRecord& dialog) {
  // Copies the eight text fields only. modalVisible and blockPointer are not touched, so a caller
  // that compares whole payloads must set them itself.
  payload.modalKicker = dialog.modalKicker;
  payload.modalTitle = dialog.modalTitle;
  payload.modalBody = dialog.modalBody;
  payload.modalLines = dialog.modalLines;
  payload.primaryAction = dialog.primaryAction;
  payload.primaryLabel = dialog.primaryLabel;
  payload.secondaryAction = dialog.secondaryAction;
  payload.secondaryLabel = dialog.secondaryLabel;
}

// Keeps the order of the blocks, so a missing, extra or swapped block shows up in the comparison.
// Positions and styles are dropped here; the byte-for-byte test covers those.
std::vector<std::string> block_texts(const std::vector<ContentBlock>& blocks) {
  std::vector<std::string> texts;
  for (const ContentBlock& block : blocks) texts.push_back(block.text);
  return texts;
}

}  // namespace

class WebOverlayPayload : public WebOverlayOnPage {};

// Pins geometry, style values, member order and escapes together. The four choices stand 139 apart
// (328, 467, 606, 745), which is their height of 115 plus a gap of 24, so a change in layout or
// font size means a new expected text.
TEST_F(WebOverlayPayload, QuestionScreenLineIsHandedOverByteForByte) {
  // One line of text; the literal is only split between blocks for reading.
  const std::string expected =
      R"__({"menuVisible": false, "hudVisible": true, "modalVisible": false, "blockPointer": false, "leftLines": ["\ub2e8\uacc4 1", "\ubb38\ud56d 1 / 4"], "rightLines": ["\uc810\uc218 0"], "centerLine": "\uc54c\ub9de\uc740 \uac83\uc744 \uace8\ub77c \uc8fc\uc138\uc694.", "contentBlocks": [)__"
      R"__({"x": 188, "y": 150, "w": 1064, "h": 132, "text": "\uc544\ub07c\ub358 \ubb3c\uac74\uc744 \uc783\uc5b4\ubc84\ub838\uc2b5\ub2c8\ub2e4. \uadf8 \ub9c8\uc74c\uc740?", "fontSize": 49, "fontWeight": 800, "color": "#30323e", "paddingX": 16, "paddingY": 10, "lineHeight": 1.25}, )__"
      R"__({"x": 160, "y": 328, "w": 1120, "h": 115, "text": "\uc2dc\uc6d0\ud558\ub2e4", "fontSize": 49, "fontWeight": 800, "color": "#30323e", "paddingX": 14, "paddingY": 8, "lineHeight": 1.15}, )__"
      R"__({"x": 160, "y": 467, "w": 1120, "h": 115, "text": "\uc544\uae5d\uace0 \uc544\uc27d\ub2e4", "fontSize": 49, "fontWeight": 800, "color": "#30323e", "paddingX": 14, "paddingY": 8, "lineHeight": 1.15}, )__"
      R"__({"x": 160, "y": 606, "w": 1120, "h": 115, "text": "\ub4e0\ub4e0\ud558\ub2e4", "fontSize": 49, "fontWeight": 800, "color": "#30323e", "paddingX": 14, "paddingY": 8, "lineHeight": 1.15}, )__"
      R"__({"x": 160, "y": 745, "w": 1120, "h": 115, "text": "\uc6b0\uc2b5\ub2e4", "fontSize": 49, "fontWeight": 800, "color": "#30323e", "paddingX": 14, "paddingY": 8, "lineHeight": 1.15}])__"
      R"__(, "toastText": "", "modalKicker": "", "modalTitle": "", "modalBody": "", "modalLines": [], "primaryAction": "", "primaryLabel": "", "secondaryAction": "", "secondaryLabel": ""})__";
  // One level of four questions: only the first is drawn, and the other three are there to make
  // the counter read "1 / 4". The right answer is the second choice, yet nothing in the expected
  // line marks it.
  install(
      {{Trial("아끼던 물건을 잃어버렸습니다. 그 마음은?", "아깝고 아쉽다",
              {"시원하다", "아깝고 아쉽다", "든든하다", "우습다"}),
        story("둘째", {"가", "나"}), story("셋째", {"가", "나"}), story("넷째", {"가", "나"})}});
  ASSERT_NE(overlay, nullptr);
  game->start_level(0);
  overlay->draw();
  // A single draw must hand over a single line; the assertion also guards the index below.
  ASSERT_EQ(page.received.size(), 1u);
  EXPECT_EQ(page.received[0], expected);
}

// What the page sees in each state of a real game reached with the canvas's own keys.
TEST_F(WebOverlayPayload, EachStateShowsWhatThePageNeeds) {
  // Members left as {} or nullopt are expectations too: the bar, the blocks or the dialog texts
  // must then be empty in the payload.
  struct Case {
    std::string_view state;
    bool menu, hud, dialog, block_pointer;
    HudRecord bar;
    std::vector<std::string> blocks;
    std::string toast;
    std::optional<ModalRecord> modal;
  };
  // The question text comes first, then its choices in order. The same list is expected during
  // feedback, so the blocks must stay while the toast is shown.
  const std::vector<std::string> first_question = {"첫째 이야기", "가", "나", "다", "라"};
  // The scores follow from right answers only: one answer turns 0 into 1, a level of two questions
  // ends at 2 / 2, and two such levels give 4 / 4.
  const Case cases[] = {
      {GAME_STATES.MENU, true, false, false, true, {}, {}, "", std::nullopt},
      {GAME_STATES.PLAYING, false, true, false, false,
       {{"단계 1", "문항 1 / 2"}, "알맞은 것을 골라 주세요.", {"점수 0"}}, first_question, "",
       std::nullopt},
      {GAME_STATES.FEEDBACK, false, true, false, false,
       {{"단계 1", "문항 1 / 2"}, "알맞은 것을 골라 주세요.", {"점수 1"}}, first_question,
       "맞았습니다.", std::nullopt},
      {GAME_STATES.LEVEL_COMPLETE, false, false, true, true, {}, {}, "",
       with_lines(LEVEL_COMPLETE_DIALOG, {"이번 단계 점수 2 / 2"})},
      {GAME_STATES.GAME_COMPLETE, false, false, true, true, {}, {}, "",
       with_lines(GAME_COMPLETE_DIALOG, {"전체 점수 4 / 4"})},
      {GAME_STATES.LICENSE, false, false, true, true, {}, {}, "", GUIDE_DIALOG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // Each state is reached from a new installation, so the score and state of the previous case
    // do not carry over.
    install();
    reach_state(*game, *overlay, c.state);
    ASSERT_EQ(game->state, c.state);

    // Rebuilt from the same game and capture with no frame in between, so it must encode to the
    // last line the page received. That ties the field checks below to what was really handed
    // over.
    const StatePayload payload = _build_payload(*game, overlay->capture);
    ASSERT_FALSE(page.received.empty());
    EXPECT_EQ(page.received.back(), encode_payload(payload));
    EXPECT_EQ(payload.menuVisible, c.menu);
    EXPECT_EQ(payload.hudVisible, c.hud);
    EXPECT_EQ(payload.modalVisible, c.dialog);
    EXPECT_EQ(payload.blockPointer, c.block_pointer);
    EXPECT_EQ(payload.leftLines, c.bar.left_lines);
    EXPECT_EQ(payload.centerLine, c.bar.center_line);
    EXPECT_EQ(payload.rightLines, c.bar.right_lines);
    EXPECT_EQ(block_texts(payload.contentBlocks), c.blocks);
    EXPECT_EQ(payload.toastText, c.toast);
    // Starts with empty dialog texts and is filled only when the case has a dialog, so a question
    // or menu state that leaks dialog text fails.
    StatePayload dialog_fields;
    if (c.modal) put_dialog(dialog_fields, *c.modal);
    EXPECT_EQ(payload.modalKicker, dialog_fields.modalKicker);
    EXPECT_EQ(payload.modalTitle, dialog_fields.modalTitle);
    EXPECT_EQ(payload.modalBody, dialog_fields.modalBody);
    EXPECT_EQ(payload.modalLines, dialog_fields.modalLines);
    EXPECT_EQ(payload.primaryAction, dialog_fields.primaryAction);
    EXPECT_EQ(payload.primaryLabel, dialog_fields.primaryLabel);
    EXPECT_EQ(payload.secondaryAction, dialog_fields.secondaryAction);
    EXPECT_EQ(payload.secondaryLabel, dialog_fields.secondaryLabel);
  }
}

// The payload rules on capture records made by hand, on a real game put into each state.
TEST_F(WebOverlayPayload, BuiltFromTheCaptureAndTheState) {
  // This block is given to the game in every case below, so its absence from a payload can only
  // come from the state.
  const ContentBlock block{1, 2, 3, 4, "이야기", {{"fontSize", 49LL}}};
  const HudRecord bar{{"단계 3"}, "가운데", {"점수 2"}};
  // The expected payload is compared as a whole: a field that a case does not set must keep its
  // default value.
  struct Case {
    const char* name;
    std::string_view state;
    OverlayCapture capture;
    StatePayload expected;
  };
  std::vector<Case> cases;
  {
    StatePayload expected;
    // The two flags go together for a dialog. The start screen sets blockPointer with menuVisible
    // instead, and the question states leave it false.
    expected.modalVisible = expected.blockPointer = true;
    put_dialog(expected, LEVEL_COMPLETE_DIALOG);
    // An empty capture has no bar, toast or dialog. The dialog then follows from the state alone,
    // without a score line.
    cases.push_back({"level complete without a capture: its dialog, no lines",
                     GAME_STATES.LEVEL_COMPLETE, {}, expected});
  }
  {
    StatePayload expected;
    expected.modalVisible = expected.blockPointer = true;
    put_dialog(expected, GAME_COMPLETE_DIALOG);
    cases.push_back({"game complete without a capture: its dialog, no lines",
                     GAME_STATES.GAME_COMPLETE, {}, expected});
  }
  {
    StatePayload expected;
    expected.modalVisible = expected.blockPointer = true;
    put_dialog(expected, GUIDE_DIALOG);
    cases.push_back({"guide without a capture", GAME_STATES.LICENSE, {}, expected});
  }
  {
    // The game here is never played, so a line saying 3 / 4 can only have come from the capture.
    const ModalRecord captured = with_lines(LEVEL_COMPLETE_DIALOG, {"이번 단계 점수 3 / 4"});
    StatePayload expected;
    expected.modalVisible = expected.blockPointer = true;
    put_dialog(expected, captured);
    cases.push_back({"a captured dialog is used as it is", GAME_STATES.LEVEL_COMPLETE,
                     {std::nullopt, "", captured}, expected});
  }
  {
    StatePayload expected;
    expected.menuVisible = expected.blockPointer = true;
    // The capture still holds a toast, but the expected toastText stays empty: the state decides,
    // not what was left behind.
    cases.push_back({"start screen: no toast and no blocks even when some were left",
                     GAME_STATES.MENU, {std::nullopt, "old message", std::nullopt}, expected});
  }
  {
    StatePayload expected;
    expected.modalVisible = expected.blockPointer = true;
    put_dialog(expected, GUIDE_DIALOG);
    cases.push_back({"guide: no toast and no blocks", GAME_STATES.LICENSE,
                     {std::nullopt, "old message", std::nullopt}, expected});
  }
  {
    StatePayload expected;
    expected.hudVisible = true;
    expected.leftLines = bar.left_lines;
    expected.centerLine = bar.center_line;
    expected.rightLines = bar.right_lines;
    expected.contentBlocks = {block};
    expected.toastText = "맞았습니다.";
    cases.push_back({"feedback: the bar, the blocks and the toast", GAME_STATES.FEEDBACK,
                     {bar, "맞았습니다.", std::nullopt}, expected});
  }
  {
    StatePayload expected;
    // hudVisible follows the state, so it is true even though no bar was captured.
    expected.hudVisible = true;
    expected.contentBlocks = {block};
    cases.push_back({"question without a captured bar: empty lines", GAME_STATES.PLAYING, {},
                     expected});
  }

  // Declared before the game, so it is destroyed after it and the directory outlives the game that
  // uses it.
  test_support::ScratchDir dir;
  auto game = make_web_game(dir.path(), two_short_levels());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state is assigned directly, with no frame or transition run. One game can serve all
    // cases because both the state and the blocks are set again each time.
    game->state = c.state;
    game->_web_content_blocks = {block};
    EXPECT_EQ(_build_payload(*game, c.capture), c.expected);
  }
}

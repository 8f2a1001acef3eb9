// Game flow through SDL events in the real queue and frames stepped by hand: the state
// machine, scoring, feedback timing, the guide, and the session rows it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "tests/engine_fixtures.h"

using namespace engine_fixtures;

namespace {

// Plays the game from outside: helpers push an event and step the frame that handles it, then the
// tests read the game's fields, the recorded drawing calls and the CSV log. The fixture gives each
// test a new game, a scratch log directory and a recording renderer. Its helpers build on one
// another: enter_state plays real answers to reach a screen, and finish_feedback waits out the
// message after each of them. A question takes one answer, so the order is to answer, wait out the
// message, then answer again or leave the score screen. The EngineRun tests build their own games
// instead.
class EngineFlow : public ::testing::Test {
 protected:
  // TransitionTable also calls this by hand for every row, so it has to replace the game and its
  // renderer completely. The log directory and the record are not renewed by such a call. The
  // reset gives the renderer to the game, so the raw pointer must never be deleted here.
  void SetUp() override {
    game = make_game(dir.path());
    renderer = new RecordingRenderer(*game, record);
    game->ui_renderer.reset(renderer);
  }

  // Counts finished sessions in the log: a file with a header and one session has 2 rows and gives
  // 1. A log that does not exist yet counts as 0, so tests can ask before any session has ended.
  int rows_written() {
    if (!std::filesystem::exists(log_file(*game))) return 0;
    return static_cast<int>(read_csv(log_file(*game)).size()) - 1;
  }

  // Needs a current trial, since the pointer is dereferenced unchecked. Read correct_index before
  // answering, because the reference speaks of the question on the screen at the time of the call.
  const Trial& trial() { return *game->level_manager->get_current_trial(); }

  // Answers the current question by the keyboard: moves the focus to `index`, then Space.
  void answer_by_keyboard(int index) {
    while (game->keyboard_focus_index < index) push_key(SDLK_DOWN), frame(*game);
    while (game->keyboard_focus_index > index) push_key(SDLK_UP), frame(*game);
    // The focus has to be on the answer before this key is pushed, which is why each arrow key
    // above gets a frame of its own. The loops end only when the focus reaches the index, so it
    // must name an existing answer.
    push_key(SDLK_SPACE);
    frame(*game);
  }

  // Leaves the keyboard focus where it was, unlike the keyboard helper; the position comes from
  // the current layout, so a question must already be laid out.
  void answer_by_click(int index) {
    push_click(answer_center(*game, index));
    frame(*game);
  }

  // Runs frames until the feedback message has moved the game on; the frame that moves
  // on is drawn, the countdown's frames need not be.
  void finish_feedback() {
    // A failed ASSERT here leaves only this helper, not the test that called it, so callers check
    // the state again before they rely on it.
    ASSERT_EQ(game->state, GAME_STATES.FEEDBACK);
    // The limit of 500 frames is far above the 71 a message lasts, so it only stops a countdown
    // that never ends.
    frames_until_state_changes(*game, 500, /*draw=*/false);
    game->draw();
  }

  // Brings a newly built game from the start screen to the wanted one by playing it, returning as
  // soon as that screen is reached. The order of the checks is the order of play, so each later
  // screen builds on the steps before it.
  void enter_state(std::string_view wanted) {
    if (wanted == GAME_STATES.MENU) return;
    if (wanted == GAME_STATES.LICENSE) {
      push_key(SDLK_i);
      frame(*game);
      return;
    }
    if (wanted == GAME_STATES.PROGRESS) {
      push_key(SDLK_r);
      frame(*game);
      return;
    }
    push_key(SDLK_RETURN);
    frame(*game);
    if (wanted == GAME_STATES.PLAYING) return;
    answer_by_keyboard(0);
    if (wanted == GAME_STATES.FEEDBACK) return;
    // The first question is already answered when the loop begins, so its first round only waits
    // out the message. Rounds two to four find a waiting question and answer it first, which makes
    // four answers in all.
    for (int question = 0; question < 4; ++question) {
      if (game->state == GAME_STATES.PLAYING) answer_by_keyboard(0);
      finish_feedback();
    }
    if (wanted == GAME_STATES.LEVEL_COMPLETE) return;
    // The total score screen: jump to the last level and answer its four questions.
    game->level_manager->current_level = TOTAL_LEVELS - 2;
    // Leaving the score screen moves one level on, so the index set above, one short of the last
    // level, becomes the last level here. With 20 levels that is index 18, then 19.
    push_key(SDLK_RETURN);
    frame(*game);
    for (int question = 0; question < 4; ++question) {
      answer_by_keyboard(0);
      finish_feedback();
    }
    ASSERT_EQ(game->state, GAME_STATES.GAME_COMPLETE);
  }

  test_support::ScratchDir dir;
  std::unique_ptr<ChoiceGame> game;
  RendererRecord record;
  RecordingRenderer* renderer = nullptr;  // owned by the game
};

}  // namespace

// Checks one event on one screen per row: the state it leads to, the session rows it writes and
// whether the loop should go on. The events are functions of the game, because each row gets a new
// game and some positions depend on its layout.
TEST_F(EngineFlow, TransitionTable) {
  struct Event {
    const char* name;
    std::function<void(ChoiceGame&)> push;
  };
  const Event close{"close", [](ChoiceGame&) { push_quit(); }};
  const Event esc{"esc", [](ChoiceGame&) { push_key(SDLK_ESCAPE); }};
  const Event key_i{"I", [](ChoiceGame&) { push_key(SDLK_i); }};
  const Event arrow{"down", [](ChoiceGame&) { push_key(SDLK_DOWN); }};
  const Event space{"space", [](ChoiceGame&) { push_key(SDLK_SPACE); }};
  const Event enter{"return", [](ChoiceGame&) { push_key(SDLK_RETURN); }};
  const Event keypad_enter{"keypad enter", [](ChoiceGame&) { push_key(SDLK_KP_ENTER); }};
  // Off the start screen's record button, which lies in the middle of the screen.
  const Event press{"press", [](ChoiceGame& g) {
                      // With no answers laid out, any point clear of the record button will do.
                      // Otherwise the press goes to the first answer, so that on a question it
                      // counts as an answer.
                      push_click(g.option_rects.empty() ? Point{700, 650} : answer_center(g, 0));
                    }};
  const Event record_button{
      "record button", [](ChoiceGame& g) { push_click(g.ui_renderer->record_button().center()); }};
  const Event key_r{"R", [](ChoiceGame&) { push_key(SDLK_r); }};
  const Event right_button{"right button", [](ChoiceGame& g) {
                             // Aims at an answer when there is one, so the row for a question
                             // shows that the button is ignored and not merely that the press
                             // missed.
                             push_click(g.option_rects.empty() ? Point{700, 450} : answer_center(g, 0),
                                        SDL_BUTTON_RIGHT);
                           }};
  const Event wheel{"wheel", [](ChoiceGame&) { push_wheel(-3); }};

  struct Row {
    std::string_view from;
    Event event;
    std::string_view to;
    int rows;  // session rows the event writes
    bool running = true;
  };
  const auto& S = GAME_STATES;
  const Row table[] = {
      {S.MENU, close, S.MENU, 0, false},
      {S.MENU, esc, S.MENU, 0},
      {S.MENU, key_i, S.LICENSE, 0},
      {S.MENU, arrow, S.MENU, 0},
      {S.MENU, space, S.PLAYING, 0},
      {S.MENU, enter, S.PLAYING, 0},
      {S.MENU, keypad_enter, S.MENU, 0},
      {S.MENU, press, S.PLAYING, 0},
      {S.MENU, wheel, S.MENU, 0},
      {S.MENU, key_r, S.PROGRESS, 0},
      {S.MENU, record_button, S.PROGRESS, 0},
      {S.PLAYING, close, S.PLAYING, 1, false},
      {S.PLAYING, esc, S.MENU, 1},
      {S.PLAYING, key_i, S.PLAYING, 0},
      {S.PLAYING, arrow, S.PLAYING, 0},
      {S.PLAYING, space, S.FEEDBACK, 0},
      {S.PLAYING, enter, S.FEEDBACK, 0},
      {S.PLAYING, press, S.FEEDBACK, 0},
      {S.PLAYING, right_button, S.PLAYING, 0},
      {S.PLAYING, wheel, S.PLAYING, 0},
      {S.FEEDBACK, close, S.FEEDBACK, 1, false},
      {S.FEEDBACK, esc, S.MENU, 1},
      {S.FEEDBACK, key_i, S.FEEDBACK, 0},
      {S.FEEDBACK, arrow, S.FEEDBACK, 0},
      {S.FEEDBACK, space, S.FEEDBACK, 0},
      {S.FEEDBACK, press, S.FEEDBACK, 0},
      {S.LEVEL_COMPLETE, close, S.LEVEL_COMPLETE, 1, false},
      {S.LEVEL_COMPLETE, esc, S.LEVEL_COMPLETE, 0},
      {S.LEVEL_COMPLETE, key_i, S.LEVEL_COMPLETE, 0},
      {S.LEVEL_COMPLETE, space, S.PLAYING, 0},
      {S.LEVEL_COMPLETE, press, S.PLAYING, 0},
      {S.GAME_COMPLETE, close, S.GAME_COMPLETE, 0, false},  // already written as completed
      {S.GAME_COMPLETE, esc, S.GAME_COMPLETE, 0},
      {S.GAME_COMPLETE, enter, S.MENU, 0},
      {S.GAME_COMPLETE, press, S.MENU, 0},
      {S.LICENSE, close, S.LICENSE, 0, false},
      {S.LICENSE, esc, S.MENU, 0},
      {S.LICENSE, key_i, S.LICENSE, 0},
      {S.LICENSE, space, S.LICENSE, 0},
      {S.LICENSE, enter, S.LICENSE, 0},
      {S.LICENSE, press, S.MENU, 0},
      {S.LICENSE, wheel, S.LICENSE, 0},
      {S.LICENSE, key_r, S.LICENSE, 0},
      {S.PLAYING, key_r, S.PLAYING, 0},
      {S.FEEDBACK, key_r, S.FEEDBACK, 0},
      {S.LEVEL_COMPLETE, key_r, S.LEVEL_COMPLETE, 0},
      {S.GAME_COMPLETE, key_r, S.GAME_COMPLETE, 0},
      {S.PROGRESS, close, S.PROGRESS, 0, false},
      {S.PROGRESS, esc, S.MENU, 0},
      {S.PROGRESS, key_r, S.MENU, 0},
      {S.PROGRESS, key_i, S.PROGRESS, 0},
      {S.PROGRESS, arrow, S.PROGRESS, 0},
      {S.PROGRESS, space, S.MENU, 0},
      {S.PROGRESS, enter, S.MENU, 0},
      {S.PROGRESS, press, S.MENU, 0},
      {S.PROGRESS, record_button, S.MENU, 0},
      {S.PROGRESS, right_button, S.PROGRESS, 0},
      {S.PROGRESS, wheel, S.PROGRESS, 0},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(std::string(row.from) + " + " + row.event.name);
    // The fixture's own setup served only the first game, so each row starts again from a new one.
    // Otherwise a row would begin on the screen where the row before it ended.
    TearDown();
    SetUp();
    enter_state(row.from);
    ASSERT_EQ(game->state, row.from);
    // The directory is shared by all rows and reaching a screen may itself write a session, so
    // only the difference counts. The total score screen has its completed row before this line,
    // and closing the window there must add 0.
    const int before = rows_written();
    row.event.push(*game);
    // Handles the events without a full frame, so neither the countdown nor drawing can take part
    // in the change being checked.
    const bool running = game->handle_events();
    EXPECT_EQ(running, row.running);
    EXPECT_EQ(game->state, row.to);
    EXPECT_EQ(rows_written() - before, row.rows);
  }
}

// Plays all 80 questions with a known pattern of mistakes and compares the running counters, each
// level's score line, the total and the one session row with counts kept by the test.
TEST_F(EngineFlow, WholeGameByKeyboardAndMouse) {
  push_key(SDLK_RETURN);
  frame(*game);
  int right = 0;
  int asked = 0;
  for (int level = 0; level < TOTAL_LEVELS; ++level) {
    ASSERT_EQ(game->state, GAME_STATES.PLAYING);
    EXPECT_EQ(game->level_manager->get_level_info().level, level + 1);
    int level_right = 0;
    for (int question = 0; question < 4; ++question) {
      ASSERT_EQ(game->keyboard_focus_index, 0) << "focus starts on the first answer";
      // Every third question is answered wrongly; mouse and keyboard take turns.
      const int correct = trial().correct_index;
      // Wrong answers fall on asked = 2, 5, 8 and so on up to 77, which makes 26 wrong and 54
      // right. The first level gets 3 of 4, the third, with asked = 8 to 11, only 2.
      const bool choose_right = asked % 3 != 2;
      // The remainder keeps the wrong choice within the four answers: a correct index of 3 gives
      // 0.
      const int choice = choose_right ? correct : (correct + 1) % 4;
      if (asked % 2 == 0) answer_by_keyboard(choice); else answer_by_click(choice);
      asked += 1;
      if (choose_right) right += 1, level_right += 1;
      // Both counters must already hold the answer while its message is showing, not only once the
      // next question comes.
      EXPECT_EQ(game->total_trials, asked);
      EXPECT_EQ(game->total_score, right);
      finish_feedback();
    }
    const std::string expected_line = "이번 단계 점수 " + std::to_string(level_right) + " / 4";
    // Holds after the last level too: summary_lines then still carries that level's score, and the
    // total is checked through what the renderer is given.
    ASSERT_EQ(game->summary_lines, std::vector<std::string>{expected_line});
    if (level + 1 < TOTAL_LEVELS) {
      EXPECT_EQ(game->state, GAME_STATES.LEVEL_COMPLETE);
      // Finishing a level writes nothing; the session's single row comes when the whole game ends.
      EXPECT_EQ(rows_written(), 0);
      if (level % 2 == 0) push_key(SDLK_SPACE); else push_click({5, 5});
      frame(*game);
      EXPECT_EQ(game->level_manager->get_level_info().score, 0) << "the level score starts again";
    }
  }
  ASSERT_EQ(game->state, GAME_STATES.GAME_COMPLETE);
  // The frame drawn at the end of finish_feedback may have been recorded already, so the record is
  // emptied to leave exactly one drawing of the total score.
  record.clear();
  frame(*game);
  ASSERT_EQ(record.game_complete_lines.size(), 1u);
  EXPECT_EQ(record.game_complete_lines[0],
            std::vector<std::string>{"전체 점수 " + std::to_string(right) + " / 80"});

  const auto rows = read_csv(log_file(*game));
  ASSERT_EQ(rows.size(), 2u);
  const auto& header = rows[0];
  std::map<std::string, std::string> row;
  // Columns are looked up by header name, so their order does not matter here. A row shorter than
  // the header makes at() throw, and a missing column reads as an empty string, which fails the
  // comparison.
  for (std::size_t i = 0; i < header.size(); ++i) row[header[i]] = rows[1].at(i);
  EXPECT_EQ(row["game"], "orbela_75_theory_of_mind");
  EXPECT_EQ(row["status"], "completed");
  EXPECT_EQ(row["correct_actions"], std::to_string(right));
  EXPECT_EQ(row["wrong_actions"], std::to_string(80 - right));
  EXPECT_EQ(row["score"], std::to_string(right));
  EXPECT_EQ(row["levels_cleared"], "0");
  EXPECT_EQ(row["language"], "ko");

  // Back to the start screen: no second row, now or when the program closes.
  push_click({700, 450});
  frame(*game);
  EXPECT_EQ(game->state, GAME_STATES.MENU);
  // The session ended with the last answer, so finishing it again must not add a row or turn the
  // completed one into a stopped one.
  game->_finish_session("stopped");
  EXPECT_EQ(read_csv(log_file(*game)).size(), 2u);
}

// A level is finished once its four questions are answered: a player who closes the window
// on its score screen has finished it, in the history read back. The session row's
// levels_cleared keeps the 0 this game always wrote there.
TEST_F(EngineFlow, StoppedSessionsCountEveryLevelWhoseQuestionsWereAllAnswered) {
  struct Case {
    int answers;
    int finished;
  };
  // The cases lie on both sides of a level's end: 3 answers finish no level and 4 finish one,
  // while 68 / 4 = 17 levels stays short of the full 80 questions, so every session is still
  // running when it is stopped.
  for (const Case c : {Case{3, 0}, Case{4, 1}, Case{8, 2}, Case{12, 3}, Case{68, 17}}) {
    SCOPED_TRACE("stopped after " + std::to_string(c.answers) + " answers");
    // Each case has its own directory, so its log holds just the header and one session, and the
    // history read back has a single entry.
    test_support::ScratchDir case_dir;
    game = make_game(case_dir.path());
    push_key(SDLK_RETURN);
    frame(*game);
    for (int a = 0; a < c.answers; ++a) {
      // After every fourth answer the score screen is showing and has to be left before the next
      // question can be answered. It is left only when another answer follows, so a case of 4 or 8
      // stops on the score screen itself.
      if (game->state == GAME_STATES.LEVEL_COMPLETE) push_key(SDLK_RETURN), frame(*game);
      ASSERT_EQ(game->state, GAME_STATES.PLAYING);
      answer_by_keyboard(a % 3 == 0 ? (trial().correct_index + 1) % 4 : trial().correct_index);
      finish_feedback();
    }
    EXPECT_EQ(game->state, c.answers % 4 == 0 ? GAME_STATES.LEVEL_COMPLETE : GAME_STATES.PLAYING);
    game->_finish_session("stopped");  // the window closed
    const auto rows = read_csv(log_file(*game));
    ASSERT_EQ(rows.size(), 2u);
    const auto column = std::find(rows[0].begin(), rows[0].end(), "levels_cleared");
    ASSERT_NE(column, rows[0].end());
    EXPECT_EQ(rows[1].at(static_cast<std::size_t>(column - rows[0].begin())), "0");
    // The history counts finished levels by its own reading of the session, so it differs on
    // purpose from the raw column checked above: after 8 answers it gives 2 where the column says
    // 0.
    const PlayHistory history = game->record->read_history();
    ASSERT_EQ(history.sessions.size(), 1u);
    EXPECT_EQ(history.sessions[0].levels_cleared, c.finished);
    EXPECT_EQ(history.sessions[0].answered, c.answers);
  }
}

TEST_F(EngineFlow, FeedbackShowsForSeventyOneFramesOnTheDesktop) {
  enter_state(GAME_STATES.PLAYING);
  record.clear();
  const int right_answer = trial().correct_index;
  answer_by_keyboard(right_answer);  // frame 0 of the message
  // Moving the focus may take extra frames, but those draw no message, so only the answering frame
  // counts here.
  int frames_with_message = static_cast<int>(record.feedback_texts.size());
  while (game->state == GAME_STATES.FEEDBACK) {
    // Emptying the record before each frame makes its size the number of messages drawn in that
    // frame alone, so the sum counts frames.
    record.clear();
    frame(*game);
    frames_with_message += static_cast<int>(record.feedback_texts.size());
  }
  EXPECT_EQ(frames_with_message, 71);
  EXPECT_EQ(game->state, GAME_STATES.PLAYING);
  EXPECT_EQ(game->level_manager->get_level_info().question, 2);
  // Text and colour outlive the message: they are still set when the next question is showing, so
  // whether a message is drawn cannot be judged by the text being empty.
  EXPECT_EQ(game->feedback_text, "맞았습니다.");
  EXPECT_EQ(game->feedback_color, (Color{73, 171, 112}));
}

TEST_F(EngineFlow, BrowserBuildShowsFeedbackForFiftyNineFrames) {
  game = make_game(dir.path(), {1440, 900}, Game::CLASS_SETTINGS, /*web_build=*/true);
  // The recorder set up earlier belonged to the game just replaced, so the new game needs its own;
  // both write to the same record.
  renderer = new RecordingRenderer(*game, record);
  game->ui_renderer.reset(renderer);
  enter_state(GAME_STATES.PLAYING);
  record.clear();
  answer_by_keyboard((trial().correct_index + 1) % 4);
  int frames_with_message = static_cast<int>(record.feedback_texts.size());
  while (game->state == GAME_STATES.FEEDBACK) {
    record.clear();
    frame(*game);
    frames_with_message += static_cast<int>(record.feedback_texts.size());
  }
  EXPECT_EQ(frames_with_message, 59);
  EXPECT_EQ(game->feedback_text, "그 사람의 처지에서 다시 생각해 보세요.");
}

TEST_F(EngineFlow, EscDuringFeedbackThenNewGameShowsNoStaleMessage) {
  enter_state(GAME_STATES.FEEDBACK);
  push_key(SDLK_ESCAPE);
  frame(*game);
  ASSERT_EQ(game->state, GAME_STATES.MENU);
  EXPECT_EQ(rows_written(), 1);
  // Without a countdown still running, the checks below would pass without testing anything.
  ASSERT_GT(game->feedback_timer, 0) << "the countdown runs on unseen on the start screen";

  push_key(SDLK_RETURN);
  record.clear();
  frame(*game);
  EXPECT_EQ(game->state, GAME_STATES.PLAYING);
  EXPECT_TRUE(record.feedback_texts.empty()) << "the first question of a new game shows no old message";
  EXPECT_EQ(game->total_trials, 0);
  // The game waits for an answer; it does not move on by itself.
  for (int i = 0; i < 100; ++i) frame(*game);
  EXPECT_EQ(game->state, GAME_STATES.PLAYING);
  EXPECT_EQ(game->level_manager->get_level_info().question, 1);
}

TEST_F(EngineFlow, PressesBetweenAnswersDoNothingAndClicksLeaveTheRing) {
  enter_state(GAME_STATES.PLAYING);
  // Both keys are handled in one frame, each moving the focus by one, from 0 to 2.
  push_key(SDLK_DOWN);
  push_key(SDLK_DOWN);
  frame(*game);
  ASSERT_EQ(game->keyboard_focus_index, 2);
  const Rect first = game->option_rects[0];
  const Rect second = game->option_rects[1];
  // The points are a gap just under the first answer, a spot above the board, the board itself,
  // one pixel left of the first answer and one pixel above the second.
  for (const Point miss : {Point{first.centerx(), first.bottom() + 5}, Point{700, 60},
                           Point{700, 200}, Point{first.x - 1, first.centery()},
                           Point{second.x + 2, second.y - 1}}) {
    push_click(miss);
    frame(*game);
    EXPECT_EQ(game->state, GAME_STATES.PLAYING) << miss.x << "," << miss.y;
  }
  // Exact edges: the first pixel is inside, the pixel at the bottom edge is not.
  push_click({first.x, first.y});
  frame(*game);
  EXPECT_EQ(game->state, GAME_STATES.FEEDBACK);
  EXPECT_EQ(game->total_trials, 1);
  EXPECT_EQ(game->keyboard_focus_index, 2) << "a press does not move the focus ring";
  // During feedback nothing is answered a second time.
  push_click(answer_center(*game, 1));
  push_key(SDLK_SPACE);
  frame(*game);
  EXPECT_EQ(game->total_trials, 1);
}

TEST_F(EngineFlow, FingerPressesAnswerLikeClicks) {
  enter_state(GAME_STATES.PLAYING);
  const Point center = answer_center(*game, 3);
  const int w = game->screen->width();
  const int h = game->screen->height();
  // SDL gives finger positions as fractions of the window. The added half aims at the middle of
  // the pixel, so rounding on the way back cannot slip to its neighbour: 720.5 / 1440 scaled up
  // again is still within pixel 720.
  push_finger((center.x + 0.5f) / w, (center.y + 0.5f) / h);
  frame(*game);
  EXPECT_EQ(game->state, GAME_STATES.FEEDBACK);
  EXPECT_EQ(game->total_trials, 1);
}

TEST_F(EngineFlow, GuideScrollsAndKeepsItsPlace) {
  enter_state(GAME_STATES.LICENSE);
  // The offset that shows the guide's last row at the foot of the screen.
  const long long last = game->ui_renderer->license_layout().max_scroll();
  // The steps below need room for an offset of 1 that is not yet the end.
  ASSERT_GE(last, 2) << "the guide is longer than the screen at 1440 x 900";
  push_wheel(-1);  // toward the user: further into the guide
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset, 1);
  push_wheel(1);
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset, 0);
  push_wheel(100);  // away from the user: back to the start and no further
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset, 0);
  // These three turns fall in one frame and add up to -4001000000, more than a 32-bit integer can
  // hold.
  push_wheel(-1000000);
  push_wheel(-2000000000);
  push_wheel(-2000000000);
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset, last) << "it stops with the last row in view, without overflow";
  push_wheel(-1);
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset, last) << "a wheel turned further changes nothing";
  // If only the drawing were limited and the offset ran on past the end, this single turn back
  // would show no movement.
  push_wheel(1);
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset, last - 1) << "and one turn back moves at once";
  // The limit applies after each event, not to the frame's sum: the huge turn stops at 0 and the
  // next turn goes to 1. Added up first, the two would end at 0.
  push_wheel(2147483647);
  push_wheel(-1);
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset, 1);

  push_key(SDLK_ESCAPE);
  frame(*game);
  push_key(SDLK_i);
  frame(*game);
  EXPECT_EQ(game->state, GAME_STATES.LICENSE);
  EXPECT_EQ(game->license_scroll_offset, 1) << "the guide opens where it was left";

  // The wheel scrolls only the guide.
  push_key(SDLK_ESCAPE);
  // Esc is handled first in the same frame, so this turn already meets the start screen and must
  // leave the offset alone.
  push_wheel(-1);
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset, 1);
}

TEST_F(EngineFlow, QuitBeforeOtherEventsDropsThem) {
  push_quit();
  push_key(SDLK_i);
  push_key(SDLK_RETURN);
  EXPECT_FALSE(game->handle_events());
  EXPECT_EQ(game->state, GAME_STATES.MENU);
  SDL_Event left;
  EXPECT_EQ(SDL_PollEvent(&left), 0) << "the rest of the frame's events are dropped";
}

TEST_F(EngineFlow, EscOnAQuestionWritesOneStoppedRowWithItsCounters) {
  enter_state(GAME_STATES.PLAYING);
  answer_by_keyboard(trial().correct_index);
  finish_feedback();
  answer_by_keyboard((trial().correct_index + 1) % 4);
  finish_feedback();
  // Pressed on the third question, which has no answer yet and must appear in neither counter.
  push_key(SDLK_ESCAPE);
  frame(*game);
  const auto rows = read_csv(log_file(*game));
  ASSERT_EQ(rows.size(), 2u);
  // Read by position, not by header name, so this also fixes the order of the columns for anything
  // that reads the log by index.
  EXPECT_EQ(rows[1][1], "stopped");
  EXPECT_EQ(rows[1][7], "1");   // correct_actions
  EXPECT_EQ(rows[1][8], "1");   // wrong_actions
  EXPECT_EQ(rows[1][11], "1");  // score
  // A closing step after that finds no running session.
  game->_finish_session("stopped");
  EXPECT_EQ(read_csv(log_file(*game)).size(), 2u);
}

TEST(EngineRun, RealGameRunsFramesAndEndsOnQuit) {
  test_support::ScratchDir dir;
  test_support::ensure_sdl();
  auto game = std::make_unique<Game>();
  // Set before a session starts, so that the row goes to the scratch directory and not to the
  // game's usual place.
  game->session_logger.log_dir = dir.path();
  EXPECT_EQ(SDL_GetWindowTitle(game->window.get()), std::string("누벨로"));
  EXPECT_EQ(game->class_settings.SESSION_NAME, "orbela_75_theory_of_mind");
  EXPECT_EQ(game->class_settings.OPTION_COLUMNS, 1);
  EXPECT_TRUE(SDL_GetWindowFlags(game->window.get()) & SDL_WINDOW_RESIZABLE);
  // A few frames of a question, then the window is closed.
  push_key(SDLK_RETURN);
  for (int i = 0; i < 5; ++i) frame(*game);
  ASSERT_EQ(game->state, GAME_STATES.PLAYING);
  // The event must be waiting before run is called, since nothing could push it once the loop has
  // control.
  push_quit();
  game->run();  // returns: the loop ended on the quit event
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "run shuts SDL down";
  const auto rows = read_csv(dir.path() / "orbela_75_theory_of_mind_sessions.csv");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][1], "stopped");
  // The closing steps' finish then writes nothing, and a second shutdown is harmless.
  game->_finish_session("stopped");
  // SDL allows SDL_Quit to be called again after everything is already shut down.
  SDL_Quit();
  EXPECT_EQ(read_csv(dir.path() / "orbela_75_theory_of_mind_sessions.csv").size(), 2u);
}

// Builds the engine with its own default settings and checks that the title, the log's game key
// and the number of answer columns are the general ones, not this game's.
TEST(EngineRun, EngineDefaultsDifferFromThisGame) {
  test_support::ScratchDir dir;
  auto engine = make_game(dir.path(), {1440, 900}, ChoiceGame::DEFAULT_CLASS_SETTINGS);
  EXPECT_EQ(SDL_GetWindowTitle(engine->window.get()), std::string("인지 훈련"));
  EXPECT_EQ(engine->session_logger.game_key, "choice_game");
  EXPECT_EQ(engine->class_settings.OPTION_COLUMNS, 2);
}

TEST(EngineRun, ResizedWindowKeepsThePictureTopLeftOnTheBackground) {
  test_support::ScratchDir dir;
  auto game = make_game(dir.path());
  game->_start_new_game();
  game->draw();
  SDL_Surface* before = game->screen->surface();
  // The point lies inside the board, which spans x 160 to 1280 and y 130 to 302. The colour is
  // copied now, before the window changes.
  const Color at_board = test_support::pixel_at(before, 700, 200);
  SDL_SetWindowSize(game->window.get(), 1700, 1000);
  // The game hears of the new size through the window's events and shows its picture again.
  game->handle_events();
  game->draw();
  // Fetched only after the resize, because SDL makes a window's earlier surface invalid when its
  // size changes.
  SDL_Surface* after = SDL_GetWindowSurface(game->window.get());
  ASSERT_EQ(after->w, 1700);
  EXPECT_EQ(game->screen->surface()->w, 1440) << "the picture keeps its logical size";
  EXPECT_EQ(test_support::pixel_at(after, 700, 200), at_board);
  EXPECT_EQ(game->board_rect, (Rect{160, 130, 1120, 172})) << "the layout does not change";
  const Color background = game->settings.COLORS.get("BACKGROUND");
  // The picture covers 1440 x 900 of the 1700 x 1000 window. This point lies beyond it both ways,
  // the next one only to its right.
  EXPECT_EQ(test_support::pixel_at(after, 1600, 950), background);
  EXPECT_EQ(test_support::pixel_at(after, 1500, 100), background);
}

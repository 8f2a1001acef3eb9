// The question banks and the level manager: the invariants the engine relies on, checked
// over the real banks; trials built from them; and a level's life from start to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/constants.h"
#include "content/levels.h"

namespace {

// The item of `bank` whose prompt is `prompt`, or nullptr.
const BankItem* item_with_prompt(std::span<const BankItem> bank, std::string_view prompt) {
  for (const BankItem& item : bank) {
    if (item.prompt == prompt) return &item;
  }
  return nullptr;
}

// The kind whose bank holds `prompt`, or "" when no bank does.
std::string_view kind_of_prompt(std::string_view prompt) {
  for (const BankEntry& entry : BUILDERS) {
    if (item_with_prompt(entry.bank, prompt) != nullptr) return entry.kind;
  }
  return {};
}

// Decodes UTF-8 into code points; returns false on a malformed sequence.
bool decode_utf8(std::string_view text, std::vector<char32_t>& out) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size()) return false;  // truncated sequence
    for (int k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((cont & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cont & 0x3F);
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

bool is_hangul_syllable(char32_t cp) { return cp >= 0xAC00 && cp <= 0xD7A3; }

std::size_t count_line_feeds(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Every prompt, answer and wrong answer of one bank.
std::vector<std::string_view> texts_of(std::span<const BankItem> bank) {
  std::vector<std::string_view> texts;
  for (const BankItem& item : bank) {
    texts.push_back(item.prompt);
    texts.push_back(item.answer);
    texts.insert(texts.end(), item.wrong.begin(), item.wrong.end());
  }
  return texts;
}

}  // namespace

// --- The banks ----------------------------------------------------------------------

TEST(ContentBank, BuildersMapEachKindToItsBank) {
  struct Case {
    std::string_view kind;
    const BankItem* first;
    std::size_t size;
  };
  const Case cases[] = {
      {"feeling", FEELING.data(), 10},
      {"intent", INTENT.data(), 8},
      {"false_belief", FALSE_BELIEF.data(), 6},
  };
  ASSERT_EQ(BUILDERS.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind));
    const std::span<const BankItem> bank = find_bank(c.kind);
    EXPECT_EQ(bank.data(), c.first);
    EXPECT_EQ(bank.size(), c.size);
  }
  EXPECT_TRUE(find_bank("memory").empty());
  EXPECT_TRUE(find_bank("").empty());
}

TEST(ContentBank, EveryPromptDiffersAcrossAllBanks) {
  std::set<std::string_view> prompts;
  std::size_t total = 0;
  for (const BankEntry& entry : BUILDERS) {
    for (const BankItem& item : entry.bank) {
      prompts.insert(item.prompt);
      ++total;
    }
  }
  EXPECT_EQ(total, 24u);
  EXPECT_EQ(prompts.size(), total);
}

TEST(ContentBank, FourDifferentAnswerTextsPerItem) {
  for (const BankEntry& entry : BUILDERS) {
    for (const BankItem& item : entry.bank) {
      SCOPED_TRACE(std::string(item.prompt));
      const std::set<std::string_view> texts{item.answer, item.wrong[0], item.wrong[1], item.wrong[2]};
      EXPECT_EQ(texts.size(), 4u);
      for (std::string_view text : texts) EXPECT_FALSE(text.empty());
    }
  }
}

TEST(ContentBank, OnlyHangulSpaceAndPlainPunctuation) {
  const std::u32string allowed_ascii = U" .,?\"";
  for (const BankEntry& entry : BUILDERS) {
    const bool line_feed_allowed = entry.kind == "false_belief";
    for (std::string_view text : texts_of(entry.bank)) {
      SCOPED_TRACE(std::string(text));
      std::vector<char32_t> code_points;
      ASSERT_TRUE(decode_utf8(text, code_points));
      for (char32_t cp : code_points) {
        const bool ok = is_hangul_syllable(cp) || allowed_ascii.find(cp) != std::u32string::npos ||
                        (line_feed_allowed && cp == U'\n');
        EXPECT_TRUE(ok) << "code point U+" << std::hex << static_cast<std::uint32_t>(cp);
      }
    }
  }
}

TEST(ContentBank, LineFeedsOnlyBetweenStoryAndQuestion) {
  for (const BankEntry& entry : BUILDERS) {
    for (const BankItem& item : entry.bank) {
      SCOPED_TRACE(std::string(item.prompt));
      EXPECT_LE(count_line_feeds(item.prompt), 1u);
      if (entry.kind != "false_belief") continue;
      ASSERT_EQ(count_line_feeds(item.prompt), 1u);
      const std::size_t split = item.prompt.find('\n');
      ASSERT_GT(split, 0u);
      ASSERT_LT(split + 1, item.prompt.size());
      EXPECT_NE(item.prompt[split - 1], ' ');
      EXPECT_NE(item.prompt[split + 1], ' ');
      EXPECT_EQ(item.prompt.back(), '?');
    }
  }
}

// The story names where the thing was left (the answer) before "그 사이" and where it was
// moved (the first wrong answer) after it; the other wrong answers are not in the story.
TEST(ContentBank, FalseBeliefMovedPlaceIsTheFirstWrongAnswer) {
  const std::string_view meanwhile = "\xEA\xB7\xB8 \xEC\x82\xAC\xEC\x9D\xB4";  // "그 사이"
  for (const BankItem& item : FALSE_BELIEF) {
    SCOPED_TRACE(std::string(item.prompt));
    const std::string_view story = item.prompt.substr(0, item.prompt.find('\n'));
    const std::size_t turn = story.find(meanwhile);
    ASSERT_NE(turn, std::string_view::npos);
    const std::string_view before = story.substr(0, turn);
    const std::string_view after = story.substr(turn);
    EXPECT_NE(before.find(item.answer), std::string_view::npos);
    EXPECT_NE(after.find(item.wrong[0]), std::string_view::npos);
    EXPECT_EQ(after.find(item.answer), std::string_view::npos);
    EXPECT_EQ(story.find(item.wrong[1]), std::string_view::npos);
    EXPECT_EQ(story.find(item.wrong[2]), std::string_view::npos);
  }
}

// The reality option, carried as content data: for each false-belief story the place the
// thing was moved to (its first wrong answer); no other story has one.
TEST(ContentBank, RealityOptionsAreTheMovedPlacesOfFalseBeliefStoriesOnly) {
  for (const BankEntry& entry : BUILDERS) {
    for (std::size_t i = 0; i < entry.bank.size(); ++i) {
      const BankItem& item = entry.bank[i];
      SCOPED_TRACE(std::string(item.prompt));
      const int number = static_cast<int>(i) + 1;
      if (entry.kind == "false_belief") {
        EXPECT_EQ(item.reality, item.wrong[0]);
        EXPECT_FALSE(item.reality.empty());
      } else {
        EXPECT_TRUE(item.reality.empty());
      }
      EXPECT_EQ(reality_option(entry.kind, number), item.reality);
    }
  }
  EXPECT_EQ(reality_option("false_belief", 2), "찬장");
  EXPECT_EQ(reality_option("false_belief", 0), "");
  EXPECT_EQ(reality_option("false_belief", 7), "");
  EXPECT_EQ(reality_option("false_belief", -1), "");
  EXPECT_EQ(reality_option("riddle", 1), "");
}

TEST(ContentBank, SpotTextsMatchByteForByte) {
  // 아들이 오랜만에 손주를 데리고 찾아왔습니다. 할머니의 마음은?
  EXPECT_EQ(FEELING[0].prompt,
            "\xEC\x95\x84\xEB\x93\xA4\xEC\x9D\xB4 \xEC\x98\xA4\xEB\x9E\x9C\xEB\xA7\x8C\xEC\x97\x90 "
            "\xEC\x86\x90\xEC\xA3\xBC\xEB\xA5\xBC \xEB\x8D\xB0\xEB\xA6\xAC\xEA\xB3\xA0 "
            "\xEC\xB0\xBE\xEC\x95\x84\xEC\x99\x94\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4. "
            "\xED\x95\xA0\xEB\xA8\xB8\xEB\x8B\x88\xEC\x9D\x98 \xEB\xA7\x88\xEC\x9D\x8C\xEC\x9D\x80?");
  // "뿌듯하다" is the answer of feeling item 7 and a wrong answer of items 2, 4 and 8.
  const std::string_view proud = "\xEB\xBF\x8C\xEB\x93\xAF\xED\x95\x98\xEB\x8B\xA4";
  EXPECT_EQ(FEELING[6].answer, proud);
  EXPECT_EQ(FEELING[1].wrong[0], proud);
  EXPECT_EQ(FEELING[3].wrong[2], proud);
  EXPECT_EQ(FEELING[7].wrong[2], proud);
  // 딸이 전화로 "별일 없으시죠?" 하고 자주 묻습니다. 무슨 뜻일까요?
  EXPECT_EQ(INTENT[5].prompt,
            "\xEB\x94\xB8\xEC\x9D\xB4 \xEC\xA0\x84\xED\x99\x94\xEB\xA1\x9C "
            "\"\xEB\xB3\x84\xEC\x9D\xBC \xEC\x97\x86\xEC\x9C\xBC\xEC\x8B\x9C\xEC\xA3\xA0?\" "
            "\xED\x95\x98\xEA\xB3\xA0 \xEC\x9E\x90\xEC\xA3\xBC \xEB\xAC\xBB\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4. "
            "\xEB\xAC\xB4\xEC\x8A\xA8 \xEB\x9C\xBB\xEC\x9D\xBC\xEA\xB9\x8C\xEC\x9A\x94?");
  // 안부가 궁금하고 걱정된다는 뜻이다
  EXPECT_EQ(INTENT[5].answer,
            "\xEC\x95\x88\xEB\xB6\x80\xEA\xB0\x80 \xEA\xB6\x81\xEA\xB8\x88\xED\x95\x98\xEA\xB3\xA0 "
            "\xEA\xB1\xB1\xEC\xA0\x95\xEB\x90\x9C\xEB\x8B\xA4\xEB\x8A\x94 \xEB\x9C\xBB\xEC\x9D\xB4\xEB\x8B\xA4");
  // 말순 씨가 열쇠를 신발장 위에 놓고 나갔습니다. 그 사이 딸이 서랍에 넣었습니다.
  // 돌아온 말순 씨는 어디를 먼저 볼까요?
  EXPECT_EQ(FALSE_BELIEF[5].prompt,
            "\xEB\xA7\x90\xEC\x88\x9C \xEC\x94\xA8\xEA\xB0\x80 \xEC\x97\xB4\xEC\x87\xA0\xEB\xA5\xBC "
            "\xEC\x8B\xA0\xEB\xB0\x9C\xEC\x9E\xA5 \xEC\x9C\x84\xEC\x97\x90 \xEB\x86\x93\xEA\xB3\xA0 "
            "\xEB\x82\x98\xEA\xB0\x94\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4. \xEA\xB7\xB8 \xEC\x82\xAC\xEC\x9D\xB4 "
            "\xEB\x94\xB8\xEC\x9D\xB4 \xEC\x84\x9C\xEB\x9E\x8D\xEC\x97\x90 "
            "\xEB\x84\xA3\xEC\x97\x88\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4.\n"
            "\xEB\x8F\x8C\xEC\x95\x84\xEC\x98\xA8 \xEB\xA7\x90\xEC\x88\x9C \xEC\x94\xA8\xEB\x8A\x94 "
            "\xEC\x96\xB4\xEB\x94\x94\xEB\xA5\xBC \xEB\xA8\xBC\xEC\xA0\x80 \xEB\xB3\xBC\xEA\xB9\x8C\xEC\x9A\x94?");
  EXPECT_EQ(FALSE_BELIEF[5].answer, "\xEC\x8B\xA0\xEB\xB0\x9C\xEC\x9E\xA5 \xEC\x9C\x84");  // 신발장 위
  const std::array<std::string_view, 3> moved_first{
      "\xEC\x84\x9C\xEB\x9E\x8D", "\xEC\xA3\xBC\xEB\xA8\xB8\xEB\x8B\x88",
      "\xEC\x9A\xB0\xED\x8E\xB8\xED\x95\xA8"};  // 서랍, 주머니, 우편함
  EXPECT_EQ(FALSE_BELIEF[5].wrong, moved_first);
}

TEST(ContentBank, EveryLevelsKindsHoldEnoughDistinctPrompts) {
  for (int level = 0; level < TOTAL_LEVELS; ++level) {
    SCOPED_TRACE(level);
    std::set<std::string_view> prompts;
    for (std::string_view kind : get_level_config(level).kinds) {
      const std::span<const BankItem> bank = find_bank(kind);
      EXPECT_FALSE(bank.empty()) << "kind " << kind << " has no bank";
      for (const BankItem& item : bank) prompts.insert(item.prompt);
    }
    EXPECT_GE(prompts.size(), static_cast<std::size_t>(TRIALS_PER_LEVEL));
  }
}

// --- Building a trial ------------------------------------------------------------------

TEST(ContentBuildTrial, OptionsAreTheAnswerAndItsWrongAnswersOnceEach) {
  for (const BankEntry& entry : BUILDERS) {
    SCOPED_TRACE(std::string(entry.kind));
    for (int draw = 0; draw < 500; ++draw) {
      const Trial trial = build_trial(entry.kind);
      const BankItem* item = item_with_prompt(entry.bank, trial.prompt);
      ASSERT_NE(item, nullptr) << "prompt not from the " << entry.kind << " bank";
      EXPECT_EQ(trial.answer, item->answer);
      ASSERT_EQ(trial.options.size(), static_cast<std::size_t>(OPTION_COUNT));
      std::vector<std::string> got = trial.options;
      std::vector<std::string> want{std::string(item->answer), std::string(item->wrong[0]),
                                    std::string(item->wrong[1]), std::string(item->wrong[2])};
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want);
      ASSERT_GE(trial.correct_index, 0);
      ASSERT_LT(trial.correct_index, OPTION_COUNT);
      EXPECT_EQ(trial.options[static_cast<std::size_t>(trial.correct_index)], item->answer);
      EXPECT_TRUE(trial.image.empty());
      EXPECT_TRUE(trial.images.empty());
      EXPECT_TRUE(trial.study_text.empty());
      EXPECT_TRUE(trial.option_images.empty());
    }
  }
}

// A trial says which story it is: its kind and the item's number in the bank, from 1.
TEST(ContentBuildTrial, TrialsCarryTheirKindAndItemNumber) {
  for (const BankEntry& entry : BUILDERS) {
    SCOPED_TRACE(std::string(entry.kind));
    std::set<int> seen;
    for (int draw = 0; draw < 400; ++draw) {
      const Trial trial = build_trial(entry.kind);
      EXPECT_EQ(trial.kind, entry.kind);
      ASSERT_GE(trial.item, 1);
      ASSERT_LE(trial.item, static_cast<int>(entry.bank.size()));
      EXPECT_EQ(entry.bank[static_cast<std::size_t>(trial.item) - 1].prompt, trial.prompt);
      seen.insert(trial.item);
    }
    EXPECT_EQ(seen.size(), entry.bank.size()) << "every item is drawn and numbered";
  }
}

// 40,000 draws put the answer at each position 10,000 times on average, with a binomial
// standard deviation of sqrt(40000 * 0.25 * 0.75) ~ 87. The bound of 2 % of the draws
// (800) is over 9 standard deviations, so a uniform shuffle fails it with a probability
// below 1e-18, while an answer kept in front or a shuffle that skips a position fails it.
TEST(ContentBuildTrial, AnswerPositionIsUniform) {
  constexpr int DRAWS = 40000;
  constexpr int TOLERANCE = DRAWS / 50;
  std::array<int, OPTION_COUNT> at{};
  for (int draw = 0; draw < DRAWS; ++draw) {
    const Trial trial = build_trial(BUILDERS[static_cast<std::size_t>(draw) % BUILDERS.size()].kind);
    ++at[static_cast<std::size_t>(trial.correct_index)];
  }
  for (int position = 0; position < OPTION_COUNT; ++position) {
    SCOPED_TRACE(position);
    EXPECT_NEAR(at[static_cast<std::size_t>(position)], DRAWS / OPTION_COUNT, TOLERANCE);
  }
}

// Each of the 24 orders of (answer, wrong 1, wrong 2, wrong 3) expected 2,000 times in
// 48,000 draws, standard deviation sqrt(48000 * (1/24) * (23/24)) ~ 44; the bound of 400
// is over 9 of them. A rotation, or a shuffle that moves only the answer, fails it.
TEST(ContentBuildTrial, EveryOrderOfTheOptionsIsEquallyLikely) {
  constexpr int DRAWS = 48000;
  constexpr int TOLERANCE = 400;
  std::map<std::array<int, OPTION_COUNT>, int> orders;
  for (int draw = 0; draw < DRAWS; ++draw) {
    const Trial trial = build_trial("feeling");
    const BankItem* item = item_with_prompt(FEELING, trial.prompt);
    ASSERT_NE(item, nullptr);
    std::array<int, OPTION_COUNT> order{};
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::string& text = trial.options[i];
      if (text == item->answer) {
        order[i] = 0;
      } else {
        const auto wrong = std::find(item->wrong.begin(), item->wrong.end(), text);
        ASSERT_NE(wrong, item->wrong.end());
        order[i] = 1 + static_cast<int>(wrong - item->wrong.begin());
      }
    }
    ++orders[order];
  }
  ASSERT_EQ(orders.size(), 24u);
  for (const auto& [order, count] : orders) EXPECT_NEAR(count, DRAWS / 24, TOLERANCE);
}

// Each item of a bank expected 3,000 times; the standard deviation is at most
// sqrt(3000 * 0.9) ~ 52, so the bound of 450 is over 8 of them. An item never drawn (an
// off-by-one in the pick) or a favoured item fails it.
TEST(ContentBuildTrial, ItemsAreDrawnUniformly) {
  constexpr int PER_ITEM = 3000;
  constexpr int TOLERANCE = 450;
  for (const BankEntry& entry : BUILDERS) {
    SCOPED_TRACE(std::string(entry.kind));
    std::map<std::string, int> drawn;
    const int draws = PER_ITEM * static_cast<int>(entry.bank.size());
    for (int draw = 0; draw < draws; ++draw) ++drawn[build_trial(entry.kind).prompt];
    ASSERT_EQ(drawn.size(), entry.bank.size());
    for (const BankItem& item : entry.bank) EXPECT_NEAR(drawn[std::string(item.prompt)], PER_ITEM, TOLERANCE);
  }
}

// --- The level manager -----------------------------------------------------------------

TEST(ContentLevelManager, BeforeAnyLevelThereIsNoTrial) {
  LevelManager manager;
  EXPECT_EQ(manager.get_current_trial(), nullptr);
  EXPECT_EQ(manager.current_trial, nullptr);
  EXPECT_TRUE(manager.trials.empty());
  EXPECT_FALSE(manager.check_answer(0));
  EXPECT_EQ(manager.score, 0);

  const LevelInfo info = manager.get_level_info();
  EXPECT_EQ(info.level, 1);
  EXPECT_EQ(info.question, 1);
  EXPECT_EQ(info.total_questions, 0);
  EXPECT_EQ(info.score, 0);
}

TEST(ContentLevelManager, EveryLevelDrawsFourDistinctPromptsOfItsKinds) {
  LevelManager manager;
  for (int level = 0; level < TOTAL_LEVELS; ++level) {
    const std::vector<std::string_view> kinds = get_level_config(level).kinds;
    for (int attempt = 0; attempt < 50; ++attempt) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", attempt " << attempt);
      manager.start_level(level);
      EXPECT_EQ(manager.current_level, level);
      EXPECT_EQ(manager.current_trial_index, 0);
      EXPECT_EQ(manager.score, 0);
      ASSERT_EQ(manager.trials.size(), static_cast<std::size_t>(TRIALS_PER_LEVEL));
      EXPECT_EQ(manager.current_trial, &manager.trials.front());
      EXPECT_EQ(manager.get_current_trial(), &manager.trials.front());

      std::set<std::string> prompts;
      for (const Trial& trial : manager.trials) {
        prompts.insert(trial.prompt);
        const std::string_view kind = kind_of_prompt(trial.prompt);
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end())
            << "prompt of kind '" << kind << "' on this level";
      }
      EXPECT_EQ(prompts.size(), manager.trials.size());
    }
  }
}

// A level of two kinds draws each attempt's kind afresh, so any mix can come out, four of
// one kind included. All four of one kind has a chance of roughly 1/16 per level for
// each kind, so 1,000 levels miss it with a probability far below 1e-20.
TEST(ContentLevelManager, TwoKindLevelsCanComeOutAllOfOneKind) {
  for (const int level : {6, 12, 17}) {
    SCOPED_TRACE(level);
    const std::vector<std::string_view> kinds = get_level_config(level).kinds;
    ASSERT_EQ(kinds.size(), 2u);
    std::map<std::string_view, bool> all_of;
    LevelManager manager;
    for (int attempt = 0; attempt < 1000; ++attempt) {
      manager.start_level(level);
      std::set<std::string_view> level_kinds;
      for (const Trial& trial : manager.trials) level_kinds.insert(kind_of_prompt(trial.prompt));
      if (level_kinds.size() == 1) all_of[*level_kinds.begin()] = true;
      if (level_kinds.size() == 2) all_of["mixed"] = true;
    }
    EXPECT_TRUE(all_of[kinds[0]]) << "never all " << kinds[0];
    EXPECT_TRUE(all_of[kinds[1]]) << "never all " << kinds[1];
    EXPECT_TRUE(all_of["mixed"]) << "never a mix";
  }
}

TEST(ContentLevelManager, OnlyTheRightPositionScores) {
  LevelManager manager;
  manager.start_level(0);
  const int right = manager.current_trial->correct_index;
  std::vector<int> wrong_positions{-1, OPTION_COUNT, 100, -100};
  for (int position = 0; position < OPTION_COUNT; ++position) {
    if (position != right) wrong_positions.push_back(position);
  }
  for (const int position : wrong_positions) {
    SCOPED_TRACE(position);
    EXPECT_FALSE(manager.check_answer(position));
    EXPECT_EQ(manager.score, 0);
  }
  // Nothing marks a trial as answered: the right position counts every time it is given.
  EXPECT_TRUE(manager.check_answer(right));
  EXPECT_TRUE(manager.check_answer(right));
  EXPECT_EQ(manager.score, 2);
  EXPECT_EQ(manager.get_level_info().score, 2);
}

TEST(ContentLevelManager, WalkingALevelEndsOnePastTheLastTrial) {
  LevelManager manager;
  manager.start_level(7);
  for (int step = 1; step < TRIALS_PER_LEVEL; ++step) {
    SCOPED_TRACE(step);
    EXPECT_TRUE(manager.next_trial());
    EXPECT_EQ(manager.current_trial_index, step);
    EXPECT_EQ(manager.current_trial, &manager.trials[static_cast<std::size_t>(step)]);
    EXPECT_EQ(manager.get_level_info().question, step + 1);
    // Judging follows the current trial.
    EXPECT_TRUE(manager.check_answer(manager.trials[static_cast<std::size_t>(step)].correct_index));
  }
  EXPECT_FALSE(manager.next_trial());
  EXPECT_EQ(manager.current_trial_index, TRIALS_PER_LEVEL);
  EXPECT_EQ(manager.current_trial, &manager.trials.back());
  EXPECT_EQ(manager.get_current_trial(), &manager.trials.back());

  const LevelInfo info = manager.get_level_info();
  EXPECT_EQ(info.level, 8);
  EXPECT_EQ(info.question, 5);
  EXPECT_EQ(info.total_questions, 4);
  EXPECT_EQ(info.score, TRIALS_PER_LEVEL - 1);
}

TEST(ContentLevelManager, LastLevelFromIndexNineteen) {
  LevelManager manager;
  for (int level = 0; level <= TOTAL_LEVELS; ++level) {
    SCOPED_TRACE(level);
    ASSERT_EQ(manager.current_level, level);
    EXPECT_EQ(manager.is_last_level(), level >= 19);
    manager.next_level();
  }
}

TEST(ContentLevelManager, NextLevelOnlyStepsTheLevelIndex) {
  LevelManager manager;
  manager.start_level(3);
  manager.check_answer(manager.current_trial->correct_index);
  manager.next_trial();
  const std::vector<Trial> trials_before = manager.trials;
  const Trial* current_before = manager.current_trial;

  manager.next_level();
  EXPECT_EQ(manager.current_level, 4);
  EXPECT_EQ(manager.current_trial_index, 1);
  EXPECT_EQ(manager.score, 1);
  EXPECT_EQ(manager.current_trial, current_before);
  ASSERT_EQ(manager.trials.size(), trials_before.size());
  for (std::size_t i = 0; i < trials_before.size(); ++i) {
    EXPECT_EQ(manager.trials[i].prompt, trials_before[i].prompt);
    EXPECT_EQ(manager.trials[i].options, trials_before[i].options);
  }
  EXPECT_EQ(manager.get_level_info().level, 5);
}

// Restarting the current level zeroes the index and score and draws new trials. One
// redraw may repeat the old level by chance, so a run of 20 is asked for at least one
// change (all the same has a probability below 1e-70).
TEST(ContentLevelManager, RestartingALevelRebuildsItAndZeroesTheScore) {
  LevelManager manager;
  manager.start_level(2);
  manager.check_answer(manager.current_trial->correct_index);
  manager.next_trial();
  manager.next_trial();
  ASSERT_EQ(manager.score, 1);

  auto snapshot = [&manager] {
    std::vector<std::pair<std::string, std::vector<std::string>>> level;
    for (const Trial& trial : manager.trials) level.emplace_back(trial.prompt, trial.options);
    return level;
  };
  const auto first = snapshot();
  bool changed = false;
  for (int attempt = 0; attempt < 20 && !changed; ++attempt) {
    manager.start_level(2);
    EXPECT_EQ(manager.current_level, 2);
    EXPECT_EQ(manager.current_trial_index, 0);
    EXPECT_EQ(manager.score, 0);
    EXPECT_EQ(manager.current_trial, &manager.trials.front());
    EXPECT_EQ(manager.trials.size(), static_cast<std::size_t>(TRIALS_PER_LEVEL));
    changed = snapshot() != first;
  }
  EXPECT_TRUE(changed);

  const LevelInfo info = manager.get_level_info();
  EXPECT_EQ(info.question, 1);
  EXPECT_EQ(info.score, 0);
}

TEST(ContentLevelManager, MovingKeepsTheCurrentTrialValid) {
  LevelManager source;
  source.start_level(9);
  source.next_trial();
  const std::string prompt = source.current_trial->prompt;

  LevelManager moved(std::move(source));
  ASSERT_EQ(moved.trials.size(), static_cast<std::size_t>(TRIALS_PER_LEVEL));
  EXPECT_EQ(moved.current_trial, &moved.trials[1]);
  EXPECT_EQ(moved.current_trial->prompt, prompt);

  LevelManager assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.current_trial, &assigned.trials[1]);
  EXPECT_EQ(assigned.current_level, 9);
}

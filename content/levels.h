// What the player is asked: the three banks of short stories (feeling, intent, false
// belief), each story with its right answer and three wrong answers, and the
// LevelManager, which draws a level's four distinct questions from the banks named by
// the level plan, judges answers, keeps the level's score and steps through the level.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "content/constants.h"
#include "content/game_contract.h"

// One story: the prompt (story and question), the right answer and the wrong answers in
// stored order. `reality` is set only for false-belief stories: the place where the thing
// really is at the time of the question, which is one of the wrong answers. A player who
// picks it answered from what they know rather than from what the person in the story
// believes, and the report counts those answers apart.
struct BankItem {
  std::string_view prompt;
  std::string_view answer;
  std::array<std::string_view, 3> wrong;
  std::string_view reality = {};
};

// Every prompt differs from every other prompt of all three banks; within an item the
// four answer texts differ; no prompt holds more than one line feed. A false-belief
// prompt is the story, one line feed and the question; its first wrong answer is the
// place the thing was moved to.
inline constexpr std::array<BankItem, 10> FEELING{{
    {"아들이 오랜만에 손주를 데리고 찾아왔습니다. 할머니의 마음은?",
     "반갑고 기쁘다",
     {"서운하다", "화가 난다", "무섭다"}},
    {"친구들과 만나기로 한 날, 혼자만 연락을 못 받았습니다. 그 마음은?",
     "서운하다",
     {"뿌듯하다", "홀가분하다", "고맙다"}},
    {"힘들게 가꾼 텃밭 채소를 누가 뽑아 갔습니다. 그 마음은?",
     "속상하고 화가 난다",
     {"부끄럽다", "고맙다", "설렌다"}},
    {"병원 검사 결과를 기다리고 있습니다. 그 마음은?",
     "걱정스럽다",
     {"즐겁다", "지루하다", "뿌듯하다"}},
    {"이웃이 김장을 도와주러 와 주었습니다. 그 마음은?",
     "고맙다",
     {"억울하다", "심심하다", "두렵다"}},
    {"남들 앞에서 이름을 잘못 불렀습니다. 그 마음은?",
     "부끄럽다",
     {"신난다", "든든하다", "지겹다"}},
    {"오래 준비한 일이 잘 끝났습니다. 그 마음은?",
     "뿌듯하다",
     {"섭섭하다", "불안하다", "지루하다"}},
    {"혼자 사는 집에 며칠째 아무도 오지 않았습니다. 그 마음은?",
     "외롭다",
     {"신난다", "든든하다", "뿌듯하다"}},
    {"아끼던 물건을 잃어버렸습니다. 그 마음은?",
     "아깝고 아쉽다",
     {"시원하다", "우습다", "든든하다"}},
    {"손주가 처음으로 편지를 써 주었습니다. 그 마음은?",
     "흐뭇하다",
     {"귀찮다", "무섭다", "억울하다"}},
}};
inline constexpr std::array<BankItem, 8> INTENT{{
    {"이웃이 \"요즘 통 뵙기 어렵네요\" 하고 말했습니다. 무슨 뜻일까요?",
     "자주 만나고 싶다는 뜻이다",
     {"집을 팔라는 뜻이다", "돈을 빌려 달라는 뜻이다", "이사를 가라는 뜻이다"}},
    {"며느리가 \"어머니, 오늘은 제가 할게요\" 하고 말했습니다. 무슨 뜻일까요?",
     "쉬시라고 챙기는 뜻이다",
     {"나가라는 뜻이다", "화가 났다는 뜻이다", "돈을 달라는 뜻이다"}},
    {"친구가 자꾸 시계를 봅니다. 무슨 뜻일까요?",
     "가야 할 때가 되었다는 뜻이다",
     {"시계가 예쁘다는 뜻이다", "더 있고 싶다는 뜻이다", "배가 고프다는 뜻이다"}},
    {"아들이 \"아버지, 무리하지 마세요\" 하고 말했습니다. 무슨 뜻일까요?",
     "몸을 걱정한다는 뜻이다",
     {"일을 그만두라는 뜻이다", "돈이 필요하다는 뜻이다", "밉다는 뜻이다"}},
    {"손님이 밥을 남기고 \"많이 먹었습니다\" 했습니다. 무슨 뜻일까요?",
     "고맙지만 배가 부르다는 뜻이다",
     {"맛이 없다는 뜻이다", "더 달라는 뜻이다", "화가 났다는 뜻이다"}},
    {"딸이 전화로 \"별일 없으시죠?\" 하고 자주 묻습니다. 무슨 뜻일까요?",
     "안부가 궁금하고 걱정된다는 뜻이다",
     {"귀찮다는 뜻이다", "돈을 달라는 뜻이다", "오지 말라는 뜻이다"}},
    {"이웃이 우산을 두 개 들고 나왔습니다. 무슨 뜻일까요?",
     "함께 쓰자고 챙겨 온 것이다",
     {"우산을 팔려는 것이다", "우산이 무거운 것이다", "비가 그친 것이다"}},
    {"친구가 약을 챙겨 주며 \"때 되면 드세요\" 했습니다. 무슨 뜻일까요?",
     "잊지 말고 챙겨 먹으라는 뜻이다",
     {"약이 남았다는 뜻이다", "약이 비싸다는 뜻이다", "먹지 말라는 뜻이다"}},
}};
inline constexpr std::array<BankItem, 6> FALSE_BELIEF{{
    {"영수 씨가 안경을 책상에 두고 나갔습니다. 그 사이 딸이 안경을 서랍에 넣었습니다.\n"
     "돌아온 영수 씨는 어디를 먼저 찾아볼까요?",
     "책상",
     {"서랍", "부엌", "마당"},
     "서랍"},
    {"순자 씨가 떡을 냉장고에 넣고 마실을 갔습니다. 그 사이 아들이 떡을 찬장으로 옮겼습니다.\n"
     "돌아온 순자 씨는 어디를 먼저 열어 볼까요?",
     "냉장고",
     {"찬장", "서랍", "장독대"},
     "찬장"},
    {"경수 씨가 지팡이를 현관에 세워 두고 방에 들어갔습니다. 그 사이 손주가 마루로 옮겼습니다.\n"
     "나오는 경수 씨는 어디를 먼저 볼까요?",
     "현관",
     {"마루", "마당", "부엌"},
     "마루"},
    {"옥분 씨가 약봉지를 식탁에 두고 잠들었습니다. 그 사이 며느리가 약통에 넣었습니다.\n"
     "일어난 옥분 씨는 어디를 먼저 찾을까요?",
     "식탁",
     {"약통", "냉장고", "가방"},
     "약통"},
    {"동수 씨가 편지를 우편함에 넣어 두었습니다. 그 사이 아내가 방으로 가져왔습니다.\n"
     "동수 씨는 편지가 어디 있다고 생각할까요?",
     "우편함",
     {"방", "우체국", "가방"},
     "방"},
    {"말순 씨가 열쇠를 신발장 위에 놓고 나갔습니다. 그 사이 딸이 서랍에 넣었습니다.\n"
     "돌아온 말순 씨는 어디를 먼저 볼까요?",
     "신발장 위",
     {"서랍", "주머니", "우편함"},
     "서랍"},
}};

// A kind name of the level plan and the bank its questions come from. Trials carry the kind
// name and the item's number within its bank (1-based, in the order above), so that a
// record of answers can say which story was asked.
struct BankEntry {
  std::string_view kind;
  std::span<const BankItem> bank;
};
inline constexpr std::array<BankEntry, 3> BUILDERS{{
    {"feeling", FEELING},
    {"intent", INTENT},
    {"false_belief", FALSE_BELIEF},
}};

// The bank of `kind`, or an empty span when BUILDERS has no such kind.
std::span<const BankItem> find_bank(std::string_view kind);

// A new trial of `kind` (a key of BUILDERS): a uniformly drawn item whose answer and first
// OPTION_COUNT - 1 wrong answers are shuffled uniformly into the options. The trial carries
// the kind and the item's 1-based number within the bank.
Trial build_trial(std::string_view kind);

// The `reality` text of item `item` (1-based) of the bank of `kind`; empty for an unknown
// kind, an item outside the bank, or an item without one.
std::string_view reality_option(std::string_view kind, int item);

// Draws the trials of a level and walks through them. current_trial points into
// `trials`; it is nullptr until the first start_level and stays valid until the next.
class LevelManager : public LevelManagerContract {
 public:
  LevelManager() = default;
  // A copy's current_trial would point into the source's trials.
  LevelManager(const LevelManager&) = delete;
  LevelManager& operator=(const LevelManager&) = delete;
  // Moving keeps the trials' storage, so current_trial stays valid.
  LevelManager(LevelManager&&) = default;
  LevelManager& operator=(LevelManager&&) = default;

  // Sets the level, zeroes index and score, draws TRIALS_PER_LEVEL trials with distinct
  // prompts from the level's kinds and makes the first one current.
  void start_level(int level_index) override;
  // The current trial; nullptr before the first start_level.
  const Trial* get_current_trial() const override;
  // True (and the score counts it) when `option_index` is the current trial's
  // correct_index; false for any other index and when there is no current trial.
  bool check_answer(int option_index) override;
  // Steps the index; true with the next trial current, or false after the last trial,
  // which then stays current while the index stands one past the end.
  bool next_trial() override;
  // True from level index TOTAL_LEVELS - 1 on.
  bool is_last_level() const override;
  // Adds one to current_level and nothing else; the caller starts that level.
  void next_level() override;
  // level = current_level + 1, question = current_trial_index + 1,
  // total_questions = number of trials, score.
  LevelInfo get_level_info() const override;

  int current_trial_index = 0;
  int score = 0;
  std::vector<Trial> trials;
};

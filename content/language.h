// Every fixed text of the game outside its questions: title, subtitle, the interface
// texts by key and the guide text, and the LanguageManager through which the engine and
// the renderer reach them. The game speaks Korean only.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "shared/choice_content.h"

inline constexpr std::string_view GAME_TITLE = "누벨로";
inline constexpr std::string_view GAME_SUBTITLE = "짧은 이야기를 읽고 그 사람의 마음을 헤아려 보세요.";
// The dot between the two phrases is U+00B7 MIDDLE DOT.
inline constexpr std::string_view PAPER_BASIS = "마음이론(사회인지) 훈련 \u00B7 관련 연구를 참고했습니다";

struct TextEntry {
  std::string_view key;
  std::string_view text;
};

// Interface texts by key, in their fixed order.
inline constexpr std::array<TextEntry, 24> TRANSLATIONS{{
    {"press_space", "화면을 눌러 시작하세요"},
    {"controls", GAME_SUBTITLE},
    {"level", "단계"},
    {"question", "문항"},
    {"score", "점수"},
    {"found", "누름"},
    {"misses", "잘못 누름"},
    {"find_all", "알맞은 것을 골라 주세요."},
    {"study_hint", "연구 힌트"},
    {"paper_basis", PAPER_BASIS},
    {"study_now", "잘 보아 두세요."},
    {"study_continue", "화면을 누르거나 스페이스를 누르세요."},
    {"complete", "단계를 마쳤습니다."},
    {"all_complete", "모든 단계를 마쳤습니다."},
    {"next_level", "화면을 누르면 다음 단계로 갑니다."},
    {"menu", "화면을 누르면 처음 화면으로 돌아갑니다."},
    {"press_i", "I: 게임 안내"},
    {"license_title", "게임 안내"},
    {"press_esc", "ESC 또는 화면 터치로 처음 화면으로 돌아갑니다."},
    {"pick_answer", "알맞은 것을 골라 주세요."},
    {"correct", "맞았습니다."},
    {"wrong", "그 사람의 처지에서 다시 생각해 보세요."},
    {"trial_done", "다 하셨습니다."},
    {"press_f11", "F11: 전체 화면"},
}};

// The guide: 16 lines, each closed by a line feed; lines 2, 7 and 13 are empty.
inline constexpr std::string_view LICENSE_TEXT =
    "누벨로 안내\n"
    "\n"
    "연구 힌트\n"
    "- 남의 마음을 헤아리는 힘을 마음이론이라고 하며, 사회인지의 한 층입니다.\n"
    "- 53번(소피르)이 드러난 것을 읽는다면, 이 게임은 드러나지 않은 속을 짐작합니다.\n"
    "- 뒤 단계의 '틀린 믿음'은 그 사람이 모르는 사실을 나까지 아는 척하지 않아야 풀립니다.\n"
    "\n"
    "조작 방법\n"
    "- 짧은 이야기가 나옵니다. 물음에 맞는 것을 골라 누르세요.\n"
    "- 앞 단계는 마음을, 그다음은 말과 행동의 속뜻을 묻습니다.\n"
    "- 뒤 단계에서는 그 사람이 모르는 사실이 있는 이야기가 나옵니다.\n"
    "- 시간 제한이 없습니다.\n"
    "\n"
    "이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.\n"
    "특정 기관의 검사나 프로그램과는 관련이 없습니다.\n"
    "자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.\n";

// The game's texts through the engine's text contract.
class LanguageManager : public TextSource {
 public:
  // The text of `key` in TRANSLATIONS, or the key itself when the table lacks it.
  std::string get_text(std::string_view key) const override;
  // Always "ko".
  std::string get_current_language() const override;
  std::string get_title() const override;     // GAME_TITLE
  std::string get_subtitle() const override;  // GAME_SUBTITLE
  // LICENSE_TEXT, whole, with its line feeds.
  std::string get_license_text() const override;

  std::string current_language = "ko";
};

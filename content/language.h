// Every fixed text of the game outside its questions: title, subtitle, the interface
// texts by key and the guide text, and the LanguageManager through which the engine and
// the renderer reach them. The game speaks Korean only.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "content/game_contract.h"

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
    {"press_esc", "Esc 또는 화면 터치로 처음 화면으로 돌아갑니다."},
    {"pick_answer", "알맞은 것을 골라 주세요."},
    {"correct", "맞았습니다."},
    {"wrong", "그 사람의 처지에서 다시 생각해 보세요."},
    {"trial_done", "다 하셨습니다."},
    {"press_f11", "F11: 전체 화면"},
}};

// Texts of the record of play: the start screen's way to it, the progress screen, the
// caregiver's report and the names of the three kinds of question. Looked up by key like
// TRANSLATIONS, after it. "{name}" marks where a number or another text goes.
inline constexpr std::array<TextEntry, 81> RECORD_TEXTS{{
    {"press_r", "R: 나의 기록 보기"},
    {"record_button", "나의 기록 보기"},
    {"kind_feeling", "마음 읽기"},
    {"kind_intent", "속뜻 알기"},
    {"kind_false_belief", "틀린 믿음"},
    {"kind_about_feeling", "이야기 속 사람이 어떤 마음인지 알아맞히는 문제입니다."},
    {"kind_about_intent", "이야기 속 사람이 한 말이 실제로 무슨 뜻인지 알아맞히는 문제입니다."},
    {"kind_about_false_belief",
     "이야기 속 사람이 모르는 사이에 물건이 옮겨졌을 때, 그 사람이 물건을 어디에서 찾을지 "
     "알아맞히는 문제입니다. 게임하는 분의 믿음이 아니라 이야기 속 사람의 믿음입니다."},
    {"progress_title", "나의 기록"},
    {"progress_last", "지난번 게임"},
    {"progress_recent", "최근 게임 {n}번"},
    {"progress_count", "{total}개 중 {right}개"},
    {"progress_not_asked", "안 나왔습니다"},
    {"progress_unknown", "모름"},
    {"progress_unknown_note", "답의 종류가 기록되지 않은 게임 {n}번은 종류별 막대에 들어 있지 않습니다."},
    {"progress_unreadable", "기록 파일을 읽지 못했습니다: {files}"},
    {"progress_skipped", "읽을 수 없는 줄 {n}개는 빼고 셌습니다."},
    {"progress_empty_unreadable", "기록을 읽지 못했습니다."},
    {"progress_empty_unreadable_hint", "기록이 없는 것이 아니라, 기록 파일을 열 수 없었습니다."},
    {"progress_trend", "게임별 맞힌 비율 (왼쪽이 오래된 것)"},
    {"progress_empty", "아직 기록이 없습니다."},
    {"progress_empty_hint", "게임을 한 번 해 보시면 여기에서 맞힌 수를 볼 수 있습니다."},
    {"progress_report", "보호자용 보고서 파일: {path}"},
    {"progress_report_missing", "보호자용 보고서는 게임을 한 번 마치면 만들어집니다."},
    {"progress_back", "Esc 키를 누르거나 화면을 누르면 처음 화면으로 돌아갑니다."},
    {"report_title", "{game} 기록 보고서"},
    {"report_made", "만든 날짜: {time}"},
    {"report_note",
     "게임 기록으로 자동으로 만든 보고서입니다. 이 게임은 치매를 진단하거나 치료하지 않으며, "
     "이 보고서도 진단이 아닙니다."},
    {"report_summary", "한눈에 보기"},
    {"report_period", "기간"},
    {"report_sessions", "게임 횟수"},
    {"report_sessions_value", "{n}번"},
    {"report_time", "게임 시간 합계"},
    {"report_time_unknown",
     "중간에 꺼졌거나 아직 끝나지 않은 게임 {n}번은 걸린 시간을 알 수 없어 합계에 들어 있지 "
     "않습니다."},
    {"report_breaks", "{days}일 이상 쉰 때"},
    {"report_breaks_value", "{n}번 (가장 길게 {days}일)"},
    {"report_breaks_none", "없음"},
    {"report_kinds", "문제의 종류"},
    {"report_kinds_total", "종류별 맞힌 수 (전체)"},
    {"report_by_session", "게임별 기록"},
    {"report_recent_note", "최근 게임 {shown}번만 보입니다 (합계 {total}번)."},
    {"report_col_date", "날짜"},
    {"report_col_start", "시작"},
    {"report_col_time", "걸린 시간"},
    {"report_col_levels", "마친 단계"},
    {"report_col_score", "맞힌 수"},
    {"report_col_end", "상태"},
    {"report_status_completed", "끝까지"},
    {"report_status_stopped", "중간에 멈춤"},
    {"report_status_none", "기록 없음"},
    {"report_accuracy", "종류별 맞힌 비율"},
    {"report_accuracy_note",
     "막대 하나가 게임 한 번입니다. 왼쪽이 오래된 것입니다. 막대 아래 숫자는 그 게임에서 나온 "
     "문제 수입니다. 세로 점선은 {days}일 이상 쉰 때입니다. 숫자는 아래 표에 있습니다."},
    {"report_response", "답하기까지 걸린 시간 (가운데 값)"},
    {"report_response_note",
     "보기가 화면에 나온 순간부터 답을 누를 때까지입니다. 절반은 이보다 빨랐고 절반은 "
     "느렸습니다."},
    {"report_reality", "{kind} 문제: 물건이 실제로 있는 곳을 고른 답"},
    {"report_reality_note",
     "이야기 속 사람은 물건이 옮겨진 것을 모릅니다. 옮겨진 곳, 곧 물건이 실제로 있는 곳을 "
     "고른 답을 셉니다."},
    {"report_col_asked", "나온 문제"},
    {"report_col_wrong", "틀린 답"},
    {"report_col_reality", "실제 있는 곳을 고른 답"},
    {"report_total", "합계"},
    {"report_monthly", "달마다 모아 보기"},
    {"report_col_month", "달"},
    {"report_col_sessions", "게임 횟수"},
    {"report_skipped", "읽지 못해 빼고 센 줄: 게임 기록 {sessions}줄, 답 기록 {trials}줄."},
    {"report_unreadable",
     "기록 파일을 읽지 못했습니다: {files}. 이 보고서에는 읽은 만큼만 들어 있습니다."},
    {"report_empty_unreadable", "기록 파일을 읽지 못해 보여 드릴 기록이 없습니다."},
    {"report_unknown_note",
     "'모름'은 답의 종류가 기록되지 않은 게임입니다 (답 기록이 없어졌거나 예전 판으로 한 게임)."},
    {"report_monthly_note", "게임을 하지 않은 달도 보입니다."},
    {"report_no_play", "게임 없음"},
    {"report_break", "{days}일 동안 쉼"},
    {"report_chart_count", "문제 수"},
    {"report_empty", "아직 기록이 없습니다."},
    {"report_not_asked", "안 나옴"},
    {"report_unknown", "모름"},
    {"report_seconds", "{s}초"},
    {"report_minutes", "{m}분 {s}초"},
    {"report_hours", "{h}시간 {m}분"},
    {"report_date", "{y}. {m}. {d}."},
    {"report_month", "{y}년 {m}월"},
    {"report_share", "{right}/{total} ({percent}%)"},
    {"report_chart_label", "{kind}: 게임별 맞힌 비율"},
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

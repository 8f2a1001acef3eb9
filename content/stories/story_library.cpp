// Reading the story library's text files (content/stories/FORMAT.md) into Story values:
// blocks of `이름: 값` lines ended by a blank line, `#` lines skipped. A line that cannot be
// read is reported with its line number and the reading goes on, so one run shows every
// problem of a file.
#include "content/stories/story_library.h"

#include <string>

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view WRONG_PREFIX = "오답";

// The names a line may start with, besides `오답 TYPE`.
constexpr std::string_view ID = "번호";
constexpr std::string_view KIND = "종류";
constexpr std::string_view STORY = "이야기";
constexpr std::string_view QUESTION = "질문";
constexpr std::string_view ANSWER = "정답";
constexpr std::string_view EXPLANATION = "설명";
constexpr std::string_view FACT_QUESTION = "사실 질문";
constexpr std::string_view FACT_ANSWER = "사실 정답";
constexpr std::string_view FACT_WRONG = "사실 오답";
constexpr std::string_view FACT_EXPLANATION = "사실 설명";

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Reads the lines of one file into stories, block by block.
class LibraryReader {
 public:
  explicit LibraryReader(std::string_view name) : name_(name) {}

  void read_line(std::string_view line, int number) {
    const std::string_view content = trim(line);
    if (content.empty()) {
      _end_story();
      return;
    }
    if (content.front() == '#') return;
    const std::size_t colon = content.find(':');
    if (colon == std::string_view::npos) {
      _problem(number, "this line has no ':'; a story's line is `이름: 값`");
      return;
    }
    const std::string_view field = trim(content.substr(0, colon));
    const std::string_view value = trim(content.substr(colon + 1));
    if (!story_) {
      story_.emplace();
      story_->file = name_;
      story_->line = number;
    }
    _set_field(field, value, number);
  }

  ParsedStories finish() {
    _end_story();
    return std::move(result_);
  }

 private:
  void _end_story() {
    if (story_) result_.stories.push_back(std::move(*story_));
    story_.reset();
  }

  void _problem(int line, std::string message) {
    result_.problems.push_back({std::string(name_), line, std::move(message)});
  }

  // Sets a text given once per story; a second one is a problem and is not kept.
  void _set_once(StoryText& target, std::string_view field, std::string_view value, int line) {
    if (target.line != 0) {
      std::string message(1, '`');
      message += field;
      message +=
          "` is given again in this story (first at line " + std::to_string(target.line) + ")";
      if (field == ANSWER || field == FACT_ANSWER) {
        message += "; a question has exactly one right answer";
      }
      _problem(line, std::move(message));
      return;
    }
    target = {std::string(value), line};
  }

  FactQuestion& _fact(int line) {
    if (!story_->fact) story_->fact.emplace().line = line;
    return *story_->fact;
  }

  void _set_field(std::string_view field, std::string_view value, int line) {
    Story& story = *story_;
    if (field == ID) return _set_once(story.id, field, value, line);
    if (field == KIND) return _set_once(story.kind, field, value, line);
    if (field == STORY) return _set_once(story.story, field, value, line);
    if (field == QUESTION) return _set_once(story.question, field, value, line);
    if (field == ANSWER) return _set_once(story.answer, field, value, line);
    if (field == EXPLANATION) return _set_once(story.explanation, field, value, line);
    if (field == FACT_QUESTION) return _set_once(_fact(line).question, field, value, line);
    if (field == FACT_ANSWER) return _set_once(_fact(line).answer, field, value, line);
    if (field == FACT_EXPLANATION) return _set_once(_fact(line).explanation, field, value, line);
    if (field == FACT_WRONG) {
      _fact(line).wrong.push_back({std::string(value), std::string(FACT_SLIP), line});
      return;
    }
    // `오답 TYPE`: the type is what follows the word, checked against WRONG_TYPES later.
    if (field.starts_with(WRONG_PREFIX)) {
      const std::string_view rest = field.substr(WRONG_PREFIX.size());
      if (rest.empty() || is_blank(rest.front())) {
        story.wrong.push_back({std::string(value), std::string(trim(rest)), line});
        return;
      }
    }
    _problem(line, "unknown name `" + std::string(field) +
                       "`; a story's names are 번호, 종류, 이야기, 질문, 정답, 오답 TYPE, 설명, "
                       "사실 질문, 사실 정답, 사실 오답, 사실 설명");
  }

  std::string_view name_;
  std::optional<Story> story_;
  ParsedStories result_;
};

}  // namespace

std::string describe_problem(const StoryProblem& problem) {
  std::string where = problem.file;
  if (problem.line > 0) {
    where += ':';
    where += std::to_string(problem.line);
  }
  return where + ": " + problem.message;
}

ParsedStories parse_story_library(std::string_view name, std::string_view text) {
  if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  LibraryReader reader(name);
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    reader.read_line(line, ++number);
  }
  return reader.finish();
}

std::size_t count_characters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    // Every byte but a UTF-8 continuation byte (10xxxxxx) starts a character.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

const StoryKind* find_story_kind(std::string_view id) {
  for (const StoryKind& kind : STORY_KINDS) {
    if (kind.id == id) return &kind;
  }
  return nullptr;
}

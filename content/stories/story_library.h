// The second game's story library: the stories of content/stories/library/*.txt (their
// format is content/stories/FORMAT.md), read by `parse_story_library` into plain values,
// and the rules every story keeps (`check_story_rules`). The build compiles the files into
// the program (`built_in_library_files`) and refuses a library that breaks a rule.
// Plain C++, no SDL.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One kind of story: its id (the `종류` value), the short name its ids start with and the
// label a Korean reader sees.
struct StoryKind {
  std::string_view id;
  std::string_view short_name;
  std::string_view label;
};

inline constexpr std::array<StoryKind, 8> STORY_KINDS{{
    {"hidden_feeling", "hf", "숨은 마음"},
    {"hint", "hi", "속뜻"},
    {"irony", "ir", "반어"},
    {"white_lie", "wl", "착한 거짓말"},
    {"faux_pas", "fp", "말실수"},
    {"misunderstanding", "mu", "오해"},
    {"false_belief", "fb", "틀린 믿음"},
    {"second_order", "so", "마음 속의 마음"},
}};

// One type of wrong answer: what kind of mistake picking it shows. `fact_slip` is the type
// of every wrong answer of a fact question (a slip of memory) and is never written in a
// file; `reality` belongs to false-belief and second-order stories only.
struct WrongType {
  std::string_view id;
  std::string_view label;
};

inline constexpr std::array<WrongType, 5> WRONG_TYPES{{
    {"literal", "말 그대로"},
    {"overreach", "지나친 짐작"},
    {"partial", "반쪽 답"},
    {"reality", "실제 상황"},
    {"fact_slip", "기억 실수"},
}};

inline constexpr std::string_view FACT_SLIP = "fact_slip";
inline constexpr std::string_view REALITY = "reality";

// The longest texts a story may hold, in characters (Unicode code points): what fits the
// game's screens at its reading sizes. A fact question's texts keep the same limits as the
// story's own question, answers and explanation.
inline constexpr std::size_t STORY_MAX_CHARS = 170;
inline constexpr std::size_t QUESTION_MAX_CHARS = 40;
inline constexpr std::size_t ANSWER_MAX_CHARS = 28;
inline constexpr std::size_t EXPLANATION_MAX_CHARS = 120;
// Every question offers one right answer and this many wrong ones.
inline constexpr std::size_t WRONG_ANSWER_COUNT = 3;
// The fewest stories a kind may have.
inline constexpr std::size_t MIN_STORIES_PER_KIND = 24;

// A text of a story and the line of its file it came from (0 when it was not given).
struct StoryText {
  std::string text;
  int line = 0;
};

// A wrong answer with its type (one of WRONG_TYPES, as written after `오답`).
struct WrongAnswer {
  std::string text;
  std::string type;
  int line = 0;
};

// The question about what really is or happened, asked right after a false-belief or
// second-order story's own question.
struct FactQuestion {
  StoryText question;
  StoryText answer;
  std::vector<WrongAnswer> wrong;  // each of type fact_slip
  StoryText explanation;
  int line = 0;  // the first line of the story that belongs to the fact question
};

struct Story {
  std::string file;  // the name the library was read under, e.g. "hint.txt"
  int line = 0;      // the story's first line
  StoryText id;
  StoryText kind;
  StoryText story;
  StoryText question;
  StoryText answer;
  std::vector<WrongAnswer> wrong;  // in the order of the file
  StoryText explanation;
  std::optional<FactQuestion> fact;
};

// Something wrong with a library file: where (line 0 means the file as a whole) and what,
// in a sentence for the person who edits the file.
struct StoryProblem {
  std::string file;
  int line = 0;
  std::string message;
};

// "file:line: message", or "file: message" for a problem of the file as a whole.
std::string describe_problem(const StoryProblem& problem);

struct ParsedStories {
  std::vector<Story> stories;
  std::vector<StoryProblem> problems;
};

// Reads one library file's text (UTF-8; a leading byte-order mark and CR LF line ends are
// accepted). `name` names the file in the stories and problems. What cannot be read as the
// format says (a line without `이름: 값`, an unknown name, a name given twice in a story) is
// a problem; the rest of the file is still read.
ParsedStories parse_story_library(std::string_view name, std::string_view text);

// The rules a whole library keeps (ids and story texts unique, one right answer and three
// typed wrong ones per question, no two equal answers, an explanation, one reality answer
// for false-belief and second-order stories, enough stories of each kind, texts within
// their limits); one problem per broken rule, in the order of the stories.
std::vector<StoryProblem> check_story_rules(std::span<const Story> stories);

// The number of characters (code points) of a UTF-8 text.
std::size_t count_characters(std::string_view text);

// Which place of the screen a text is shown in, for `check_story_fit`.
enum class StoryTextRole { story, question, answer, explanation };

// Says whether `text` fits where `role` shows it, measured with the game's font at its
// sizes; given by whoever has the font.
using StoryTextFits = std::function<bool(StoryTextRole role, std::string_view text)>;

// Offers every text of every story (fact questions' texts included) to `fits` and reports
// each one that does not fit, at its line.
std::vector<StoryProblem> check_story_fit(std::span<const Story> stories,
                                          const StoryTextFits& fits);

// One file of the library as compiled into the program: its name ("hint.txt") and its
// bytes, exactly as in content/stories/library/. Defined in the source the build
// generates from the files (scripts/embed_library.py), in file-name order.
struct LibraryFile {
  std::string_view name;
  std::string_view text;
};
std::span<const LibraryFile> built_in_library_files();

// The stories of the built-in library, read once on first use and kept (a cache of
// constant data); the build has checked that they keep every rule.
const std::vector<Story>& built_in_story_library();

// The kind whose id is `id`, or nullptr.
const StoryKind* find_story_kind(std::string_view id);

// The rules every story of the library keeps, checked over the parsed stories, and the
// walk over every text that a measure of the game's font judges for fit. Each problem
// points at the line of the text that breaks the rule, or at the story's first line when
// the text is missing.
#include <map>
#include <string>

#include "content/stories/story_library.h"

namespace {

std::string quoted(std::string_view text) {
  std::string out(1, '`');
  out += text;
  out += '`';
  return out;
}

// Where a problem of `story` belongs: the text's own line, or the story's when not given.
int line_of(const Story& story, int line) {
  // The parser numbers lines from 1, so 0 is free to mean "not given" and can't collide with a
  // real line.
  return line != 0 ? line : story.line;
}

// A type a story's own wrong answer may have.
bool is_known_wrong_type(std::string_view type) {
  // FACT_SLIP is itself listed in WRONG_TYPES, so without this early return the loop below would
  // accept `오답 fact_slip` in a file.
  if (type == FACT_SLIP) return false;  // only a fact question's wrong answers have it
  for (const WrongType& known : WRONG_TYPES) {
    if (known.id == type) return true;
  }
  return false;
}

// Collects problems over a whole library: `check` is called once per story, in order, and `finish`
// once at the end. The maps carry over from story to story, so one checker has to see all files
// together for repeats between files to be found and for kinds to be counted fully.
class RuleChecker {
 public:
  void check(const Story& story) {
    // No check stops the later ones, so one pass reports everything wrong with a story, in the
    // order of these calls.
    _check_id_and_kind(story);
    _check_unique(story);
    _require(story, story.story, "story (이야기)");
    _require(story, story.question, "question (질문)");
    _require(story, story.answer, "right answer (정답)");
    _require(story, story.explanation, "explanation (설명)");
    _check_wrong_answers(story);
    _check_equal_answers(story, story.answer, story.wrong);
    _check_lengths(story);
    if (story.fact) _check_fact(story, *story.fact);
  }

  std::vector<StoryProblem> finish() {
    // Walks the table of kinds, not the counted ones, so a kind without a single story is reported
    // too. An empty library gives one problem per kind, each under the file name "library".
    for (const StoryKind& kind : STORY_KINDS) {
      const auto found = kind_count_.find(kind.id);
      const std::size_t count = found == kind_count_.end() ? 0 : found->second.count;
      if (count >= MIN_STORIES_PER_KIND) continue;
      const std::string file = found == kind_count_.end() ? "library" : found->second.file;
      problems_.push_back({file, 0,
                           "kind " + quoted(kind.id) + " has " + std::to_string(count) +
                               " stories; each kind needs at least " +
                               std::to_string(MIN_STORIES_PER_KIND)});
    }
    // Moves the list out, so the checker is spent after this call.
    return std::move(problems_);
  }

 private:
  struct KindCount {
    std::size_t count = 0;
    std::string file;  // where its first story is
  };
  struct Seen {
    std::string file;
    int line = 0;
  };

  void _problem(const Story& story, int line, std::string message) {
    // Without an id there is nothing to name the story by, so the message stands alone and only
    // file and line lead to it.
    std::string prefix = story.id.text.empty() ? "" : "story " + story.id.text + ": ";
    problems_.push_back({story.file, line_of(story, line), prefix + std::move(message)});
  }

  // Refuses an empty or missing text; a missing one is reported at `fallback_line`.
  void _require(const Story& story, const StoryText& text, std::string_view what,
                int fallback_line = 0) {
    if (text.text.empty()) {
      _problem(story, text.line != 0 ? text.line : fallback_line, "has no " + std::string(what));
    }
  }

  // Refuses a text that was seen before in `seen`, else remembers where it is.
  void _check_seen(std::map<std::string, Seen>& seen, const Story& story, const StoryText& text,
                   std::string_view what) {
    // Two stories that both lack an id would otherwise count as repeats of each other; _require
    // reports the missing text already.
    if (text.text.empty()) return;
    // try_emplace leaves an existing entry untouched, so a third use still points back to the
    // first place, not the second.
    const auto [at, inserted] = seen.try_emplace(text.text, Seen{story.file, text.line});
    if (inserted) return;
    _problem(story, text.line,
             std::string(what) + " is used again (first in " + at->second.file + " at line " +
                 std::to_string(at->second.line) + ")");
  }

  void _check_unique(const Story& story) {
    _check_seen(ids_, story, story.id, "the id " + quoted(story.id.text));
    _check_seen(story_texts_, story, story.story, "the same story text");
  }

  void _check_id_and_kind(const Story& story) {
    _require(story, story.id, "id (번호)");
    // A missing kind has an empty text, which matches no id in the table, so missing and unknown
    // kinds both arrive here as nullptr.
    const StoryKind* kind = find_story_kind(story.kind.text);
    if (kind == nullptr) {
      _problem(story, story.kind.line,
               story.kind.text.empty() ? "has no kind (종류)"
                                       : "unknown kind " + quoted(story.kind.text));
      // The expected id prefix comes from the kind, so without one the id's form can't be judged,
      // and the story counts towards no kind.
      return;
    }
    // The key is the table's own id, a view of a string literal, so it stays valid whatever
    // happens to the story's strings.
    KindCount& count = kind_count_[kind->id];
    // The old count is 0 only for the kind's first story, whose file is then kept for the message
    // in `finish`.
    if (count.count++ == 0) count.file = story.file;
    const std::string prefix = std::string(kind->short_name) + "-";
    const std::string_view id = story.id.text;
    // For kind `hint` the prefix is "hi-", 3 bytes, so an id needs at least 5: "hi-07" passes,
    // "hi-7" is too short and "hi-0a" fails on the letter. The length test also keeps a bare "hi-"
    // from passing for lack of any non-digit.
    const bool well_formed = id.size() >= prefix.size() + 2 && id.starts_with(prefix) &&
                             id.find_first_not_of("0123456789", prefix.size()) == id.npos;
    if (!id.empty() && !well_formed) {
      _problem(story, story.id.line,
               "an id of kind " + quoted(kind->id) + " is " + prefix + " and two digits");
    }
  }

  void _check_wrong_answers(const Story& story) {
    // A wrong count doesn't end the check; the answers that are there are still judged one by one.
    if (story.wrong.size() != WRONG_ANSWER_COUNT) {
      _problem(story, story.question.line,
               "has " + std::to_string(story.wrong.size()) +
                   " wrong answers (오답); a question has " + std::to_string(WRONG_ANSWER_COUNT));
    }
    const bool believes = story.kind.text == "false_belief" || story.kind.text == "second_order";
    int realities = 0;
    int second_reality_line = 0;
    for (const WrongAnswer& wrong : story.wrong) {
      if (!is_known_wrong_type(wrong.type)) {
        _problem(story, wrong.line,
                 wrong.type.empty() ? "a wrong answer needs its type: `오답 TYPE:`, TYPE one of "
                                      "literal, overreach, partial, reality"
                                    : "unknown wrong-answer type " + quoted(wrong.type) +
                                          "; the types are literal, overreach, partial, reality");
      }
      if (wrong.type != REALITY) continue;
      if (!believes) {
        _problem(story, wrong.line,
                 "a `reality` wrong answer belongs only to false_belief and second_order stories");
      }
      // Equals 2 just once, so the line kept is that of the second reality answer, and a third one
      // doesn't move it.
      if (++realities == 2) second_reality_line = wrong.line;
    }
    if (!believes) return;
    if (realities == 0) {
      _problem(
          story, story.question.line,
          "a " + story.kind.text + " story needs one `오답 reality` (where things really are)");
    } else if (realities > 1) {
      _problem(story, second_reality_line,
               "a " + story.kind.text + " story has exactly one `오답 reality`, this is another");
    }
  }

  // Refuses an answer equal to the right one or to an earlier wrong one.
  void _check_equal_answers(const Story& story, const StoryText& answer,
                            const std::vector<WrongAnswer>& wrong) {
    for (std::size_t i = 0; i < wrong.size(); ++i) {
      // Empty answers leave the comparison here, so two of them are reported as empty and not also
      // as equal.
      if (wrong[i].text.empty()) {
        _problem(story, wrong[i].line, "a wrong answer has no text");
        continue;
      }
      if (wrong[i].text == answer.text) {
        _problem(story, wrong[i].line,
                 "this wrong answer is the same as the right answer (line " +
                     std::to_string(answer.line) + ")");
        continue;
      }
      for (std::size_t j = 0; j < i; ++j) {
        if (wrong[j].text == wrong[i].text) {
          _problem(
              story, wrong[i].line,
              "this wrong answer is the same as the one at line " + std::to_string(wrong[j].line));
          break;
        }
      }
    }
  }

  void _check_length(const Story& story, const std::string& text, int line, std::size_t limit,
                     std::string_view what) {
    // Counts code points, not bytes: a Hangul syllable takes three bytes in UTF-8, so 28 syllables
    // are 84 bytes and still within ANSWER_MAX_CHARS.
    const std::size_t count = count_characters(text);
    if (count <= limit) return;
    _problem(story, line,
             std::string(what) + " has " + std::to_string(count) + " characters; at most " +
                 std::to_string(limit));
  }

  void _check_lengths(const Story& story) {
    _check_length(story, story.story.text, story.story.line, STORY_MAX_CHARS, "the story");
    _check_length(story, story.question.text, story.question.line, QUESTION_MAX_CHARS,
                  "the question");
    _check_length(story, story.answer.text, story.answer.line, ANSWER_MAX_CHARS, "the answer");
    for (const WrongAnswer& wrong : story.wrong) {
      _check_length(story, wrong.text, wrong.line, ANSWER_MAX_CHARS, "the wrong answer");
    }
    _check_length(story, story.explanation.text, story.explanation.line, EXPLANATION_MAX_CHARS,
                  "the explanation");
  }

  void _check_fact(const Story& story, const FactQuestion& fact) {
    if (story.kind.text != "false_belief" && story.kind.text != "second_order") {
      _problem(story, fact.line,
               "a fact question (사실 질문) belongs only to false_belief and second_order stories");
    }
    // Parts missing from the fact question are reported where it begins, which is closer to the
    // place to edit than the story's first line.
    _require(story, fact.question, "fact question (사실 질문)", fact.line);
    _require(story, fact.answer, "fact right answer (사실 정답)", fact.line);
    _require(story, fact.explanation, "fact explanation (사실 설명)", fact.line);
    if (fact.wrong.size() != WRONG_ANSWER_COUNT) {
      _problem(story, fact.question.line != 0 ? fact.question.line : fact.line,
               "the fact question has " + std::to_string(fact.wrong.size()) +
                   " wrong answers (사실 오답); it needs " + std::to_string(WRONG_ANSWER_COUNT));
    }
    // Fact answers are compared among themselves, not with the story's own answers. Their type
    // needs no check here, as the parser gives FACT_SLIP to each.
    _check_equal_answers(story, fact.answer, fact.wrong);
    _check_length(story, fact.question.text, fact.question.line, QUESTION_MAX_CHARS,
                  "the fact question");
    _check_length(story, fact.answer.text, fact.answer.line, ANSWER_MAX_CHARS, "the fact answer");
    for (const WrongAnswer& wrong : fact.wrong) {
      _check_length(story, wrong.text, wrong.line, ANSWER_MAX_CHARS, "the fact wrong answer");
    }
    _check_length(story, fact.explanation.text, fact.explanation.line, EXPLANATION_MAX_CHARS,
                  "the fact explanation");
  }

  std::map<std::string, Seen> ids_;
  std::map<std::string, Seen> story_texts_;
  std::map<std::string_view, KindCount> kind_count_;
  std::vector<StoryProblem> problems_;
};

}  // namespace

std::vector<StoryProblem> check_story_rules(std::span<const Story> stories) {
  RuleChecker checker;
  // The order of the span decides which of two equal ids or texts counts as the first and which is
  // reported.
  for (const Story& story : stories) checker.check(story);
  return checker.finish();
}

// `fits` must hold a callable: an empty std::function throws std::bad_function_call at the first
// text offered.
std::vector<StoryProblem> check_story_fit(std::span<const Story> stories,
                                          const StoryTextFits& fits) {
  std::vector<StoryProblem> problems;
  const auto offer = [&](const Story& story, StoryTextRole role, const std::string& text,
                         int line) {
    // Empty texts are not measured; a missing text is a matter for check_story_rules.
    if (text.empty() || fits(role, text)) return;
    problems.push_back(
        {story.file, line_of(story, line),
         "story " + story.id.text + ": " + quoted(text) + " does not fit its place on the screen"});
  };
  for (const Story& story : stories) {
    offer(story, StoryTextRole::story, story.story.text, story.story.line);
    offer(story, StoryTextRole::question, story.question.text, story.question.line);
    offer(story, StoryTextRole::answer, story.answer.text, story.answer.line);
    // Wrong answers are measured in the same role as the right one, so all of a question's answers
    // meet one standard.
    for (const WrongAnswer& wrong : story.wrong) {
      offer(story, StoryTextRole::answer, wrong.text, wrong.line);
    }
    offer(story, StoryTextRole::explanation, story.explanation.text, story.explanation.line);
    if (!story.fact) continue;
    const FactQuestion& fact = *story.fact;
    // The fact question's texts reuse the roles of the story's own, so they are judged for the
    // same places on the screen.
    offer(story, StoryTextRole::question, fact.question.text, fact.question.line);
    offer(story, StoryTextRole::answer, fact.answer.text, fact.answer.line);
    for (const WrongAnswer& wrong : fact.wrong) {
      offer(story, StoryTextRole::answer, wrong.text, wrong.line);
    }
    offer(story, StoryTextRole::explanation, fact.explanation.text, fact.explanation.line);
  }
  return problems;
}

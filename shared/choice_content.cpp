// Construction of a text question: the answer's position among the options.
#include "shared/choice_content.h"

#include <algorithm>
#include <cassert>

Trial::Trial(std::string prompt_text, std::string answer_text, std::vector<std::string> option_list)
    : prompt(std::move(prompt_text)), answer(std::move(answer_text)), options(std::move(option_list)) {
  const auto found = std::find(options.begin(), options.end(), answer);
  assert(found != options.end() && "a trial's options must contain its answer");
  correct_index = static_cast<int>(found - options.begin());
}

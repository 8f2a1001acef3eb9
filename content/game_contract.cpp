// Construction of a text question (the answer's position among the options), and the filling
// of marked places in a text.
#include "content/game_contract.h"

#include <algorithm>
#include <cassert>

Trial::Trial(std::string prompt_text, std::string answer_text, std::vector<std::string> option_list)
    : prompt(std::move(prompt_text)), answer(std::move(answer_text)), options(std::move(option_list)) {
  // Searches the members because the parameters have already been moved from. With answer "b" in
  // {"a", "b", "c"} the position found is 1.
  const auto found = std::find(options.begin(), options.end(), answer);
  assert(found != options.end() && "a trial's options must contain its answer");
  correct_index = static_cast<int>(found - options.begin());
}

// One pass from left to right: inserted values are not scanned again, so a brace inside a value
// stays as text. "{right}/{total}" with right "3" and total "4" gives "3/4".
std::string fill_placeholders(std::string_view text, std::initializer_list<TextValue> values) {
  std::string filled;
  filled.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open + 1);
    // An opening brace that is never closed ends the loop, and the final append copies it with the
    // rest of the text.
    if (close == std::string_view::npos) break;
    filled.append(text.substr(at, open - at));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const auto value = std::find_if(values.begin(), values.end(),
                                    [&](const TextValue& entry) { return entry.first == name; });
    if (value != values.end()) {
      filled.append(value->second);
    } else {
      filled.append(text.substr(open, close - open + 1));
    }
    at = close + 1;
  }
  filled.append(text.substr(at));
  return filled;
}

// Drawing trials from the banks and the level manager's walk through a level. Every
// random draw goes through the program's one generator.
#include "content/levels.h"

#include <algorithm>
#include <cassert>
#include <random>
#include <set>
#include <string>

#include "content/random_source.h"

namespace {

// A uniformly drawn position below `count` (count > 0).
std::size_t draw_index(std::size_t count) {
  // Both bounds are inclusive, hence count - 1; a count of 0 would wrap round to the largest
  // size_t.
  std::uniform_int_distribution<std::size_t> pick(0, count - 1);
  return pick(random_source());
}

}  // namespace

std::span<const BankItem> find_bank(std::string_view kind) {
  for (const BankEntry& entry : BUILDERS) {
    if (entry.kind == kind) return entry.bank;
  }
  return {};
}

Trial build_trial(std::string_view kind) {
  std::span<const BankItem> bank = find_bank(kind);
  assert(!bank.empty() && "build_trial needs a kind named in BUILDERS");
  // Without asserts, an unknown kind still yields a sound question rather than a read
  // past an empty bank.
  if (bank.empty()) bank = BUILDERS.front().bank;

  // The index is kept because the item number recorded below is derived from it: index 0 becomes
  // item 1.
  const std::size_t index = draw_index(bank.size());
  const BankItem& item = bank[index];
  std::vector<std::string> options;
  options.reserve(OPTION_COUNT);
  options.emplace_back(item.answer);
  for (int i = 0; i < OPTION_COUNT - 1; ++i) options.emplace_back(item.wrong[static_cast<std::size_t>(i)]);
  // Must come before the Trial is built, since its constructor derives correct_index from the
  // final order of the options.
  std::shuffle(options.begin(), options.end(), random_source());
  Trial trial(std::string(item.prompt), std::string(item.answer), std::move(options));
  // Names the bank really drawn from, so that kind and item number still lead back to the same
  // story after the fallback.
  trial.kind = std::string(find_bank(kind).empty() ? BUILDERS.front().kind : kind);
  trial.item = static_cast<int>(index) + 1;
  return trial;
}

std::string_view reality_option(std::string_view kind, int item) {
  const std::span<const BankItem> bank = find_bank(kind);
  // With the six false-belief stories, items 1 to 6 pass; 0 and 7 give an empty text.
  if (item < 1 || static_cast<std::size_t>(item) > bank.size()) return {};
  return bank[static_cast<std::size_t>(item) - 1].reality;
}

void LevelManager::start_level(int level_index) {
  current_level = level_index;
  current_trial_index = 0;
  score = 0;

  const LevelConfig config = get_level_config(level_index);
  assert(!config.kinds.empty() && "every level of the plan names at least one kind");

  // Reset before the clear, which destroys the trials it points into.
  current_trial = nullptr;
  trials.clear();
  trials.reserve(TRIALS_PER_LEVEL);
  std::set<std::string> taken_prompts;
  // Ends because the kinds of every level hold at least TRIALS_PER_LEVEL distinct prompts.
  while (static_cast<int>(trials.size()) < TRIALS_PER_LEVEL) {
    // The kind is drawn first, so each kind of the level is equally likely whatever the size of
    // its bank.
    const std::string_view kind = config.kinds[draw_index(config.kinds.size())];
    Trial trial = build_trial(kind);
    // A repeated prompt is dropped and both kind and story are drawn afresh. The set holds its own
    // copy of the prompt, so the trial can be moved afterwards.
    if (!taken_prompts.insert(trial.prompt).second) continue;
    trials.push_back(std::move(trial));
  }
  current_trial = &trials.front();
}

const Trial* LevelManager::get_current_trial() const { return current_trial; }

bool LevelManager::check_answer(int option_index) {
  if (current_trial == nullptr) return false;
  const bool right = option_index == current_trial->correct_index;
  // Every call with the right index adds a point, so a question should be judged once.
  if (right) ++score;
  return right;
}

bool LevelManager::next_trial() {
  // With four trials, the fourth call takes the index to 4 and returns false.
  ++current_trial_index;
  if (current_trial_index < static_cast<int>(trials.size())) {
    current_trial = &trials[static_cast<std::size_t>(current_trial_index)];
    return true;
  }
  return false;
}

bool LevelManager::is_last_level() const { return current_level >= TOTAL_LEVELS - 1; }

// Trials, score and current_trial remain those of the finished level until start_level runs.
void LevelManager::next_level() { ++current_level; }

LevelInfo LevelManager::get_level_info() const {
  return {current_level + 1, current_trial_index + 1, static_cast<int>(trials.size()), score};
}

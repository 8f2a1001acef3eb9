// Wires this game's content modules into the engine's contract.
#include "app/game.h"

#include <algorithm>

#include "app/settings.h"
#include "content/constants.h"
#include "content/language.h"
#include "content/levels.h"

RecordContent game_record_content() {
  const LanguageManager texts;
  RecordContent record;
  for (const BankEntry& entry : BUILDERS) {
    // One item with a non-empty reality marks the whole kind; an empty bank gives false.
    const bool has_reality =
        std::any_of(entry.bank.begin(), entry.bank.end(),
                    [](const BankItem& item) { return !item.reality.empty(); });
    const std::string kind(entry.kind);
    // Every kind in BUILDERS is looked up under two text keys, its name after "kind_" and after
    // "kind_about_", so a new bank entry needs both.
    record.kinds.push_back({kind, texts.get_text("kind_" + kind), has_reality,
                            texts.get_text("kind_about_" + kind)});
  }
  record.questions_per_level = TRIALS_PER_LEVEL;
  // Captures nothing, so it stays valid after this function's locals are gone.
  record.reality_option = [](std::string_view kind, int item) {
    return std::string(reality_option(kind, item));
  };
  return record;
}

GameContent game_content() {
  // The two managers go in as factories: each call makes a fresh one that the caller owns.
  return {loaded_settings(), [] { return std::make_unique<LanguageManager>(); },
          [] { return std::make_unique<LevelManager>(); }, game_record_content()};
}

// Wires this game's content modules into the engine's contract.
#include "app/game.h"

#include <algorithm>

#include "app/settings.h"
#include "content/language.h"
#include "content/levels.h"

RecordContent game_record_content() {
  const LanguageManager texts;
  RecordContent record;
  for (const BankEntry& entry : BUILDERS) {
    const bool has_reality =
        std::any_of(entry.bank.begin(), entry.bank.end(),
                    [](const BankItem& item) { return !item.reality.empty(); });
    record.kinds.push_back(
        {std::string(entry.kind), texts.get_text("kind_" + std::string(entry.kind)), has_reality});
  }
  record.reality_option = [](std::string_view kind, int item) {
    return std::string(reality_option(kind, item));
  };
  return record;
}

GameContent game_content() {
  return {loaded_settings(), [] { return std::make_unique<LanguageManager>(); },
          [] { return std::make_unique<LevelManager>(); }, game_record_content()};
}

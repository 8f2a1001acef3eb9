// Wires this game's content modules into the engine's contract.
#include "app/game.h"

#include "app/settings.h"
#include "content/language.h"
#include "content/levels.h"

GameContent game_content() {
  return {loaded_settings(), [] { return std::make_unique<LanguageManager>(); },
          [] { return std::make_unique<LevelManager>(); }};
}

// This game: the engine's game class with this game's three class settings and content.
#pragma once

#include "engine/choice_engine.h"

// This game's settings, question bank and texts, as the engine takes them.
GameContent game_content();
// What the record of play needs to know of this game's questions: the three kinds in bank
// order with their labels, and the false-belief stories' reality options.
RecordContent game_record_content();

class Game : public ChoiceGame {
 public:
  static constexpr ClassSettings CLASS_SETTINGS{"누벨로", "orbela_75_theory_of_mind", 1};

  explicit Game(std::optional<bool> web_build = std::nullopt)
      : ChoiceGame(game_content(), CLASS_SETTINGS, web_build) {}
};

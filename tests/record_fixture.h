// A small record of play for the history and report tests: a session log and a trial log
// written to a scratch folder as the game writes them, with a few rows of older versions, a
// running session, an unknown kind and a torn line among them.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "app/game.h"
#include "record/play_history.h"

namespace record_fixture {

inline const std::string SESSION_HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";
inline const std::string TRIAL_HEADER =
    "session_started_at,level,question,kind,item,chosen,answer,correct,response_ms,input\r\n";

// Four sessions, oldest first:
//   2025-03-10 10:00 a session row from before the trial log: 5 right, 2 wrong, 7 minutes;
//   2025-03-14 10:00 stopped after 300 s on level 1: feeling 3 of 4, times 1, 2, 3, 4 s;
//   2025-03-15 09:00 completed, 1200 s, levels 1 to 3: intent 1 of 2 (0.5, 0.9 s), false
//                    belief 1 of 3 (0.7 s and no time, 0.3 s), one of its two wrong answers
//                    naming where the glasses really are (item 1, "서랍"), the other naming a
//                    place that is real only for another story (item 2, "서랍");
//   2025-03-16 08:00 still running: feeling 2 of 2, no session row yet.
// Besides: a trial row of an unknown kind, a malformed session row and a torn last trial line.
inline const std::string SESSION_ROWS =
    SESSION_HEADER +
    "orbela_75_theory_of_mind,stopped,2025-03-10T10:00:00,2025-03-10T10:07:00,420,ko,0,5,2,0,0,"
    "5\r\n"
    "orbela_75_theory_of_mind,stopped,2025-03-14T10:00:00,2025-03-14T10:05:00,300,ko,0,3,1,0,0,"
    "3\r\n"
    "orbela_75_theory_of_mind,stopped,not a time,2025-03-14T10:05:00,300,ko,0,3,1,0,0,3\r\n"
    "orbela_75_theory_of_mind,completed,2025-03-15T09:00:00,2025-03-15T09:20:00,1200,ko,0,2,3,0,0,"
    "2\r\n";
inline const std::string TRIAL_ROWS =
    TRIAL_HEADER +
    "2025-03-14T10:00:00,1,1,feeling,1,반갑고 기쁘다,반갑고 기쁘다,1,1000,keyboard\r\n"
    "2025-03-14T10:00:00,1,2,feeling,4,즐겁다,걱정스럽다,0,2000,mouse\r\n"
    "2025-03-14T10:00:00,1,3,feeling,5,고맙다,고맙다,1,3000,touch\r\n"
    "2025-03-14T10:00:00,1,4,feeling,7,뿌듯하다,뿌듯하다,1,4000,mouse\r\n"
    "2025-03-15T09:00:00,1,1,intent,3,가야 할 때가 되었다는 뜻이다,가야 할 때가 되었다는 "
    "뜻이다,1,500,keyboard\r\n"
    "2025-03-15T09:00:00,2,1,intent,2,나가라는 뜻이다,쉬시라고 챙기는 뜻이다,0,900,keyboard\r\n"
    "2025-03-15T09:00:00,2,2,riddle,1,a,a,1,100,keyboard\r\n"
    "2025-03-15T09:00:00,3,1,false_belief,1,서랍,책상,0,700,keyboard\r\n"
    "2025-03-15T09:00:00,3,2,false_belief,2,서랍,냉장고,0,,mouse\r\n"
    "2025-03-15T09:00:00,3,3,false_belief,3,현관,현관,1,300,mouse\r\n"
    "2025-03-16T08:00:00,1,1,feeling,9,아깝고 아쉽다,아깝고 아쉽다,1,1500,touch\r\n"
    "2025-03-16T08:00:00,1,2,feeling,10,흐뭇하다,흐뭇하다,1,2500,touch\r\n"
    "2025-03-16T08:00:00,1,3,feeling,2,서운";

struct Files {
  std::filesystem::path sessions;
  std::filesystem::path trials;
};

inline Files write(const std::filesystem::path& dir, const std::string& sessions = SESSION_ROWS,
                   const std::string& trials = TRIAL_ROWS) {
  Files files{dir / "orbela_75_theory_of_mind_sessions.csv",
              dir / "orbela_75_theory_of_mind_trials.csv"};
  std::ofstream(files.sessions, std::ios::binary) << sessions;
  std::ofstream(files.trials, std::ios::binary) << trials;
  return files;
}

inline PlayHistory history(const Files& files) {
  return read_play_history(files.sessions, files.trials, game_record_content());
}

}  // namespace record_fixture

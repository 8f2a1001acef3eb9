// The desktop entry: banner, the game, its frame loop and the orderly shutdown. SDL.h makes
// this SDL's main on systems where SDL starts the program (on Windows through WinMain).
#include <SDL.h>

#include "app/entry.h"

int main(int, char*[]) { return run_desktop(); }

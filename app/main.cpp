// The desktop entry: banner, the game, its frame loop and the orderly shutdown.
#include "app/entry.h"

int main() { return run_desktop(); }

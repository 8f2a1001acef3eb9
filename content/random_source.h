// The program's one pseudo-random generator: every random draw of the game (question
// kind, bank item, order of the answers) comes from it. It is seeded once per process
// from the platform's entropy source and never again, so no run can be replayed.
#pragma once

#include <random>

// The generator, created and seeded on first use; it lives until the process ends.
std::mt19937_64& random_source();

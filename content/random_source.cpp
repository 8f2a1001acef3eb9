// Seeding of the program's one generator from std::random_device. The whole state is
// filled through a seed sequence of several entropy words, not a single 32-bit seed.
#include "content/random_source.h"

#include <array>

namespace {

std::mt19937_64 make_seeded_generator() {
  std::random_device entropy;
  std::array<std::random_device::result_type, 8> words{};
  for (auto& word : words) word = entropy();
  std::seed_seq seeds(words.begin(), words.end());
  return std::mt19937_64(seeds);
}

}  // namespace

std::mt19937_64& random_source() {
  // A documented cache: the process-wide generator, built once on first use.
  static std::mt19937_64 generator = make_seeded_generator();
  return generator;
}

// The story library's checker, run by the build before the game is linked and by CTest:
// reads the story files it is given, prints each problem as "file:line: message" on
// standard error and exits 1 if there is any; otherwise prints how many stories it read.
//
// usage: story_check STORY_FILE...
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "content/stories/story_library.h"

namespace {

// The whole file as bytes, or nullopt when it cannot be read.
std::optional<std::string> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: story_check STORY_FILE...\n");
    return 2;
  }
  std::vector<Story> stories;
  std::vector<StoryProblem> problems;
  for (int i = 1; i < argc; ++i) {
    const std::optional<std::string> text = read_file(argv[i]);
    if (!text) {
      problems.push_back({argv[i], 0, "cannot be read"});
      continue;
    }
    ParsedStories parsed = parse_story_library(argv[i], *text);
    for (Story& story : parsed.stories) stories.push_back(std::move(story));
    for (StoryProblem& problem : parsed.problems) problems.push_back(std::move(problem));
  }
  for (StoryProblem& problem : check_story_rules(stories)) problems.push_back(std::move(problem));
  // In the order of the files' lines, as the person fixing them reads.
  std::stable_sort(problems.begin(), problems.end(), [](const auto& a, const auto& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  for (const StoryProblem& problem : problems) {
    std::fprintf(stderr, "%s\n", describe_problem(problem).c_str());
  }
  if (!problems.empty()) {
    std::fprintf(stderr, "%zu stor%s, %zu problem%s: fix the lines above\n", stories.size(),
                 stories.size() == 1 ? "y" : "ies", problems.size(),
                 problems.size() == 1 ? "" : "s");
    return 1;
  }
  std::printf("%zu stories, all well formed\n", stories.size());
  return 0;
}

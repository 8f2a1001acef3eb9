// The stories compiled into the program: the files scripts/embed_library.py puts in the
// generated source, read once on first use. Apart from the reader so that the story
// checker, which reads the files themselves, links without the compiled-in copy.
#include <cassert>

#include "content/stories/story_library.h"

const std::vector<Story>& built_in_story_library() {
  static const std::vector<Story> stories = [] {
    std::vector<Story> all;
    for (const LibraryFile& file : built_in_library_files()) {
      ParsedStories parsed = parse_story_library(file.name, file.text);
      assert(parsed.problems.empty() && "the build's story check lets no unreadable line through");
      for (Story& story : parsed.stories) all.push_back(std::move(story));
    }
    return all;
  }();
  return stories;
}

// Implementation of the shared test fixtures.
#include "tests/test_support.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/utf8_path.h"
#include "tests/test_system.h"

namespace test_support {

// Gives the tests SDL and SDL_ttf started on demand, the test face, file and text helpers, scratch
// folders and probes that read pixels. ensure_sdl may be called repeatedly and starts only what is
// not running, keeping driver variables already set; open_test_font calls it first, as SDL_ttf
// must be up before a face is opened. any_pixel_differs reads through pixel_at, which expects
// pixels of four bytes such as make_surface gives.
void ensure_sdl() {
  // Re-checked on every call: a test that runs the real game loop shuts SDL down at its end.
  if (!test_system::get_env("SDL_VIDEODRIVER")) test_system::set_env("SDL_VIDEODRIVER", "dummy");
  if (!test_system::get_env("SDL_AUDIODRIVER")) test_system::set_env("SDL_AUDIODRIVER", "dummy");
  // A failed ASSERT leaves this function only; the caller goes on.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER), 0) << SDL_GetError();
  }
  if (TTF_WasInit() == 0) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  }
}

std::filesystem::path test_face_path() { return NUBELLO_TEST_FACE; }

std::unique_ptr<Font> open_test_font(int size) {
  ensure_sdl();
  TtfFontPtr raw(TTF_OpenFont(path_to_utf8(test_face_path()).c_str(), size));
  if (!raw) {
    ADD_FAILURE() << "cannot open the test face: " << TTF_GetError();
    return nullptr;
  }
  return std::make_unique<Font>(std::move(raw), size);
}

std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  // Moving on by one place counts overlaps: `aa` stands twice in `aaa`. An empty part is also
  // found at the end, so in `ab` it counts 3.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

std::string between(const std::string& text, std::string_view from, std::string_view to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return {};
  const std::size_t end = text.find(to, start + from.size());
  if (end == std::string::npos) return {};
  // For `a[b]c` with `[` and `]`, start is 1 and end is 3, so substr(2, 1) gives `b`.
  return text.substr(start + from.size(), end - start - from.size());
}

void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so a test can read the file straight
  // after the call.
  std::ofstream(file, std::ios::binary) << bytes;
}

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  std::random_device seed;
  // The random number separates test programs running at once, the counter the folders of one
  // program.
  path_ = std::filesystem::temp_directory_path() /
          ("nubello-test-" + std::to_string(seed()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Restore permissions a test may have taken away, so the tree can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Runs before the iterator steps on, so a closed folder is opened before the walk enters it.
    // Errors go to `ignored`, since an exception leaving a destructor would end the program.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

// The caller owns the surface and has to free it.
SDL_Surface* make_surface(int width, int height, Color fill) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, fill.r, fill.g, fill.b));
  return surface;
}

Color pixel_at(SDL_Surface* surface, int x, int y) {
  // Rows are pitch bytes apart, which can be more than the pixels need. x and y must lie inside
  // the surface.
  const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
  Uint32 value = 0;
  std::memcpy(&value, row + x * surface->format->BytesPerPixel, sizeof value);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  return {r, g, b};
}

bool any_pixel_differs(SDL_Surface* surface, Rect area, Color background) {
  // The area is clipped to the surface; if nothing is left of it, the answer is false.
  for (int y = std::max(0, area.y); y < std::min(surface->h, area.bottom()); ++y) {
    for (int x = std::max(0, area.x); x < std::min(surface->w, area.right()); ++x) {
      if (pixel_at(surface, x, y) != background) return true;
    }
  }
  return false;
}

double contrast_ratio(Color a, Color b) {
  auto channel = [](std::uint8_t value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  auto luminance = [&](Color c) {
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  // Larger over smaller makes the order of a and b irrelevant. Black and white give 1.05 / 0.05 =
  // 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::filesystem::path save_picture(SDL_Surface* surface, const std::string& name) {
  // Under the build tree, whatever folder the tests run from, so no picture lands in the sources.
  const std::filesystem::path dir = NUBELLO_TEST_PICTURES;
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / (name + ".png");
  IMG_SavePNG(surface, path_to_utf8(file).c_str());
  return file;
}

}  // namespace test_support

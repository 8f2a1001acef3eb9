// Waits, polling about every millisecond, until a top-level X11 window of a given class is
// viewable and one of its pixels shows an expected colour (or, with --differs, any other
// colour), then prints the milliseconds since a launch time and the window's id. The
// benchmark harness uses it to time start-up (launch to a mapped, drawn window) and to see
// which screen a running program shows.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr long MAX_TIMEOUT_MS = 24L * 60 * 60 * 1000;

constexpr const char* USAGE =
    "usage: wait_drawn [--since NS] [--at X,Y] [--rgb R,G,B] [--differs] [--timeout MS] CLASS\n"
    "  --since NS    CLOCK_MONOTONIC nanoseconds of the launch; elapsed time counts from it\n"
    "                (default: this helper's own start)\n"
    "  --at X,Y      the window pixel to look at (default 5,5)\n"
    "  --rgb R,G,B   the colour to wait for there (default 251,249,252)\n"
    "  --differs     wait until the pixel shows any colour but R,G,B instead\n"
    "  --timeout MS  give up after this many milliseconds (default 30000, at most a day)\n"
    "Prints \"<elapsed ms> <window id>\" and exits 0; exits 1 on timeout, 2 on bad usage or\n"
    "when the display cannot be opened.\n";

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Options {
  std::int64_t since_ns = -1;
  int x = 5, y = 5;
  Rgb colour{251, 249, 252};
  bool differs = false;
  long timeout_ms = 30000;
  std::string window_class;
};

std::int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Parses "A,B" or "A,B,C" of non-negative integers into `out`; false on anything else.
bool parse_ints(const char* text, std::vector<long>& out, std::size_t count) {
  out.clear();
  const char* cursor = text;
  while (out.size() < count) {
    char* end = nullptr;
    const long value = std::strtol(cursor, &end, 10);
    if (end == cursor || value < 0) return false;
    out.push_back(value);
    if (out.size() < count) {
      if (*end != ',') return false;
      cursor = end + 1;
    } else if (*end != '\0') {
      return false;
    }
  }
  return true;
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  std::vector<long> numbers;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool has_value = i + 1 < argc;
    if (argument == "--since" && has_value) {
      char* end = nullptr;
      options.since_ns = std::strtoll(argv[++i], &end, 10);
      if (*end != '\0' || options.since_ns < 0) return std::nullopt;
    } else if (argument == "--at" && has_value) {
      if (!parse_ints(argv[++i], numbers, 2) || numbers[0] > 65535 || numbers[1] > 65535) {
        return std::nullopt;
      }
      options.x = static_cast<int>(numbers[0]);
      options.y = static_cast<int>(numbers[1]);
    } else if (argument == "--rgb" && has_value) {
      if (!parse_ints(argv[++i], numbers, 3) || numbers[0] > 255 || numbers[1] > 255 ||
          numbers[2] > 255) {
        return std::nullopt;
      }
      options.colour = {static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                        static_cast<int>(numbers[2])};
    } else if (argument == "--differs") {
      options.differs = true;
    } else if (argument == "--timeout" && has_value) {
      char* end = nullptr;
      options.timeout_ms = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || options.timeout_ms <= 0 || options.timeout_ms > MAX_TIMEOUT_MS) {
        return std::nullopt;
      }
    } else if (!argument.starts_with("--") && options.window_class.empty()) {
      options.window_class = argument;
    } else {
      return std::nullopt;
    }
  }
  if (options.window_class.empty()) return std::nullopt;
  return options;
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// Errors from a window that went away or is not viewable yet are expected while polling;
// the call that caused one gives nothing and the next poll tries again.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// One channel of a TrueColor pixel, scaled to 0..255 whatever the mask's width.
int channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long top = (1UL << bits) - 1;
  return static_cast<int>((value * 255 + top / 2) / top);
}

bool has_class(Display* display, Window window, const std::string& wanted) {
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) == 0) return false;
  const bool match = (hint.res_class != nullptr && wanted == hint.res_class) ||
                     (hint.res_name != nullptr && wanted == hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  if (hint.res_name != nullptr) XFree(hint.res_name);
  return match;
}

bool is_viewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

// The first viewable window of the class among the root's children and their children
// (without a window manager a client's window is a child of the root; with one it is a
// grandchild). Unmapped helper windows of the same program are passed over. None when
// there is no such window.
Window find_window(Display* display, Window parent, const std::string& wanted, int depth) {
  Window root_return = 0, parent_return = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root_return, &parent_return, &children, &count) == 0) {
    return None;
  }
  Window found = None;
  for (unsigned int i = 0; i < count && found == None; ++i) {
    if (has_class(display, children[i], wanted) && is_viewable(display, children[i])) {
      found = children[i];
    }
  }
  for (unsigned int i = 0; i < count && found == None && depth > 1; ++i) {
    found = find_window(display, children[i], wanted, depth - 1);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// The colour of the pixel when the window is viewable and large enough to have it.
std::optional<Rgb> read_pixel(Display* display, Window window, int x, int y) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
  if (attributes.map_state != IsViewable || x >= attributes.width || y >= attributes.height) {
    return std::nullopt;
  }
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  const Visual* visual = attributes.visual;
  const Rgb colour{channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                   channel(pixel, visual->blue_mask)};
  XDestroyImage(image);
  return colour;
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t started_ns = monotonic_ns();
  const std::optional<Options> options = parse_options(argc, argv);
  if (!options) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  const std::unique_ptr<Display, DisplayCloser> connection(XOpenDisplay(nullptr));
  Display* display = connection.get();
  if (display == nullptr) {
    std::fprintf(stderr, "wait_drawn: cannot open the display %s\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(DISPLAY unset)");
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  const std::int64_t since_ns = options->since_ns >= 0 ? options->since_ns : started_ns;
  const std::int64_t deadline_ns = started_ns + static_cast<std::int64_t>(options->timeout_ms) * 1000000;
  const Window root = DefaultRootWindow(display);
  Window window = None;
  std::optional<Rgb> last_seen;
  for (;;) {
    if (window == None) window = find_window(display, root, options->window_class, 2);
    if (window != None) {
      last_seen = read_pixel(display, window, options->x, options->y);
      if (last_seen && (*last_seen == options->colour) != options->differs) {
        const double elapsed_ms = static_cast<double>(monotonic_ns() - since_ns) / 1e6;
        std::printf("%.1f 0x%lx\n", elapsed_ms, static_cast<unsigned long>(window));
        return 0;
      }
      // A window that is gone or unmapped makes the next poll search again.
      if (!last_seen) window = None;
    }
    if (monotonic_ns() >= deadline_ns) break;
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  if (window == None || !last_seen) {
    std::fprintf(stderr, "wait_drawn: no viewable window of class %s within %ld ms\n",
                 options->window_class.c_str(), options->timeout_ms);
  } else {
    std::fprintf(stderr, "wait_drawn: pixel (%d,%d) still showed %d,%d,%d after %ld ms\n",
                 options->x, options->y, last_seen->r, last_seen->g, last_seen->b,
                 options->timeout_ms);
  }
  return 1;
}

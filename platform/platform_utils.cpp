// Platform names, process set-up, resource paths, the font chain, the display size and
// press positions. The only state kept here is the cached resource directory; what each
// system does its own way lives in platform/process.h and platform/installed_font.h.
#include "platform/platform_utils.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/process.h"
#include "platform/utf8_path.h"

#include "platform/presentation.h"

// The built-in Korean face, compiled into the library by the build.
extern const std::uint8_t BUILTIN_FACE_DATA[];
extern const std::size_t BUILTIN_FACE_SIZE;

namespace {

const PlatformTraits* traits_for(std::string_view platform_id) {
  for (const PlatformTraits& traits : PLATFORM_TRAITS) {
    if (platform_id.starts_with(traits.id_prefix)) return &traits;
  }
  return nullptr;
}

std::filesystem::path locate_resource_dir() {
  std::error_code error;
  if (char* base = SDL_GetBasePath()) {
    const std::string text(base);
    SDL_free(base);
    const std::filesystem::path raw = path_from_utf8(text);
    std::filesystem::path resolved = std::filesystem::canonical(raw, error);
    if (!error) return resolved;
    return raw.lexically_normal();
  }
  // The system cannot tell where the program lies: use the directory it was started in.
  std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::filesystem::path() : current;
}

void ensure_font_library() {
  if (TTF_WasInit() == 0) TTF_Init();
}

std::unique_ptr<Font> wrap_font(TTF_Font* raw, int size) {
  if (raw == nullptr) return nullptr;
  return std::make_unique<Font>(TtfFontPtr(raw), size);
}

std::unique_ptr<Font> open_font_file(const std::filesystem::path& file, int index, int size) {
  if (index < 0) return nullptr;
  return wrap_font(TTF_OpenFontIndex(path_to_utf8(file).c_str(), size, index), size);
}

// The values a page may leave out or fill with something that is not a number; both count
// as missing.
std::optional<double> finite_or_missing(const std::optional<double>& value) {
  if (value && std::isfinite(*value)) return value;
  return std::nullopt;
}

// A fraction already clamped to 0..1 times a surface extent, truncated; the product never
// exceeds the extent, so the conversion is always defined.
int scale_fraction(double fraction, int extent) {
  return static_cast<int>(fraction * static_cast<double>(extent));
}

}  // namespace

std::string platform_name_for(std::string_view platform_id) {
  const PlatformTraits* traits = traits_for(platform_id);
  return std::string(traits ? traits->name : platform_id);
}

std::string font_name_for(std::string_view platform_id) {
  const PlatformTraits* traits = traits_for(platform_id);
  return std::string(traits ? traits->font_family : DEFAULT_FONT_FAMILY);
}

bool is_windows_id(std::string_view platform_id) { return platform_id.starts_with("win"); }
bool is_macos_id(std::string_view platform_id) { return platform_id.starts_with("darwin"); }
bool is_linux_id(std::string_view platform_id) { return platform_id.starts_with("linux"); }

std::string get_platform() { return platform_name_for(PLATFORM_ID); }
bool is_windows() { return is_windows_id(PLATFORM_ID); }
bool is_macos() { return is_macos_id(PLATFORM_ID); }
bool is_linux() { return is_linux_id(PLATFORM_ID); }
std::string get_font_name() { return font_name_for(PLATFORM_ID); }

void apply_audio_driver_rule(std::string_view platform_id) {
  if (!is_linux_id(platform_id) || platform_id == "emscripten") return;
  if (std::getenv("SDL_AUDIODRIVER") != nullptr) return;
  SDL_setenv("SDL_AUDIODRIVER", "pulseaudio", 0);
}

void turn_text_input_off(std::string_view platform_id) {
  if (platform_id == "emscripten") return;
  SDL_StopTextInput();
}

void setup_sdl_environment() {
  declare_display_scaling_aware();
  apply_audio_driver_rule(PLATFORM_ID);
  // One tap is one press: SDL would otherwise also deliver each touch as a mouse press
  // and, on some systems, each mouse press as a touch.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

std::filesystem::path get_resource_dir() {
  // Cache: the program's directory does not change while it runs, and the lookup asks
  // the system each time.
  static const std::filesystem::path resource_dir = locate_resource_dir();
  return resource_dir;
}

std::filesystem::path get_resource_path(const std::filesystem::path& relative_path) {
  return get_resource_dir() / relative_path;
}

std::optional<std::filesystem::path> get_user_data_dir(std::string_view org, std::string_view app) {
  if constexpr (IS_WEB_PLATFORM) {
    return std::nullopt;
  } else {
    char* folder = SDL_GetPrefPath(std::string(org).c_str(), std::string(app).c_str());
    if (folder == nullptr) return std::nullopt;
    const std::string text(folder);
    SDL_free(folder);
    std::filesystem::path path = path_from_utf8(text);
    // SDL ends the path with a separator; the folder itself is wanted.
    path = path.lexically_normal();
    return path.has_filename() ? path : path.parent_path();
  }
}

std::optional<std::filesystem::path> find_font_file(const std::filesystem::path& resource_dir) {
  std::error_code error;
  const std::filesystem::path preferred = resource_dir / FONT_RELATIVE_PATH;
  if (std::filesystem::exists(preferred, error)) return preferred;
  for (const std::string_view name : FONT_FILE_FALLBACKS) {
    const std::filesystem::path candidate = resource_dir / name;
    if (std::filesystem::exists(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> get_font_path() { return find_font_file(get_resource_dir()); }

FontChain default_font_chain() {
  return FontChain{get_resource_dir(), get_font_name(), find_installed_font};
}

std::unique_ptr<Font> open_builtin_face(int size) {
  assert(size > 0 && "a font needs a positive pixel size");
  assert(BUILTIN_FACE_SIZE <= static_cast<std::size_t>(INT_MAX) && "built-in face too large");
  ensure_font_library();
  SDL_RWops* source = SDL_RWFromConstMem(BUILTIN_FACE_DATA, static_cast<int>(BUILTIN_FACE_SIZE));
  if (source == nullptr) return nullptr;
  return wrap_font(TTF_OpenFontRW(source, 1, size), size);
}

LoadedFont load_ui_font_with_source(const FontChain& chain, int size) {
  assert(size > 0 && "a font needs a positive pixel size");
  ensure_font_library();
  // Only the first existing file is tried: one that does not open sends the chain
  // straight to the installed family.
  if (const auto file = find_font_file(chain.resource_dir)) {
    if (auto font = open_font_file(*file, 0, size)) return {std::move(font), FontSource::file};
  }
  if (chain.find_installed) {
    if (const auto installed = chain.find_installed(chain.family)) {
      if (auto font = open_font_file(installed->file, installed->index, size)) {
        return {std::move(font), FontSource::installed};
      }
    }
  }
  if (auto font = open_builtin_face(size)) return {std::move(font), FontSource::builtin};
  throw std::runtime_error(std::string("no font could be opened: ") + TTF_GetError());
}

std::unique_ptr<Font> load_ui_font(const FontChain& chain, int size) {
  return load_ui_font_with_source(chain, size).font;
}

std::unique_ptr<Font> load_ui_font(int size) { return load_ui_font(default_font_chain(), size); }

std::optional<DisplaySize> query_display_size() {
  if constexpr (IS_WEB_PLATFORM) {
    return std::nullopt;
  } else {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_Init(SDL_INIT_VIDEO) != 0) return std::nullopt;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return std::nullopt;
    if (mode.w <= 0 || mode.h <= 0) return std::nullopt;
    return DisplaySize{mode.w, mode.h};
  }
}

double clamp_to_range(double value, double minimum, double maximum) {
  if (std::isnan(value)) return minimum;
  return std::max(minimum, std::min(maximum, value));
}

std::optional<Point> map_web_client_to_screen(int surface_width, int surface_height,
                                               double client_x, double client_y,
                                               const std::optional<CanvasMetrics>& metrics) {
  assert(surface_width >= 0 && surface_height >= 0 && "a surface has no negative size");
  if (!metrics) return std::nullopt;
  const auto left = finite_or_missing(metrics->left);
  const auto top = finite_or_missing(metrics->top);
  const auto width = finite_or_missing(metrics->width);
  const auto height = finite_or_missing(metrics->height);
  if (!left || !top || !width || !height) return std::nullopt;
  if (*width <= 0 || *height <= 0) return std::nullopt;
  if (!std::isfinite(client_x) || !std::isfinite(client_y)) return std::nullopt;
  // Finite operands and a positive divisor: the fractions are finite or ±infinity (on
  // overflow), never NaN, and clamping brings them into 0..1.
  const double across = clamp_to_range((client_x - *left) / *width, 0.0, 1.0);
  const double down = clamp_to_range((client_y - *top) / *height, 0.0, 1.0);
  return Point{scale_fraction(across, surface_width), scale_fraction(down, surface_height)};
}

std::optional<Point> touch_pos_with(const SDL_Event& event, int surface_width,
                                    int surface_height, bool web_build,
                                    const std::optional<CanvasMetrics>& metrics) {
  assert(surface_width >= 0 && surface_height >= 0 && "a surface has no negative size");
  if (event.type == SDL_MOUSEBUTTONDOWN) return Point{event.button.x, event.button.y};
  if (event.type != SDL_FINGERDOWN) return std::nullopt;
  const double finger_x = event.tfinger.x;
  const double finger_y = event.tfinger.y;
  if (std::isnan(finger_x) || std::isnan(finger_y)) return std::nullopt;

  if (web_build && metrics) {
    // The page's recorded pointer position comes before the finger's own fractions.
    const auto client_x = finite_or_missing(metrics->clientX);
    const auto client_y = finite_or_missing(metrics->clientY);
    if (client_x && client_y) {
      if (auto mapped = map_web_client_to_screen(surface_width, surface_height, *client_x,
                                                  *client_y, metrics)) {
        return mapped;
      }
    }
    const auto viewport_width = finite_or_missing(metrics->viewportWidth);
    const auto viewport_height = finite_or_missing(metrics->viewportHeight);
    if (viewport_width && viewport_height && *viewport_width != 0 && *viewport_height != 0) {
      if (auto mapped = map_web_client_to_screen(surface_width, surface_height,
                                                  finger_x * *viewport_width,
                                                  finger_y * *viewport_height, metrics)) {
        return mapped;
      }
    }
  }
  return Point{scale_fraction(clamp_to_range(finger_x, 0.0, 1.0), surface_width),
               scale_fraction(clamp_to_range(finger_y, 0.0, 1.0), surface_height)};
}

std::optional<Point> get_touch_pos(const SDL_Event& event, const Screen& screen) {
  std::optional<CanvasMetrics> metrics;
  if (IS_WEB_PLATFORM && event.type == SDL_FINGERDOWN) metrics = get_web_canvas_metrics();
  const Size shown = screen.window_size();
  const std::optional<Point> in_window =
      touch_pos_with(event, shown.width, shown.height, IS_WEB_PLATFORM, metrics);
  // The page scales the browser's canvas itself, and its window is the picture.
  if (IS_WEB_PLATFORM || !in_window) return in_window;
  return screen.to_picture(*in_window);
}

void fit_window_to_display(SDL_Window* window) {
  const int display = SDL_GetWindowDisplayIndex(window);
  SDL_Rect usable{};
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  // The frame the system draws around the window needs room too; unknown counts as none.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  const int room_width = usable.w - left - right;
  const int room_height = usable.h - top - bottom;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (room_width <= 0 || room_height <= 0 || width <= 0 || height <= 0) return;
  if (width <= room_width && height <= room_height) return;
  const Rect fitted = place_picture(room_width, room_height, width, height, false);
  SDL_SetWindowSize(window, fitted.width, fitted.height);
  SDL_SetWindowPosition(window, usable.x + left + fitted.x, usable.y + top + fitted.y);
}

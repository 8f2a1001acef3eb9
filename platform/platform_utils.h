// Everything that differs between Windows, macOS, Linux and the browser build: which build
// this is, the process set-up before SDL starts, where the program's own files lie, the
// interface font with its chain of fallbacks, the display size, and how a mouse or finger
// press becomes a position on the drawing surface.
#pragma once

#include <SDL.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/font.h"
#include "platform/host_page.h"
#include "platform/installed_font.h"
#include "platform/screen.h"
#include "platform/geometry.h"

// The system this program was built for. This is the one place the build is decided;
// everything else tests these two constants.
inline constexpr std::string_view PLATFORM_ID =
#if defined(__EMSCRIPTEN__)
    "emscripten";
#elif defined(_WIN32)
    "win32";
#elif defined(__APPLE__)
    "darwin";
#elif defined(__linux__)
    "linux";
#else
    "unknown";
#endif
inline constexpr bool IS_WEB_PLATFORM = PLATFORM_ID == "emscripten";

// --- Platform names ---------------------------------------------------------------------

// A platform identifier, its display name and its system font family (lower case, no
// blanks), matched by the identifier's beginning.
struct PlatformTraits {
  std::string_view id_prefix;
  std::string_view name;
  std::string_view font_family;
};
inline constexpr std::array<PlatformTraits, 3> PLATFORM_TRAITS = {{
    {"win", "Windows", "malgungothic"},
    {"darwin", "macOS", "applegothic"},
    {"linux", "Linux", "notosanscjkkr"},
}};
// The family for an identifier that matches no row above.
inline constexpr std::string_view DEFAULT_FONT_FAMILY = "notosanscjkkr";

// "Windows", "macOS", "Linux", or else the identifier itself.
std::string platform_name_for(std::string_view platform_id);
// The system font family to look up on that platform.
std::string font_name_for(std::string_view platform_id);
bool is_windows_id(std::string_view platform_id);
bool is_macos_id(std::string_view platform_id);
bool is_linux_id(std::string_view platform_id);

// The same for this build.
std::string get_platform();
bool is_windows();
bool is_macos();
bool is_linux();
std::string get_font_name();

// --- Process set-up ---------------------------------------------------------------------

// Runs before SDL is initialised: on Windows declares the process aware of display scaling
// (failures ignored); applies the audio driver rule; and makes one tap one press (touches
// do not also arrive as mouse presses, mouse presses do not also arrive as touches).
void setup_sdl_environment();
// On Linux (never in the browser build) sets SDL_AUDIODRIVER to "pulseaudio" when the
// environment has no such variable; a present one, even empty, is left alone.
void apply_audio_driver_rule(std::string_view platform_id);
// Turns SDL's text input off, and with it the system's input method for the window that has
// the keyboard, so that every key arrives as a key whatever mode the keyboard is in (a Korean
// input method in Hangul mode would otherwise take I as a letter of its own); the game takes
// no text. Call it once the window exists and again whenever it gets the keyboard. Does
// nothing in the browser build: there SDL listens for keys on the whole page and, with text
// input off, cancels every key it sees, which would stop the page's own links from opening
// with Enter; and a browser keeps its input method off over a canvas, which takes no text.
void turn_text_input_off(std::string_view platform_id = PLATFORM_ID);

// --- Resources ----------------------------------------------------------------------------

// The absolute directory holding the program's own files, symlinks resolved; the current
// directory when the system cannot tell. Computed on the first call and cached.
std::filesystem::path get_resource_dir();
// The resource directory joined with `relative_path`; existence is not tested.
std::filesystem::path get_resource_path(const std::filesystem::path& relative_path);

// The per-user folder where the program may keep files of its own when the folder beside it
// cannot take them: SDL's preference path for `org` and `app` (on Linux
// ~/.local/share/<org>/<app>, on Windows %APPDATA%\\<org>\\<app>), created if missing.
// Absent in the browser build, where no such folder outlives the page, and when the system
// gives none.
std::optional<std::filesystem::path> get_user_data_dir(std::string_view org, std::string_view app);

// The preferred font file, relative to the resource directory.
inline const std::filesystem::path FONT_RELATIVE_PATH =
    std::filesystem::path("assets") / "fonts" / "malgun.ttf";
// Font files tried after FONT_RELATIVE_PATH, directly in the resource directory.
inline constexpr std::array<std::string_view, 2> FONT_FILE_FALLBACKS = {"malgun.ttf",
                                                                        "NotoSansKR-VF.ttf"};

// The first font candidate that exists under `resource_dir`, or absent.
std::optional<std::filesystem::path> find_font_file(const std::filesystem::path& resource_dir);
// The same under the program's resource directory.
std::optional<std::filesystem::path> get_font_path();

// --- The interface font -----------------------------------------------------------------

// What the font chain consults; production uses default_font_chain().
struct FontChain {
  std::filesystem::path resource_dir;
  std::string family;
  // The installed font of a family, or absent; an empty function skips that step.
  std::function<std::optional<InstalledFont>(std::string_view family)> find_installed;
};

// Which step of the chain gave the font.
enum class FontSource { file, installed, builtin };

struct LoadedFont {
  std::unique_ptr<Font> font;
  FontSource source = FontSource::builtin;
};

// The program's resource directory, this platform's family and find_installed_font.
FontChain default_font_chain();

// The program's built-in Korean face at `size` pixels; nullptr if it cannot be opened.
std::unique_ptr<Font> open_builtin_face(int size);

// A new font of `size` pixels: the first existing font file (only that one is tried), else
// the installed family, else the built-in face. Throws std::runtime_error when not even the
// built-in face opens.
LoadedFont load_ui_font_with_source(const FontChain& chain, int size);
std::unique_ptr<Font> load_ui_font(const FontChain& chain, int size);
std::unique_ptr<Font> load_ui_font(int size);

// --- Display ------------------------------------------------------------------------------

struct DisplaySize {
  int width = 0;
  int height = 0;
};

// The desktop size of the first display, starting SDL video if it is not yet started (it
// stays started). Absent in the browser build, without touching SDL, and on any failure.
std::optional<DisplaySize> query_display_size();

// --- Press positions ----------------------------------------------------------------------

// max(minimum, min(maximum, value)); a NaN value gives minimum.
double clamp_to_range(double value, double minimum, double maximum);

// A page client position mapped onto a surface of the given size through the canvas
// metrics, each coordinate clamped to the surface (the far edge itself included). Absent
// without metrics, without left/top, with a width or height missing or not above 0, or
// with any value that is not a finite number.
std::optional<Point> map_web_client_to_screen(int surface_width, int surface_height,
                                               double client_x, double client_y,
                                               const std::optional<CanvasMetrics>& metrics);

// The surface position of a press: a mouse button press gives its own position; in the
// browser build a finger press goes through the page's recorded pointer, then through the
// viewport; last a finger press's own fractions times the surface size. Any other event,
// or a finger press whose fractions are not numbers, gives absent. Metric members that are
// not finite numbers count as missing.
std::optional<Point> touch_pos_with(const SDL_Event& event, int surface_width,
                                    int surface_height, bool web_build,
                                    const std::optional<CanvasMetrics>& metrics);

// The position on `screen`'s picture of a press: touch_pos_with for this build and the
// window's current size, then, on the desktop, mapped back through the picture's placement
// in the window (absent on the margin around a scaled or small picture). The page's metrics
// are read only in the browser build, where the window is the picture.
std::optional<Point> get_touch_pos(const SDL_Event& event, const Screen& screen);

// --- The window on its display -------------------------------------------------------------

// When `window` with its frame does not fit the usable area of its display, shrinks it to
// the largest size of the same shape that does and centres it there; the picture is then
// shown scaled down to fit it. Does nothing when it fits or the display cannot be asked.
void fit_window_to_display(SDL_Window* window);

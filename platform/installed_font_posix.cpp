// The installed-font lookup on Linux through fontconfig; without fontconfig (macOS here, the
// browser build) no installed font is found and the chain goes on to the built-in face.
#include <memory>

#include "platform/installed_font.h"

#if NUBELLO_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>

namespace {

struct FcPatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

struct FcConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// Cache: the font configuration, loaded on the first lookup and released when the program
// ends. It is our own rather than fontconfig's implicit default, which is never released
// and which leak checkers report as lost (fontconfig keeps parts of it as offsets). Null
// when the configuration cannot be loaded.
FcConfig* font_config() {
  static const std::unique_ptr<FcConfig, FcConfigDeleter> config(FcInitLoadConfigAndFonts());
  return config.get();
}

}  // namespace

std::optional<InstalledFont> find_installed_font(std::string_view family) {
  const std::string wanted = normalized_family(family);
  if (wanted.empty()) return std::nullopt;
  FcConfig* config = font_config();
  if (config == nullptr) return std::nullopt;
  const std::string requested(family);
  FcPatternPtr pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(requested.c_str()));
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // FcFontMatch always offers its best match, often another family: accept it only when
  // one of its family names is the one asked for.
  const FcPatternPtr match(FcFontMatch(config, pattern.get(), &result));
  if (!match) return std::nullopt;
  bool family_matches = false;
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (normalized_family(reinterpret_cast<const char*>(name)) == wanted) {
      family_matches = true;
      break;
    }
  }
  if (!family_matches) return std::nullopt;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  int index = 0;
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  return InstalledFont{std::filesystem::path(reinterpret_cast<const char*>(file)), index};
}

#else

// No lookup by family on this system: the chain goes on to the built-in face.
std::optional<InstalledFont> find_installed_font(std::string_view) {
  return std::nullopt;
}

#endif

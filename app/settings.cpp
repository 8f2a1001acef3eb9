// Loads the settings once: the display size from the platform, the rest from the content.
#include "app/settings.h"

#include "content/constants.h"
#include "platform/platform_utils.h"

const ChoiceSettings& loaded_settings() {
  static const ChoiceSettings settings = [] {
    std::optional<ScreenSize> display;
    if (const std::optional<DisplaySize> size = query_display_size()) {
      display = ScreenSize{size->width, size->height};
    }
    return make_settings(get_optimal_screen_size(display, IS_WEB_PLATFORM));
  }();
  return settings;
}

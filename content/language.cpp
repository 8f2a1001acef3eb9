// Text lookup for the LanguageManager: a linear search of the small fixed tables, with
// the key itself standing in for a missing text.
#include "content/language.h"

std::string LanguageManager::get_text(std::string_view key) const {
  for (const TextEntry& entry : TRANSLATIONS) {
    if (entry.key == key) return std::string(entry.text);
  }
  for (const TextEntry& entry : RECORD_TEXTS) {
    if (entry.key == key) return std::string(entry.text);
  }
  return std::string(key);
}

std::string LanguageManager::get_current_language() const { return current_language; }

std::string LanguageManager::get_title() const { return std::string(GAME_TITLE); }

std::string LanguageManager::get_subtitle() const { return std::string(GAME_SUBTITLE); }

std::string LanguageManager::get_license_text() const { return std::string(LICENSE_TEXT); }

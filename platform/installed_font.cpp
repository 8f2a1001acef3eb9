// The family-name rules every system's font lookup shares.
#include "platform/installed_font.h"

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Compared with names already normalized, so it must stay lower-case and without blanks.
constexpr std::string_view REGULAR = "regular";

}  // namespace

// Bytes outside A to Z pass through unchanged, so UTF-8 names stay intact and no locale plays a
// part.
std::string normalized_family(std::string_view family) {
  std::string out;
  for (const char c : family) {
    if (is_blank(c)) continue;
    out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

std::optional<int> face_in_font_entry(std::string_view entry_name, std::string_view family) {
  const std::string wanted = normalized_family(family);
  // An empty name would otherwise match an empty piece or one reading just "Regular".
  if (wanted.empty()) return std::nullopt;
  std::string_view names = trimmed(entry_name);
  // "(TrueType)", "(OpenType)" and the like say what kind of file it is.
  if (names.ends_with(')')) {
    const std::size_t open = names.rfind('(');
    if (open != std::string_view::npos) names = trimmed(names.substr(0, open));
  }
  int index = 0;
  while (true) {
    const std::size_t separator = names.find('&');
    const std::string name = normalized_family(trimmed(names.substr(0, separator)));
    if (name == wanted) return index;
    // The exact length keeps longer families out: for "arial", "arialregular" (5 + 7 = 12)
    // matches, while "arialnarrowregular" (18) does not.
    if (name.size() == wanted.size() + REGULAR.size() && name.starts_with(wanted) &&
        name.ends_with(REGULAR)) {
      return index;
    }
    // Without a separator the piece just compared was the last, and adding 1 to npos below would
    // wrap to 0 and loop forever.
    if (separator == std::string_view::npos) return std::nullopt;
    names.remove_prefix(separator + 1);
    ++index;
  }
}

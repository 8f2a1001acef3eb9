// Finding an installed font by its family name through the system's own font list:
// fontconfig on Linux, the registry's font tables on Windows (*_posix, *_windows); where the
// system offers no lookup (macOS here, the browser build) nothing is found. Family names
// are compared lower-cased without blanks, so "malgungothic" finds "Malgun Gothic".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// An installed font file and the face inside it.
struct InstalledFont {
  std::filesystem::path file;
  int index = 0;
};

// The installed font whose family equals `family` when both are compared lower-cased
// without blanks, or absent (also where the system offers no lookup).
std::optional<InstalledFont> find_installed_font(std::string_view family);

// A family name as the lookup compares it: ASCII letters lower-cased, spaces and tabs dropped.
std::string normalized_family(std::string_view family);

// The place of `family` among the faces a Windows font table entry names, for example
// 1 for "Cambria Math" in "Cambria & Cambria Math (TrueType)": the names are separated by
// "&", the kind in parentheses at the end is no part of them, and a closing style word
// "Regular" may be left out. Absent when the entry does not name the family.
std::optional<int> face_in_font_entry(std::string_view entry_name, std::string_view family);

// The installed-font lookup on Windows: the registry's font tables, the machine's
// (HKEY_LOCAL_MACHINE) and then the user's own (HKEY_CURRENT_USER, fonts installed for one
// user), each mapping an entry such as "Malgun Gothic (TrueType)" to a file in the system's
// Fonts folder or to a full path. In a collection (.ttc) the faces' own family names pick
// the face.
#include "platform/installed_font.h"

#include "platform/windows_api.h"
// After windows.h, which they rest on.
#include <knownfolders.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "platform/sdl_handles.h"
#include "platform/utf8_path.h"

namespace {

constexpr const wchar_t* FONT_TABLE_KEY = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
// The longest value name the registry allows, with its closing null.
constexpr DWORD MAX_VALUE_NAME = 16384;
// More faces than any collection holds (the CJK collections hold ten).
constexpr int MAX_COLLECTION_FACES = 64;

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using KeyPtr = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// The system's Fonts folder, where the entries' bare file names lie; empty if unknown.
std::filesystem::path fonts_folder() {
  PWSTR raw = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &raw))) folder = raw;
  CoTaskMemFree(raw);
  return folder;
}

// The text of a string value, or absent. RRF_RT_REG_SZ takes REG_EXPAND_SZ values too,
// with their environment variables expanded.
std::optional<std::wstring> string_value(HKEY key, const wchar_t* name) {
  const DWORD kinds = RRF_RT_REG_SZ;
  DWORD bytes = 0;
  if (RegGetValueW(key, nullptr, name, kinds, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegGetValueW(key, nullptr, name, kinds, nullptr, buffer.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(buffer.data());
}

bool is_collection(const std::filesystem::path& file) {
  const std::string extension = normalized_family(path_to_utf8(file.extension()));
  return extension == ".ttc" || extension == ".otc";
}

// The face of a collection whose own family name is `family`, else `listed`, its place in
// the table's entry. Windows lists a collection's faces in order in one entry, but tables
// written otherwise (wine gives each face an entry of its own) say nothing of the order.
int face_in_collection(const std::filesystem::path& file, std::string_view family, int listed) {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) return listed;
  const std::string wanted = normalized_family(family);
  const std::string name = path_to_utf8(file);
  for (int index = 0; index < MAX_COLLECTION_FACES; ++index) {
    const TtfFontPtr face(TTF_OpenFontIndex(name.c_str(), 12, index));
    if (!face) break;
    const char* face_family = TTF_FontFaceFamilyName(face.get());
    if (face_family != nullptr && normalized_family(face_family) == wanted) return index;
  }
  return listed;
}

// The first entry of one font table that names `family` and whose file exists.
std::optional<InstalledFont> find_in_table(HKEY root, std::string_view family,
                                           const std::filesystem::path& folder) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, FONT_TABLE_KEY, 0, KEY_READ, &opened) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const KeyPtr key(opened);
  std::vector<wchar_t> name(MAX_VALUE_NAME);
  for (DWORD entry = 0;; ++entry) {
    DWORD length = MAX_VALUE_NAME;
    DWORD kind = 0;
    const LONG status =
        RegEnumValueW(key.get(), entry, name.data(), &length, nullptr, &kind, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return std::nullopt;
    if (status != ERROR_SUCCESS || (kind != REG_SZ && kind != REG_EXPAND_SZ)) continue;
    const std::string entry_name =
        path_to_utf8(std::filesystem::path(std::wstring(name.data(), length)));
    const std::optional<int> face = face_in_font_entry(entry_name, family);
    if (!face) continue;
    const std::optional<std::wstring> data = string_value(key.get(), name.data());
    if (!data || data->empty()) continue;
    std::filesystem::path file(*data);
    if (file.is_relative()) {
      if (folder.empty()) continue;
      file = folder / file;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) continue;
    return InstalledFont{file, is_collection(file) ? face_in_collection(file, family, *face) : 0};
  }
}

}  // namespace

std::optional<InstalledFont> find_installed_font(std::string_view family) {
  if (normalized_family(family).empty()) return std::nullopt;
  const std::filesystem::path folder = fonts_folder();
  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    if (auto found = find_in_table(root, family, folder)) return found;
  }
  return std::nullopt;
}

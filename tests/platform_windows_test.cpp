// What the Windows build does its own way, on Windows itself (under wine): the display-
// scaling declaration, the installed-font lookup through the registry's font tables, and the
// session log's append and the report's replace when another program holds the file.
#include <gtest/gtest.h>

#include "platform/windows_api.h"
// After windows.h, which they rest on.
#include <knownfolders.h>
#include <shlobj.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/durable_append.h"
#include "platform/platform_utils.h"
#include "platform/utf8_path.h"
#include "tests/test_support.h"

using test_support::read_bytes;

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* FONT_TABLE_KEY = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// Entries this test adds to the user's font table, removed again when it ends.
class UserFontEntries {
 public:
  UserFontEntries() {
    RegCreateKeyExW(HKEY_CURRENT_USER, FONT_TABLE_KEY, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                    &key_, nullptr);
  }
  ~UserFontEntries() {
    for (const std::wstring& name : names_) RegDeleteValueW(key_, name.c_str());
    if (key_ != nullptr) RegCloseKey(key_);
  }
  UserFontEntries(const UserFontEntries&) = delete;
  UserFontEntries& operator=(const UserFontEntries&) = delete;

  void add(const std::string& entry, const fs::path& file) {
    ASSERT_NE(key_, nullptr) << "cannot open the user's font table";
    const std::wstring name = path_from_utf8(entry).wstring();
    const std::wstring data = file.wstring();
    ASSERT_EQ(
        RegSetValueExW(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
        ERROR_SUCCESS);
    names_.push_back(name);
  }

 private:
  HKEY key_ = nullptr;
  std::vector<std::wstring> names_;
};

fs::path fonts_folder() {
  PWSTR raw = nullptr;
  fs::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &raw))) folder = raw;
  CoTaskMemFree(raw);
  return folder;
}

}  // namespace

TEST(PlatformWindows, SetupDeclaresTheProcessAwareOfDisplayScaling) {
  setup_sdl_environment();
  EXPECT_TRUE(IsProcessDPIAware());
}

TEST(PlatformWindowsFonts, FontTableEntriesAreFoundByFamilyWithTheirFace) {
  const test_support::ScratchDir dir;
  const fs::path face = dir.path() / "test face.ttf";
  fs::copy_file(test_support::test_face_path(), face);
  const fs::path pair = dir.path() / "pair.ttc";
  std::ofstream(pair, std::ios::binary) << "two faces";
  const fs::path folder = fonts_folder();
  ASSERT_FALSE(folder.empty());
  const fs::path in_folder = folder / "nubello-test-in-folder.ttf";
  fs::copy_file(test_support::test_face_path(), in_folder, fs::copy_options::overwrite_existing);

  UserFontEntries entries;
  entries.add("Nubello Test Sans (TrueType)", face);
  entries.add("Nubello Pair & Nubello Pair Two (TrueType)", pair);
  entries.add("Nubello Gone (TrueType)", dir.path() / "gone.ttf");
  entries.add("Nubello In Folder Regular (OpenType)", "nubello-test-in-folder.ttf");

  struct Case {
    const char* family;
    std::optional<fs::path> file;
    int index;
  };
  const Case cases[] = {
      {"nubellotestsans", face, 0},
      {"Nubello Test  Sans", face, 0},
      {"NUBELLOTESTSANS", face, 0},
      // A collection's entry names its faces in order.
      {"nubellopair", pair, 0},
      {"nubellopairtwo", pair, 1},
      // A bare file name lies in the system's Fonts folder; "Regular" may be left out.
      {"nubelloinfolder", in_folder, 0},
      // An entry whose file is gone, a family no entry names, and no family at all.
      {"nubellogone", std::nullopt, 0},
      {"nubellotest", std::nullopt, 0},
      {"", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    const std::optional<InstalledFont> found = find_installed_font(c.family);
    ASSERT_EQ(found.has_value(), c.file.has_value());
    if (!found) continue;
    EXPECT_TRUE(fs::equivalent(found->file, *c.file)) << path_to_utf8(found->file);
    EXPECT_EQ(found->index, c.index);
  }
  fs::remove(in_folder);
}

TEST(PlatformWindowsFonts, CollectionFaceIsTheOneOfTheFamilyAskedFor) {
  test_support::ensure_sdl();
  // The Linux path of the build, as an absolute Windows path (on wine's Z: drive).
  const fs::path collection = fs::absolute(NUBELLO_FONT_COLLECTION);
  ASSERT_TRUE(fs::exists(collection));
  UserFontEntries entries;
  // One face named in an entry of its own, as wine lists the fonts it finds: the face's own
  // family decides, not its place in the entry.
  entries.add("Noto Sans CJK KR (TrueType)", collection);
  // No face of the file has the family an entry names: its place in the entry stands.
  entries.add("Nubello First & Nubello Second (TrueType)", collection);

  const std::optional<InstalledFont> korean = find_installed_font("notosanscjkkr");
  ASSERT_TRUE(korean.has_value());
  EXPECT_TRUE(fs::equivalent(korean->file, collection));
  EXPECT_EQ(korean->index, 1);
  const TtfFontPtr opened(TTF_OpenFontIndex(path_to_utf8(korean->file).c_str(), 20, korean->index));
  ASSERT_NE(opened, nullptr) << TTF_GetError();
  EXPECT_STREQ(TTF_FontFaceFamilyName(opened.get()), "Noto Sans CJK KR");

  const std::optional<InstalledFont> second = find_installed_font("nubellosecond");
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->index, 1);
}

TEST(PlatformWindowsFonts, ChainOpensTheInstalledFamily) {
  test_support::ensure_sdl();
  const test_support::ScratchDir dir;
  const fs::path face = dir.path() / "설치된 글꼴.ttf";
  fs::copy_file(test_support::test_face_path(), face);
  UserFontEntries entries;
  entries.add("Nubello Chain Face (TrueType)", face);
  const test_support::ScratchDir empty_resources;

  const LoadedFont loaded = load_ui_font_with_source(
      FontChain{empty_resources.path(), "nubellochainface", find_installed_font}, 24);

  ASSERT_NE(loaded.font, nullptr);
  EXPECT_EQ(loaded.source, FontSource::installed);
  EXPECT_TRUE(TTF_GlyphIsProvided32(loaded.font->raw(), 0xB204u)) << "누 in the face";
}

TEST(PlatformWindowsLog, AppendWaitsOutAProgramThatLocksTheFileAndSharesWithReaders) {
  const test_support::ScratchDir dir;
  const fs::path file = dir.path() / "log.csv";
  ASSERT_EQ(append_durably(file, "H\r\n", "one\r\n"), std::nullopt);

  // A program that holds the file and lets nobody write (as a spreadsheet does).
  HANDLE locked = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  EXPECT_EQ(append_durably(file, "H\r\n", "two\r\n"),
            "cannot write " + path_to_utf8(file) + ": " + std::strerror(EACCES));
  CloseHandle(locked);
  EXPECT_EQ(read_bytes(file), "H\r\none\r\n");

  // A reader that lets others write (as a text viewer does) is no obstacle.
  HANDLE reader = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(append_durably(file, "H\r\n", "two\r\n"), std::nullopt);
  CloseHandle(reader);
  EXPECT_EQ(read_bytes(file), "H\r\none\r\ntwo\r\n");
}

TEST(PlatformWindowsLog, ReplaceWaitsOutAProgramHoldingTheFileForAMoment) {
  const test_support::ScratchDir dir;
  const fs::path file = dir.path() / "report.html";
  ASSERT_EQ(replace_file_durably(file, "old"), std::nullopt);

  // A program that holds the file without letting it be renamed over (as a virus scanner
  // does), letting go after a moment.
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const HANDLE letting_go = CreateThread(
      nullptr, 0,
      [](LPVOID handle) -> DWORD {
        Sleep(300);
        CloseHandle(static_cast<HANDLE>(handle));
        return 0;
      },
      held, 0, nullptr);
  ASSERT_NE(letting_go, nullptr);
  EXPECT_EQ(replace_file_durably(file, "new"), std::nullopt);
  WaitForSingleObject(letting_go, INFINITE);
  CloseHandle(letting_go);
  EXPECT_EQ(read_bytes(file), "new");

  // One that never lets go makes the replace fail after its attempts, the old file whole and
  // no temporary file left.
  held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(replace_file_durably(file, "newer"),
            "cannot write " + path_to_utf8(file) + ": " + std::strerror(EACCES));
  CloseHandle(held);
  EXPECT_EQ(read_bytes(file), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The font file candidates, the font chain (file, installed family, built-in face) with
// small resource directories built on disk, the real fontconfig lookup and the built-in
// Korean face.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_utils.h"
#include "platform/utf8_path.h"
#include "tests/test_support.h"
#include "tests/test_system.h"

namespace {

namespace fs = std::filesystem;

// True when `text` rendered in `font` leaves some ink on a white background.
bool renders_ink(const Font& font, const char* text) {
  const SurfacePtr rendered = font.render(text, Color{0, 0, 0});
  // A failed render counts as no ink, so the caller's expectation fails instead of the next line
  // reading through a null pointer.
  if (!rendered) return false;
  SurfacePtr canvas(test_support::make_surface(rendered->w, rendered->h, Color{255, 255, 255}));
  // The check looks at the blended canvas, not at the rendered surface, so transparent pixels
  // around the glyphs, which leave white as it was, are not taken for ink.
  SDL_BlitSurface(rendered.get(), nullptr, canvas.get(), nullptr);
  return test_support::any_pixel_differs(canvas.get(), Rect{0, 0, canvas->w, canvas->h},
                                         Color{255, 255, 255});
}

// SDL_ttf may give null for a face without a family name, and a std::string must not be built from
// null, so that case becomes an empty string.
std::string family_of(const Font& font) {
  const char* family = TTF_FontFaceFamilyName(font.raw());
  return family ? family : "";
}

// Googletest builds a new fixture object for each test, so each starts with its own scratch
// directory and an empty asked_. The helpers take paths relative to that directory.
class PlatformFonts : public ::testing::Test {
 protected:
  void SetUp() override { test_support::ensure_sdl(); }

  void write_file(const fs::path& relative, const std::string& bytes) {
    test_support::write_bytes(dir_.path() / relative, bytes);
  }
  void copy_test_face(const fs::path& relative) {
    const fs::path file = dir_.path() / relative;
    fs::create_directories(file.parent_path());
    // Without options copy_file throws when the target exists, so a test can copy to a given
    // relative path once. It does not make folders either, hence the step before.
    fs::copy_file(test_support::test_face_path(), file);
  }

  // A chain over the scratch directory whose installed lookup answers `installed` and
  // records the families it was asked for.
  FontChain chain_answering(std::optional<InstalledFont> installed) {
    // The lambda holds a pointer to the fixture, so the chain must not outlive the test. The
    // answer is captured by value and stays the same however often it is asked for.
    return FontChain{dir_.path(), "notosanscjkkr",
                     [this, installed](std::string_view family) {
                       // The view is copied into a string because the text behind it need not last
                       // beyond the call.
                       asked_.emplace_back(family);
                       return installed;
                     }};
  }
  InstalledFont installed_test_face() const { return {test_support::test_face_path(), 0}; }

  test_support::ScratchDir dir_;
  std::vector<std::string> asked_;
};

const std::string GARBAGE = "this is not a font file, just some bytes\x01\x02\x03\xff";

}  // namespace

// Candidates are judged by existence alone: the files here hold a single "x" and no font data, yet
// one is chosen. Whether a file can be opened is a later step of the chain.
TEST(PlatformFontFiles, FirstExistingCandidateWins) {
  struct Case {
    const char* name;
    std::vector<const char*> files;
    std::optional<const char*> expected;
  };
  const Case cases[] = {
      {"no files", {}, std::nullopt},
      {"only the variable face", {"NotoSansKR-VF.ttf"}, "NotoSansKR-VF.ttf"},
      {"malgun beside the program before the variable face",
       {"NotoSansKR-VF.ttf", "malgun.ttf"}, "malgun.ttf"},
      {"assets/fonts first of all",
       {"malgun.ttf", "NotoSansKR-VF.ttf", "assets/fonts/malgun.ttf"}, "assets/fonts/malgun.ttf"},
      {"the variable face is looked for only beside the program",
       {"assets/fonts/NotoSansKR-VF.ttf"}, std::nullopt},
      {"other folders do not count", {"assets/malgun.ttf", "fonts/malgun.ttf"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory per case keeps files of earlier cases from being found again.
    const test_support::ScratchDir dir;
    for (const char* file : c.files) {
      fs::create_directories((dir.path() / file).parent_path());
      // The temporary stream closes at the end of this statement, so the file is on disk before
      // the lookup runs.
      std::ofstream(dir.path() / file) << "x";
    }
    const std::optional<fs::path> found = find_font_file(dir.path());
    // This must stop the test on a mismatch, since the expected value is dereferenced below
    // whenever a file was found.
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (found) {
      EXPECT_EQ(*found, dir.path() / *c.expected);
    }
  }
}

TEST(PlatformFontNames, FamiliesCompareLowerCasedWithoutBlanks) {
  struct Case {
    const char* family;
    const char* normalized;
  };
  const Case cases[] = {
      {"Malgun Gothic", "malgungothic"},
      {"malgungothic", "malgungothic"},
      {" Noto\tSans CJK KR ", "notosanscjkkr"},
      // Only ASCII letters change case; other text stays as it is.
      {"맑은 고딕", "맑은고딕"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalized_family(c.family), c.normalized) << c.family;
  }
}

// An entry is cut at each "&" and the position of the matching part is the face index: "MS Gothic
// & MS UI Gothic & MS PGothic" gives 2 for mspgothic. The bracketed suffix and "Regular" are
// ignored, while "Bold" or "Semilight" makes another face. The match is on the whole name, so
// "Gothic" does not answer for malgungothic.
TEST(PlatformFontNames, FontTableEntryNamesTheirFacesInOrder) {
  struct Case {
    const char* entry;
    const char* family;
    // No value means the family is not named at all, which must stay distinct from 0, the first
    // face.
    std::optional<int> face;
  };
  const Case cases[] = {
      {"Malgun Gothic (TrueType)", "malgungothic", 0},
      {"Malgun Gothic", "malgungothic", 0},
      {"Malgun Gothic Regular (OpenType)", "malgungothic", 0},
      {"Malgun Gothic Bold (TrueType)", "malgungothic", std::nullopt},
      {"Malgun Gothic Semilight (TrueType)", "malgungothic", std::nullopt},
      {"Cambria & Cambria Math (TrueType)", "cambriamath", 1},
      {"Cambria & Cambria Math (TrueType)", "Cambria", 0},
      {"MS Gothic & MS UI Gothic & MS PGothic (TrueType)", "mspgothic", 2},
      {"Gothic (TrueType)", "malgungothic", std::nullopt},
      {"Malgun Gothic (TrueType)", "", std::nullopt},
      {"", "malgungothic", std::nullopt},
      {"(TrueType)", "truetype", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(face_in_font_entry(c.entry, c.family), c.face) << c.entry << " / " << c.family;
  }
}

// Both copies made here are readable fonts, yet neither may be used: once the first existing
// candidate fails to open, the chain does not try the other files but asks for the installed
// family.
TEST_F(PlatformFonts, UnreadablePreferredFileGoesStraightToTheInstalledFamily) {
  copy_test_face("malgun.ttf");
  copy_test_face("NotoSansKR-VF.ttf");
  for (const std::string& bytes : {GARBAGE, std::string()}) {
    SCOPED_TRACE(bytes.empty() ? "zero-byte file" : "garbage bytes");
    // Both passes share the fixture, so without this the second would find two recorded families
    // instead of one.
    asked_.clear();
    write_file(FONT_RELATIVE_PATH, bytes);

    const LoadedFont loaded = load_ui_font_with_source(chain_answering(installed_test_face()), 24);

    ASSERT_NE(loaded.font, nullptr);
    EXPECT_EQ(loaded.source, FontSource::installed);
    EXPECT_EQ(asked_, std::vector<std::string>{"notosanscjkkr"});
    EXPECT_EQ(loaded.font->pixel_size(), 24);
  }
}

TEST_F(PlatformFonts, NoFontFileUsesTheInstalledFamily) {
  const LoadedFont loaded = load_ui_font_with_source(chain_answering(installed_test_face()), 30);
  ASSERT_NE(loaded.font, nullptr);
  EXPECT_EQ(loaded.source, FontSource::installed);
  EXPECT_EQ(asked_, std::vector<std::string>{"notosanscjkkr"});
  EXPECT_TRUE(renders_ink(*loaded.font, "누벨로"));
}

TEST_F(PlatformFonts, ReadableFileIsUsedWithoutAskingForTheFamily) {
  for (const fs::path& file : {FONT_RELATIVE_PATH, fs::path("NotoSansKR-VF.ttf")}) {
    SCOPED_TRACE(file.string());
    // A local directory is used instead of dir_, so the second pass sees the variable face alone
    // and not the file copied in the first.
    const test_support::ScratchDir dir;
    fs::create_directories((dir.path() / file).parent_path());
    fs::copy_file(test_support::test_face_path(), dir.path() / file);
    // The counter catches a lookup made too early. The source alone would not show it, because the
    // chain could ask and still end up with the file.
    int lookups = 0;
    const FontChain chain{dir.path(), "notosanscjkkr", [&lookups](std::string_view) {
                            ++lookups;
                            return std::optional<InstalledFont>();
                          }};

    const LoadedFont loaded = load_ui_font_with_source(chain, 20);

    ASSERT_NE(loaded.font, nullptr);
    EXPECT_EQ(loaded.source, FontSource::file);
    EXPECT_EQ(lookups, 0);
  }
}

TEST_F(PlatformFonts, WithoutAnUsableInstalledFontTheBuiltInFaceServes) {
  // This file exists but holds no font, which separates the failure to open an installed file from
  // the case of a missing one.
  write_file("bad/face.ttc", GARBAGE);
  struct Case {
    const char* name;
    FontChain chain;
  };
  // Each chain breaks at a different point: no answer, a null lookup that must not be called, a
  // file with bad content, a missing file, and a good file asked for face 7, which it does not
  // have. All must end at the built-in face.
  const Case cases[] = {
      {"nothing installed", chain_answering(std::nullopt)},
      {"no lookup on this system", FontChain{dir_.path(), "notosanscjkkr", nullptr}},
      {"installed file cannot be opened",
       chain_answering(InstalledFont{dir_.path() / "bad/face.ttc", 0})},
      {"installed file does not exist",
       chain_answering(InstalledFont{dir_.path() / "gone.ttc", 0})},
      {"installed face index out of the file", chain_answering(InstalledFont{
                                                   test_support::test_face_path(), 7})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadedFont loaded = load_ui_font_with_source(c.chain, 22);
    ASSERT_NE(loaded.font, nullptr);
    EXPECT_EQ(loaded.source, FontSource::builtin);
    EXPECT_EQ(loaded.font->pixel_size(), 22);
    EXPECT_TRUE(renders_ink(*loaded.font, "누벨로"));
  }
}

TEST_F(PlatformFonts, BuiltInFaceIsKoreanAndRendersHangul) {
  const std::unique_ptr<Font> font = open_builtin_face(32);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(family_of(*font), "Noto Sans CJK KR");
  // The compatibility jamo are always part of the built-in face, and so is the game's title.
  for (const Uint32 character : {0x3134u, 0x3142u, 0x3139u, 0xB204u, 0xBCA8u, 0xB85Cu}) {
    // Ink alone would not prove the glyph is there, since a font can draw a placeholder box for a
    // missing character. The codes are ㄴ, ㅂ, ㄹ, then 누, 벨, 로, the characters rendered below.
    EXPECT_TRUE(TTF_GlyphIsProvided32(font->raw(), character)) << std::hex << character;
  }
  EXPECT_TRUE(renders_ink(*font, "누벨로"));
  EXPECT_TRUE(renders_ink(*font, "ㄴㅂㄹ"));
  // A bigger size gives bigger text.
  const std::unique_ptr<Font> small = open_builtin_face(16);
  ASSERT_NE(small, nullptr);
  EXPECT_GT(font->size("ㄴㅂㄹ").width, small->size("ㄴㅂㄹ").width);
}

TEST_F(PlatformFonts, FontconfigFindsTheFamilyAskedForAndNoOther) {
  if (!test_system::THIS_BUILD.linux_) GTEST_SKIP() << "fontconfig is the lookup on Linux only";
  struct Case {
    const char* family;
    std::optional<const char*> face_family;
  };
  const Case cases[] = {
      {"notosanscjkkr", "Noto Sans CJK KR"},
      // Case and blanks do not matter.
      {"Noto Sans CJK KR", "Noto Sans CJK KR"},
      // The best match of an unknown family is some other font: that is no match.
      {"nosuchfamilyxyz", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    const std::optional<InstalledFont> found = find_installed_font(c.family);
    ASSERT_EQ(found.has_value(), c.face_family.has_value());
    if (!found) continue;
    EXPECT_TRUE(fs::exists(found->file));
    // The file is opened at the index found, so the family name checked below proves file and
    // index together: in a font collection a wrong index would open another face.
    TtfFontPtr opened(TTF_OpenFontIndex(path_to_utf8(found->file).c_str(), 20, found->index));
    ASSERT_NE(opened, nullptr) << TTF_GetError();
    EXPECT_STREQ(TTF_FontFaceFamilyName(opened.get()), *c.face_family);
  }
}

TEST_F(PlatformFonts, ChainReachesTheSystemsKoreanFaceThroughFontconfig) {
  if (!test_system::THIS_BUILD.linux_) GTEST_SKIP() << "fontconfig is the lookup on Linux only";
  // The chain as the program builds it, but over an empty resource directory.
  FontChain chain = default_font_chain();
  // The defaults are checked before the directory is replaced, as the next assignment overwrites
  // one of them.
  EXPECT_EQ(chain.family, get_font_name());
  EXPECT_EQ(chain.resource_dir, get_resource_dir());
  // The empty scratch directory offers no font file, which forces the chain on to the installed
  // family.
  chain.resource_dir = dir_.path();

  const LoadedFont loaded = load_ui_font_with_source(chain, 26);

  ASSERT_NE(loaded.font, nullptr);
  EXPECT_EQ(loaded.source, FontSource::installed);
  EXPECT_EQ(family_of(*loaded.font), "Noto Sans CJK KR");
  EXPECT_TRUE(renders_ink(*loaded.font, "누벨로"));
}

TEST_F(PlatformFonts, ProgramFontOpensAtTheRequestedSize) {
  // The source is not checked, because it depends on the files beside the program and the fonts of
  // the system. Size and ink must hold for any of them.
  const std::unique_ptr<Font> font = load_ui_font(28);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->pixel_size(), 28);
  EXPECT_TRUE(renders_ink(*font, "누벨로"));
}

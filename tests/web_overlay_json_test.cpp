// The JSON text handed to the page: escapes of every class of character, the replacement of
// invalid UTF-8, member order and separators, numbers, and agreement with Python's json
// module as an independent reader and writer, on real payloads and on seeded random strings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>

#include "tests/fuzz/strict_json.h"
#include "tests/test_system.h"
#include "tests/web_overlay_fixtures.h"
#include "web/web_dom_overlay.h"

using namespace web_dom_overlay;
using namespace web_overlay_fixtures;

namespace {

std::string utf8(char32_t code) {
  std::string out;
  strict_json::append_utf8(out, code);
  return out;
}

std::string hex_of(std::string_view bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (unsigned char byte : bytes) {
    out += DIGITS[byte >> 4];
    out += DIGITS[byte & 0xF];
  }
  return out;
}

// True when every byte is printable ASCII: one line, nothing outside space..tilde.
bool printable_ascii(std::string_view text) {
  for (unsigned char byte : text) {
    if (byte < 0x20 || byte > 0x7E) return false;
  }
  return true;
}

// Python's json module as the reference. Each input line is "mode<TAB>hex<TAB>json":
//   v  hex is valid UTF-8; the literal must be exactly json.dumps of it and read back to it;
//   b  hex is any bytes; the same against their decoding with U+FFFD replacement;
//   p  a whole payload; json.dumps(json.loads(line)) must give the line back unchanged.
// The script prints "<checked> <mismatched> <first mismatch or ->".
constexpr const char* REFERENCE_SCRIPT = R"(import json, sys
checked = mismatched = 0
first = '-'
with open(sys.argv[1], encoding='ascii', newline='\n') as lines:
    for line in lines:
        mode, hexpart, literal = line.rstrip('\n').split('\t')
        checked += 1
        if mode == 'p':
            ok = json.dumps(json.loads(literal)) == literal
        else:
            want = bytes.fromhex(hexpart).decode('utf-8', 'strict' if mode == 'v' else 'replace')
            ok = json.loads(literal) == want and json.dumps(want) == literal
        if not ok:
            mismatched += 1
            if first == '-':
                first = literal[:200]
print(checked, mismatched, first)
)";

struct ReferenceLine {
  char mode;
  std::string original;  // the bytes given to json_string (empty for a payload)
  std::string json;
};

// Runs the reference script over the lines; gives its one line of output.
std::string run_reference(const std::vector<ReferenceLine>& lines) {
  test_support::ScratchDir dir;
  const auto script = dir.path() / "reference.py";
  const auto data = dir.path() / "lines.txt";
  std::ofstream(script) << REFERENCE_SCRIPT;
  {
    std::ofstream out(data, std::ios::binary);
    for (const ReferenceLine& line : lines) {
      out << line.mode << '\t' << hex_of(line.original) << '\t' << line.json << '\n';
    }
  }
  const std::string command = test_system::python_command() + " " +
                              test_system::quoted_tool_path(script) + " " +
                              test_system::quoted_tool_path(data) + " 2>&1";
  const std::optional<test_system::CommandResult> result = test_system::run_command(command);
  if (!result) return "cannot start " + test_system::python_command();
  std::string output = result->output;
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

std::string all_agree(std::size_t count) { return std::to_string(count) + " 0 -"; }

// A payload with every field filled and texts that need escaping.
StatePayload busy_payload() {
  StatePayload payload;
  payload.menuVisible = true;
  payload.modalVisible = true;
  payload.blockPointer = true;
  payload.leftLines = {"단계 1", "tab\there"};
  payload.rightLines = {"\"quoted\" \\ /"};
  payload.centerLine = "😀 웃음";
  payload.contentBlocks = {
      {-5, 0, 70000, 1, "줄\n바꿈", {{"fontSize", 49LL}, {"lineHeight", 1.15}, {"color", std::string("#30323e")}}},
      {1, 2, 3, 4, "", {{"rgb", std::vector<int>{48, 50, 62}}, {"none", std::vector<int>{}}}}};
  payload.toastText = "\x01\x7f";
  payload.modalKicker = "GUIDE";
  payload.modalTitle = "게임 안내";
  payload.modalBody = "bad \xff byte";
  payload.modalLines = {"a", "", "b"};
  payload.primaryAction = "menu";
  payload.primaryLabel = "메인으로";
  payload.secondaryAction = "next";
  payload.secondaryLabel = "다음 단계";
  return payload;
}

}  // namespace

class WebOverlayJson : public WebOverlayOnPage {};

TEST_F(WebOverlayJson, EscapesEachClassOfCharacter) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"", R"("")"},
      {" AZaz09~!#$%&'()*+,-.:;<=>?@[]^_`{|}", R"(" AZaz09~!#$%&'()*+,-.:;<=>?@[]^_`{|}")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"a/b", R"("a/b")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x01", R"("\u0001")"},
      {"\x0b", R"("\u000b")"},
      {"\x1f", R"("\u001f")"},
      {"\x7f", R"("\u007f")"},
      {utf8(0x80), R"("\u0080")"},
      {utf8(0xE9), R"("\u00e9")"},
      {utf8(0x7FF), R"("\u07ff")"},
      {utf8(0x800), R"("\u0800")"},
      {"단", R"("\ub2e8")"},
      {"단계 1", R"("\ub2e8\uacc4 1")"},
      {utf8(0x2028), R"("\u2028")"},
      {utf8(0xFEFF), R"("\ufeff")"},
      {utf8(0xFFFF), R"("\uffff")"},
      {utf8(0x10000), R"("\ud800\udc00")"},
      {"😀", R"("\ud83d\ude00")"},
      {utf8(0x10FFFF), R"("\udbff\udfff")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex_of(c.text));
    EXPECT_EQ(json_string(c.text), c.json);
  }
}

// Each maximal ill-formed subsequence becomes one U+FFFD; nothing invalid passes through.
TEST_F(WebOverlayJson, InvalidUtf8BecomesReplacementCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string json;
  };
  const Case cases[] = {
      {"stray continuation", "a\x80z", R"("a\ufffdz")"},
      {"two stray continuations", "\xbf\x80", R"("\ufffd\ufffd")"},
      {"never-valid byte", "\xff", R"("\ufffd")"},
      {"lead beyond F4", "\xf5\x80\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"overlong two-byte NUL", "\xc0\x80", R"("\ufffd\ufffd")"},
      {"overlong two-byte slash", "\xc1\xaf", R"("\ufffd\ufffd")"},
      {"overlong three-byte", "\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd")"},
      {"overlong four-byte", "\xf0\x80\x80\xaf", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"encoded high surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"encoded low surrogate", "\xed\xbf\xbf", R"("\ufffd\ufffd\ufffd")"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"truncated at the end", "ok\xe2\x82", R"("ok\ufffd")"},
      {"truncated before ASCII", "\xe2\x82" "A", R"("\ufffdA")"},
      {"truncated four-byte before ASCII", "\xf0\x9f\x98x", R"("\ufffdx")"},
      {"lone lead at the end", "\xeb", R"("\ufffd")"},
      {"valid after invalid", "\xff단", R"("\ufffd\ub2e8")"},
      {"quote after truncated lead", "\xc3\"", R"("\ufffd\"")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json_string(c.bytes), c.json);
  }
}

TEST_F(WebOverlayJson, PayloadMembersStandInOrderWithOneSpaceAfterSeparators) {
  StatePayload payload;
  payload.menuVisible = true;
  payload.modalVisible = true;
  payload.leftLines = {"a", "b"};
  payload.centerLine = "c";
  payload.contentBlocks = {{1, -2, 3, 4, "t",
                            {{"n", 7LL}, {"f", 0.5}, {"s", std::string("#000000")},
                             {"v", std::vector<int>{1, 2, 3}}, {"e", std::vector<int>{}}}}};
  payload.modalKicker = "K";
  payload.modalLines = {"x"};
  payload.secondaryLabel = "L";
  EXPECT_EQ(encode_payload(payload),
            R"({"menuVisible": true, "hudVisible": false, "modalVisible": true, "blockPointer": false, )"
            R"("leftLines": ["a", "b"], "rightLines": [], "centerLine": "c", )"
            R"("contentBlocks": [{"x": 1, "y": -2, "w": 3, "h": 4, "text": "t", "n": 7, "f": 0.5, )"
            R"("s": "#000000", "v": [1, 2, 3], "e": []}], "toastText": "", "modalKicker": "K", )"
            R"("modalTitle": "", "modalBody": "", "modalLines": ["x"], "primaryAction": "", )"
            R"("primaryLabel": "", "secondaryAction": "", "secondaryLabel": "L"})");
}

TEST_F(WebOverlayJson, FractionsTakeTheShortestFormThatReadsBack) {
  struct Case {
    double value;
    std::string text;
  };
  const Case cases[] = {
      {1.25, "1.25"},
      {1.15, "1.15"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-0.5, "-0.5"},
      {1e-7, "1e-07"},
      {2.0, "2"},
      // JSON has no NaN or infinity: such a value goes out as null, which every reader takes.
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StatePayload payload;
    payload.contentBlocks = {{0, 0, 1, 1, "t", {{"v", c.value}}}};
    const std::string text = encode_payload(payload);
    EXPECT_NE(text.find(R"("text": "t", "v": )" + c.text + "}]"), std::string::npos) << text;
  }
}

// Every payload a whole game hands over, and payloads full of awkward texts, are one line of
// printable ASCII that Python's json module reads and writes back to exactly the same text.
TEST_F(WebOverlayJson, PythonReadsEveryPayloadBackToTheSameText) {
  install();
  reach_state(*game, *overlay, GAME_STATES.LICENSE);
  page.pending.push_back(text_value("menu"));
  web_frame(*game, *overlay);
  page.pending.push_back(text_value("start"));
  web_frame(*game, *overlay);
  for (int step = 0; step < 12 && game->state != GAME_STATES.GAME_COMPLETE; ++step) {
    engine_fixtures::push_key(SDLK_SPACE);  // answer, or go on to the next level
    web_frame(*game, *overlay);
    if (game->state == GAME_STATES.FEEDBACK) web_frames_until_state_changes(*game, *overlay);
  }
  ASSERT_EQ(game->state, GAME_STATES.GAME_COMPLETE);
  ASSERT_GE(page.received.size(), 6u);

  std::vector<ReferenceLine> lines;
  for (const std::string& text : page.received) lines.push_back({'p', "", text});
  lines.push_back({'p', "", encode_payload(StatePayload{})});
  lines.push_back({'p', "", encode_payload(busy_payload())});
  for (const ReferenceLine& line : lines) {
    EXPECT_TRUE(printable_ascii(line.json)) << line.json;
  }
  EXPECT_EQ(run_reference(lines), all_agree(lines.size()));
}

// Seeded random texts: valid UTF-8 comes out exactly as Python's encoder writes it and reads
// back to the same text; arbitrary bytes always give printable ASCII that reads back to their
// decoding with U+FFFD replacement.
TEST_F(WebOverlayJson, RandomTextsAgreeWithAReferenceEncoder) {
  std::mt19937 random(20240611);
  const auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const char32_t SPECIAL[] = {'"', '\\', '/', '\b', '\f', '\n', '\r', '\t', 0x00, 0x7F,
                              0x2028, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF};
  const unsigned char AWKWARD_BYTES[] = {0x00, 0x22, 0x5C, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                         0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0,
                                         0xF4, 0xF5, 0xFF};
  std::vector<ReferenceLine> lines;
  for (int sample = 0; sample < 1500; ++sample) {
    std::string text;
    const int length = pick(0, 24);
    for (int index = 0; index < length; ++index) {
      const int kind = pick(0, 9);
      char32_t code;
      if (kind <= 2) {
        code = static_cast<char32_t>(pick(0, 0x7F));
      } else if (kind == 3) {
        code = static_cast<char32_t>(pick(0x80, 0x7FF));
      } else if (kind <= 6) {
        code = static_cast<char32_t>(pick(0x800, 0xFFFF - 0x800));
        if (code >= 0xD800) code += 0x800;  // around the surrogates
      } else if (kind == 7) {
        code = static_cast<char32_t>(pick(0x10000, 0x10FFFF));
      } else {
        code = SPECIAL[pick(0, static_cast<int>(std::size(SPECIAL)) - 1)];
      }
      text += utf8(code);
    }
    lines.push_back({'v', text, json_string(text)});
  }
  for (int sample = 0; sample < 1500; ++sample) {
    std::string bytes;
    const int length = pick(0, 24);
    for (int index = 0; index < length; ++index) {
      bytes += static_cast<char>(
          pick(0, 1) == 0 ? pick(0, 255)
                          : AWKWARD_BYTES[pick(0, static_cast<int>(std::size(AWKWARD_BYTES)) - 1)]);
    }
    lines.push_back({'b', bytes, json_string(bytes)});
  }
  for (const ReferenceLine& line : lines) {
    ASSERT_TRUE(printable_ascii(line.json)) << hex_of(line.original);
    ASSERT_GE(line.json.size(), 2u);
    ASSERT_EQ(line.json.front(), '"');
    ASSERT_EQ(line.json.back(), '"');
  }
  EXPECT_EQ(run_reference(lines), all_agree(lines.size()));
}

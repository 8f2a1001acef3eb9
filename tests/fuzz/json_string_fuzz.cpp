// libFuzzer target for the JSON text handed to the page: json_string on the raw input, and
// encode_payload on a state record built from the same input, both read back by a strict
// reader (tests/fuzz/strict_json.h). A broken property prints one line and traps.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tests/fuzz/strict_json.h"
#include "web/web_dom_overlay.h"

namespace {

using strict_json::Value;
using web_dom_overlay::StatePayload;

// Where a violation was found: the raw input, shown (cut to 64 bytes) in hex.
std::string_view current_input;

// Callers rely on this not returning: after a failed check they go on to dereference optionals and
// index arrays without testing again. The trap ends the process, which libFuzzer reports as a
// crash along with the input.
[[noreturn]] void violation(const std::string& what) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t index = 0; index < current_input.size() && index < 64; ++index) {
    // The byte must be unsigned before the shift: a negative char would give a negative index into
    // DIGITS.
    const auto byte = static_cast<unsigned char>(current_input[index]);
    hex += DIGITS[byte >> 4];
    hex += DIGITS[byte & 0xF];
  }
  // The size printed is that of the whole input, so a reader can tell when the hex was cut short.
  std::fprintf(stderr, "json_string_fuzz: %s (input of %zu bytes: %s)\n", what.c_str(),
               current_input.size(), hex.c_str());
  __builtin_trap();
}

// One line of pure ASCII: every byte from space to tilde.
bool printable_ascii(std::string_view text) {
  // A line break is 0x0A and fails here, which is what holds the text to one line. Empty text
  // passes, so check_string tests the length separately.
  for (const unsigned char byte : text) {
    if (byte < 0x20 || byte > 0x7E) return false;
  }
  return true;
}

// The literal for any bytes: printable ASCII in quotes, read back by a strict reader to the
// input itself when that is valid UTF-8, else to the input with each maximal ill-formed
// subpart replaced by U+FFFD; written in the shortest escapes; the same again when re-encoded.
void check_string(std::string_view input) {
  // The checks build on one another: the form of the literal first, then the strict reading, and
  // only then comparisons with the text that was read.
  const std::string json = web_dom_overlay::json_string(input);
  if (!printable_ascii(json)) violation("a byte outside space..tilde in " + json);
  // The length comes first, because a lone quote would otherwise count as both the opening and the
  // closing one.
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') {
    violation("not enclosed in double quotes: " + json);
  }
  strict_json::Reader reader(json);
  const std::optional<std::string> decoded = reader.read_string_document();
  if (!decoded) violation("the strict reader rejects " + json + ": " + reader.error);
  // The flag describes the reading just done, so it is looked at only after read_string_document.
  if (!reader.canonical) violation("a longer escape than needed in " + json);
  if (!strict_json::is_valid_utf8(*decoded)) violation("reads back to invalid UTF-8: " + json);
  // This check compares with the input directly, so for valid text the verdict does not rest on
  // replace_invalid_utf8 leaving it unchanged.
  if (strict_json::is_valid_utf8(input) && *decoded != input) {
    violation("valid UTF-8 does not read back to itself: " + json);
  }
  // Bytes E2 82, a character cut short, must read back as one U+FFFD, while FF FF must give two.
  if (*decoded != strict_json::replace_invalid_utf8(input)) {
    violation("not one U+FFFD per maximal ill-formed subpart: " + json);
  }
  // Text read back already holds U+FFFD in place of the bad bytes, so the byte FF and a real
  // U+FFFD have to end up as the same literal.
  if (web_dom_overlay::json_string(*decoded) != json) {
    violation("encoding the text read back gives other JSON than " + json);
  }
}

// Gives 0 to 3 lines of at most 48 bytes each, so a missing list and empty lines both turn up. The
// bytes are arbitrary and need not be valid UTF-8.
std::vector<std::string> consume_lines(FuzzedDataProvider& provider) {
  std::vector<std::string> lines(provider.ConsumeIntegralInRange<std::size_t>(0, 3));
  for (std::string& line : lines) line = provider.ConsumeRandomLengthString(48);
  return lines;
}

// One case for each kind of value that expect_style_value tells apart; a new kind has to be added
// in both places.
StyleValue consume_style_value(FuzzedDataProvider& provider) {
  switch (provider.ConsumeIntegralInRange(0, 3)) {
    case 0:
      // The whole range is drawn, including values beyond 2^53 that a double cannot hold exactly.
      return provider.ConsumeIntegral<long long>();
    // Any bit pattern, so NaN, the infinities, subnormals and -0 all turn up.
    case 1:
      return std::bit_cast<double>(provider.ConsumeIntegral<std::uint64_t>());
    case 2:
      return provider.ConsumeRandomLengthString(24);
    default: {
      // The list may be empty, which must still come out as an array.
      std::vector<int> numbers(provider.ConsumeIntegralInRange<std::size_t>(0, 4));
      for (int& number : numbers) number = provider.ConsumeIntegral<int>();
      return numbers;
    }
  }
}

// When the input runs out, the provider hands back the lowest value of a range, false or an empty
// string. Every input, even an empty one, therefore makes a complete payload.
StatePayload consume_payload(FuzzedDataProvider& provider) {
  StatePayload payload;
  // The order of the draws decides what an input means: moving one of them makes a saved input
  // build a different payload.
  payload.menuVisible = provider.ConsumeBool();
  payload.hudVisible = provider.ConsumeBool();
  payload.modalVisible = provider.ConsumeBool();
  payload.blockPointer = provider.ConsumeBool();
  payload.leftLines = consume_lines(provider);
  payload.rightLines = consume_lines(provider);
  payload.centerLine = provider.ConsumeRandomLengthString(48);
  payload.contentBlocks.resize(provider.ConsumeIntegralInRange<std::size_t>(0, 3));
  for (ContentBlock& block : payload.contentBlocks) {
    // Negative and extreme coordinates are wanted here; only the encoding is tested, not whether a
    // block could be shown.
    block.x = provider.ConsumeIntegral<int>();
    block.y = provider.ConsumeIntegral<int>();
    block.w = provider.ConsumeIntegral<int>();
    block.h = provider.ConsumeIntegral<int>();
    block.text = provider.ConsumeRandomLengthString(48);
    block.style.resize(provider.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (StyleEntry& entry : block.style) {
      // Names are arbitrary too: they may be empty, repeat one another or equal a fixed name such
      // as x. That is why expect_block goes by position and not by name.
      entry.first = provider.ConsumeRandomLengthString(12);
      entry.second = consume_style_value(provider);
    }
  }
  payload.toastText = provider.ConsumeRandomLengthString(48);
  payload.modalKicker = provider.ConsumeRandomLengthString(16);
  payload.modalTitle = provider.ConsumeRandomLengthString(32);
  payload.modalBody = provider.ConsumeRandomLengthString(64);
  payload.modalLines = consume_lines(provider);
  payload.primaryAction = provider.ConsumeRandomLengthString(8);
  payload.primaryLabel = provider.ConsumeRandomLengthString(16);
  payload.secondaryAction = provider.ConsumeRandomLengthString(8);
  payload.secondaryLabel = provider.ConsumeRandomLengthString(16);
  return payload;
}

// Checks a value read back from the payload against what was encoded; `where` names it.
void expect_kind(const Value& value, Value::Kind kind, const std::string& where) {
  // Run before the part of the value that belongs to its kind is read, so a wrong type is reported
  // as such and not as a wrong content.
  if (value.kind != kind) violation(where + " has the wrong kind of value");
}

void expect_boolean(const Value& value, bool wanted, const std::string& where) {
  expect_kind(value, Value::Kind::boolean, where);
  if (value.boolean != wanted) violation(where + " reads back as the other truth value");
}

// The original may hold ill-formed UTF-8, so it is compared in its repaired form, the same rule
// that check_string applies to a single literal.
void expect_text(const Value& value, std::string_view original, const std::string& where) {
  expect_kind(value, Value::Kind::string, where);
  if (value.text != strict_json::replace_invalid_utf8(original)) {
    violation(where + " does not read back to its text");
  }
}

void expect_texts(const Value& value, const std::vector<std::string>& originals,
                  const std::string& where) {
  expect_kind(value, Value::Kind::array, where);
  // Equal lengths are settled first; the loop below indexes both lists by the same number.
  if (value.items.size() != originals.size()) violation(where + " has another number of lines");
  for (std::size_t index = 0; index < originals.size(); ++index) {
    expect_text(value.items[index], originals[index], where + "[" + std::to_string(index) + "]");
  }
}

void expect_integer(const Value& value, long long wanted, const std::string& where) {
  expect_kind(value, Value::Kind::number, where);
  // The digits are compared as text, not as a parsed number. A value such as 9007199254740993 that
  // was rounded through a double would show, and so would 5 written as 5.0.
  if (value.text != std::to_string(wanted)) violation(where + " is " + value.text);
}

void expect_style_value(const Value& value, const StyleValue& original, const std::string& where) {
  if (const auto* whole = std::get_if<long long>(&original)) {
    expect_integer(value, *whole, where);
  } else if (const auto* fraction = std::get_if<double>(&original)) {
    // JSON has no NaN or infinity: those go out as null; any other double reads back to
    // exactly the same bits, the sign of zero included.
    if (!std::isfinite(*fraction)) {
      expect_kind(value, Value::Kind::null_value, where);
    } else {
      expect_kind(value, Value::Kind::number, where);
      // The number's text is kept as it was read, so the conversion to a double happens here and
      // not inside the reader.
      const double read = std::strtod(value.text.c_str(), nullptr);
      // Bits are compared because == would accept 0.0 for -0.0, and the sign of zero has to
      // survive.
      if (std::bit_cast<std::uint64_t>(read) != std::bit_cast<std::uint64_t>(*fraction)) {
        violation(where + " reads back as another double from " + value.text);
      }
    }
  } else if (const auto* text = std::get_if<std::string>(&original)) {
    expect_text(value, *text, where);
  } else {
    // The list of ints is the one kind left after the three tests above; std::get would throw on
    // any other.
    const auto& numbers = std::get<std::vector<int>>(original);
    expect_kind(value, Value::Kind::array, where);
    if (value.items.size() != numbers.size()) violation(where + " has another number of items");
    for (std::size_t index = 0; index < numbers.size(); ++index) {
      expect_integer(value.items[index], numbers[index], where + "[" + std::to_string(index) + "]");
    }
  }
}

void expect_block(const Value& value, const ContentBlock& block, const std::string& where) {
  expect_kind(value, Value::Kind::object, where);
  // Style entries are not nested: they sit in the block's own object after the five fixed members,
  // so a block with two entries has seven.
  if (value.members.size() != 5 + block.style.size()) violation(where + " has other members");
  const char* const FIXED_NAMES[] = {"x", "y", "w", "h", "text"};
  for (std::size_t index = 0; index < 5; ++index) {
    // With the fixed names confirmed in their places, the checks below can go by position.
    if (value.members[index].name != FIXED_NAMES[index]) {
      violation(where + " has member " + value.members[index].name + " in place " +
                std::to_string(index));
    }
  }
  expect_integer(value.members[0].value, block.x, where + ".x");
  expect_integer(value.members[1].value, block.y, where + ".y");
  expect_integer(value.members[2].value, block.w, where + ".w");
  expect_integer(value.members[3].value, block.h, where + ".h");
  expect_text(value.members[4].value, block.text, where + ".text");
  for (std::size_t index = 0; index < block.style.size(); ++index) {
    // Entry 0 is member 5, entry 1 is member 6, and so on. A lookup by name could find the wrong
    // one, as names may repeat.
    const strict_json::Member& member = value.members[5 + index];
    const std::string style_where = where + ".style[" + std::to_string(index) + "]";
    // Different names can read back alike: the bytes FE and FF each become one U+FFFD.
    if (member.name != strict_json::replace_invalid_utf8(block.style[index].first)) {
      violation(style_where + " does not read back to its name");
    }
    expect_style_value(member.value, block.style[index].second, style_where);
  }
}

// The payload: one line of printable ASCII in the exact separator form, its seventeen
// members in order, each reading back to what was encoded.
void check_payload(const StatePayload& payload) {
  // The text must first pass as a whole, then the names and their order are fixed, and only then
  // is each member compared with its field.
  const std::string json = web_dom_overlay::encode_payload(payload);
  if (!printable_ascii(json)) violation("a payload byte outside space..tilde");
  strict_json::Reader reader(json);
  const std::optional<Value> document = reader.read_document();
  if (!document) violation("the strict reader rejects the payload: " + reader.error);
  if (!reader.canonical) violation("a longer escape than needed in the payload");
  expect_kind(*document, Value::Kind::object, "the payload");
  // The order here is the order expected in the JSON. A field added to the payload needs a draw in
  // consume_payload, a name here and a check below, with the positions after it moved along.
  const char* const NAMES[] = {"menuVisible",   "hudVisible",    "modalVisible", "blockPointer",
                               "leftLines",     "rightLines",    "centerLine",   "contentBlocks",
                               "toastText",     "modalKicker",   "modalTitle",   "modalBody",
                               "modalLines",    "primaryAction", "primaryLabel", "secondaryAction",
                               "secondaryLabel"};
  const std::vector<strict_json::Member>& members = document->members;
  // This has to precede the loop and the fixed positions below, which index NAMES and members
  // without a test of their own.
  if (members.size() != std::size(NAMES)) violation("the payload has other members");
  for (std::size_t index = 0; index < members.size(); ++index) {
    if (members[index].name != NAMES[index]) {
      violation("payload member " + members[index].name + " in place " + std::to_string(index));
    }
  }
  expect_boolean(members[0].value, payload.menuVisible, "menuVisible");
  expect_boolean(members[1].value, payload.hudVisible, "hudVisible");
  expect_boolean(members[2].value, payload.modalVisible, "modalVisible");
  expect_boolean(members[3].value, payload.blockPointer, "blockPointer");
  expect_texts(members[4].value, payload.leftLines, "leftLines");
  expect_texts(members[5].value, payload.rightLines, "rightLines");
  expect_text(members[6].value, payload.centerLine, "centerLine");
  const Value& blocks = members[7].value;
  expect_kind(blocks, Value::Kind::array, "contentBlocks");
  // The number of blocks must match before the loop, which walks the blocks read and takes the
  // original of the same index.
  if (blocks.items.size() != payload.contentBlocks.size()) {
    violation("contentBlocks has another number of blocks");
  }
  for (std::size_t index = 0; index < blocks.items.size(); ++index) {
    expect_block(blocks.items[index], payload.contentBlocks[index],
                 "contentBlocks[" + std::to_string(index) + "]");
  }
  expect_text(members[8].value, payload.toastText, "toastText");
  expect_text(members[9].value, payload.modalKicker, "modalKicker");
  expect_text(members[10].value, payload.modalTitle, "modalTitle");
  expect_text(members[11].value, payload.modalBody, "modalBody");
  expect_texts(members[12].value, payload.modalLines, "modalLines");
  expect_text(members[13].value, payload.primaryAction, "primaryAction");
  expect_text(members[14].value, payload.primaryLabel, "primaryLabel");
  expect_text(members[15].value, payload.secondaryAction, "secondaryAction");
  expect_text(members[16].value, payload.secondaryLabel, "secondaryLabel");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Set before any check, since violation prints from it. It is a view into the fuzzer's buffer
  // and holds only during this call, so each call sets it anew.
  current_input = std::string_view(reinterpret_cast<const char*>(data), size);
  check_string(current_input);
  // The same bytes serve twice: check_string takes them whole as one string, and the provider then
  // starts from the full input again to build the payload.
  FuzzedDataProvider provider(data, size);
  check_payload(consume_payload(provider));
  return 0;
}

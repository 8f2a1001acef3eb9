// A strict reader of the JSON text the page receives, for the fuzz targets: string literals
// with only the standard escapes and paired surrogates, values in the exact one-line form the
// overlay writes (one space after each separating comma and colon, nothing else between
// tokens), and the UTF-8 rules texts are held to: well-formed sequences as Unicode tabulates
// them, and U+FFFD for each maximal ill-formed subpart.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace strict_json {

// One step through UTF-8 at a position: a well-formed sequence and its length, or an
// ill-formed one and the length of its maximal subpart (the longest prefix that could still
// begin a well-formed sequence; at least one byte).
struct Utf8Step {
  std::size_t length;
  bool valid;
};

inline Utf8Step utf8_step(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  const unsigned char lead = byte(at);
  if (lead <= 0x7F) return {1, true};
  // Unicode's table of well-formed byte sequences: the lead fixes the length and the range
  // of the second byte; later bytes are always 80..BF.
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead == 0xE0) {
    length = 3;
    second_low = 0xA0;
  } else if (lead == 0xED) {
    length = 3;
    second_high = 0x9F;
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    length = 3;
  } else if (lead == 0xF0) {
    length = 4;
    second_low = 0x90;
  } else if (lead == 0xF4) {
    length = 4;
    second_high = 0x8F;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    length = 4;
  } else {
    return {1, false};
  }
  for (std::size_t index = 1; index < length; ++index) {
    if (at + index >= text.size()) return {index, false};
    const unsigned char low = index == 1 ? second_low : 0x80;
    const unsigned char high = index == 1 ? second_high : 0xBF;
    if (byte(at + index) < low || byte(at + index) > high) return {index, false};
  }
  return {length, true};
}

inline bool is_valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Step step = utf8_step(text, at);
    if (!step.valid) return false;
    at += step.length;
  }
  return true;
}

// `text` with each maximal ill-formed subpart replaced by U+FFFD.
inline std::string replace_invalid_utf8(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Step step = utf8_step(text, at);
    if (step.valid) {
      out.append(text.substr(at, step.length));
    } else {
      out += "\xEF\xBF\xBD";
    }
    at += step.length;
  }
  return out;
}

inline void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

struct Member;

// A value read back: a number keeps its text, a string its decoded UTF-8 text.
struct Value {
  enum class Kind { null_value, boolean, number, string, array, object };
  Kind kind = Kind::null_value;
  bool boolean = false;
  std::string text;
  std::vector<Value> items;
  std::vector<Member> members;  // in the order written, duplicates kept
};

struct Member {
  std::string name;
  Value value;
};

class Reader {
 public:
  explicit Reader(std::string_view json) : json_(json) {}

  // The whole text as one value with nothing before or after it; absent on the first fault,
  // which `error` then names with its byte offset.
  std::optional<Value> read_document() {
    std::optional<Value> value = read_value();
    if (value && at_ != json_.size()) return fail("bytes after the value");
    return value;
  }

  // The whole text as one string literal; its decoded text, or absent as above.
  std::optional<std::string> read_string_document() {
    std::optional<std::string> text = read_string();
    if (text && at_ != json_.size()) return fail("bytes after the string");
    return text;
  }

  std::string error;
  // Cleared when a literal uses a longer form than it needs: "\/", upper-case hex digits, or
  // a \u escape of a character that is written plainly or has a two-character escape.
  bool canonical = true;

 private:
  std::nullopt_t fail(std::string_view what) {
    if (error.empty()) error = std::string(what) + " at byte " + std::to_string(at_);
    return std::nullopt;
  }

  bool next_is(std::string_view token) const { return json_.substr(at_, token.size()) == token; }

  std::optional<Value> read_value() {
    if (at_ >= json_.size()) return fail("a value expected at the end");
    const char c = json_[at_];
    if (c == '"') {
      std::optional<std::string> text = read_string();
      if (!text) return std::nullopt;
      Value value;
      value.kind = Value::Kind::string;
      value.text = std::move(*text);
      return value;
    }
    if (c == '[') return read_array();
    if (c == '{') return read_object();
    if (c == '-' || (c >= '0' && c <= '9')) return read_number();
    Value value;
    if (next_is("true") || next_is("false")) {
      value.kind = Value::Kind::boolean;
      value.boolean = c == 't';
      at_ += value.boolean ? 4 : 5;
      return value;
    }
    if (next_is("null")) {
      at_ += 4;
      return value;
    }
    return fail("a value expected");
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  std::optional<Value> read_number() {
    const std::size_t start = at_;
    const auto digits = [this] {
      const std::size_t first = at_;
      while (at_ < json_.size() && json_[at_] >= '0' && json_[at_] <= '9') ++at_;
      return at_ - first;
    };
    if (next_is("-")) ++at_;
    if (next_is("0")) {
      ++at_;
    } else if (digits() == 0) {
      return fail("a digit expected in a number");
    }
    if (next_is(".")) {
      ++at_;
      if (digits() == 0) return fail("a digit expected after the decimal point");
    }
    if (next_is("e") || next_is("E")) {
      ++at_;
      if (next_is("+") || next_is("-")) ++at_;
      if (digits() == 0) return fail("a digit expected in the exponent");
    }
    Value value;
    value.kind = Value::Kind::number;
    value.text = std::string(json_.substr(start, at_ - start));
    return value;
  }

  std::optional<Value> read_array() {
    ++at_;
    Value array;
    array.kind = Value::Kind::array;
    if (next_is("]")) {
      ++at_;
      return array;
    }
    while (true) {
      std::optional<Value> item = read_value();
      if (!item) return std::nullopt;
      array.items.push_back(std::move(*item));
      if (next_is("]")) {
        ++at_;
        return array;
      }
      if (!next_is(", ")) return fail("\", \" or \"]\" expected in an array");
      at_ += 2;
    }
  }

  std::optional<Value> read_object() {
    ++at_;
    Value object;
    object.kind = Value::Kind::object;
    if (next_is("}")) {
      ++at_;
      return object;
    }
    while (true) {
      if (!next_is("\"")) return fail("a member name expected");
      std::optional<std::string> name = read_string();
      if (!name) return std::nullopt;
      if (!next_is(": ")) return fail("\": \" expected after a member name");
      at_ += 2;
      std::optional<Value> value = read_value();
      if (!value) return std::nullopt;
      object.members.push_back({std::move(*name), std::move(*value)});
      if (next_is("}")) {
        ++at_;
        return object;
      }
      if (!next_is(", ")) return fail("\", \" or \"}\" expected in an object");
      at_ += 2;
    }
  }

  std::optional<char32_t> read_hex4() {
    char32_t unit = 0;
    for (int index = 0; index < 4; ++index) {
      if (at_ >= json_.size()) return fail("four hex digits expected");
      const char c = json_[at_++];
      unit <<= 4;
      if (c >= '0' && c <= '9') {
        unit |= static_cast<char32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        unit |= static_cast<char32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        unit |= static_cast<char32_t>(c - 'A' + 10);
        canonical = false;
      } else {
        return fail("a hex digit expected");
      }
    }
    return unit;
  }

  std::optional<std::string> read_string() {
    if (!next_is("\"")) return fail("a string expected");
    ++at_;
    std::string out;
    while (true) {
      if (at_ >= json_.size()) return fail("the string is not closed");
      const unsigned char c = static_cast<unsigned char>(json_[at_]);
      if (c == '"') {
        ++at_;
        return out;
      }
      if (c < 0x20) return fail("a raw control byte in a string");
      if (c >= 0x80) {
        const Utf8Step step = utf8_step(json_, at_);
        if (!step.valid) return fail("invalid UTF-8 in a string");
        out.append(json_.substr(at_, step.length));
        at_ += step.length;
        continue;
      }
      ++at_;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_ >= json_.size()) return fail("an escape cut off");
      const char escape = json_[at_++];
      switch (escape) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          canonical = false;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::optional<char32_t> unit = read_hex4();
          if (!unit) return std::nullopt;
          char32_t code = *unit;
          if (code >= 0xDC00 && code <= 0xDFFF) return fail("a lone low surrogate");
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (!next_is("\\u")) return fail("a high surrogate without its low half");
            at_ += 2;
            std::optional<char32_t> low = read_hex4();
            if (!low) return std::nullopt;
            if (*low < 0xDC00 || *low > 0xDFFF)
              return fail("a high surrogate without its low half");
            code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
          }
          const bool has_short_form = (code >= 0x20 && code <= 0x7E) || code == '\b' ||
                                      code == '\f' || code == '\n' || code == '\r' || code == '\t';
          if (has_short_form) canonical = false;
          append_utf8(out, code);
          break;
        }
        default:
          return fail("an unknown escape");
      }
    }
  }

  std::string_view json_;
  std::size_t at_ = 0;
};

}  // namespace strict_json

// The JSON text the browser overlay writes: UTF-8 decoded with U+FFFD for ill-formed
// sequences, escapes, shortest round-trip numbers.
#include "web/json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace json_writer {

namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;
constexpr std::string_view HEX_DIGITS = "0123456789abcdef";

struct Decoded {
  char32_t code;
  std::size_t length;
};

// One character of UTF-8 at `at`. An ill-formed sequence (overlong, an encoded surrogate,
// beyond U+10FFFF, truncated, a stray continuation byte) gives U+FFFD over its maximal
// subpart, at least one byte, as the Unicode standard recommends.
Decoded decode_utf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  int continuation_bytes = 0;
  char32_t code = 0;
  unsigned char low = 0x80;  // allowed range of the byte after the lead
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation_bytes = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation_bytes = 2;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // shorter forms are overlong
    if (lead == 0xED) high = 0x9F;  // D800..DFFF are surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation_bytes = 3;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // shorter forms are overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return {REPLACEMENT_CHARACTER, 1};
  }
  std::size_t length = 1;
  for (int index = 0; index < continuation_bytes; ++index) {
    if (at + length >= text.size()) return {REPLACEMENT_CHARACTER, length};
    const unsigned char next = byte(at + length);
    if (next < low || next > high) return {REPLACEMENT_CHARACTER, length};
    code = (code << 6) | (next & 0x3F);
    low = 0x80;
    high = 0xBF;
    length += 1;
  }
  return {code, length};
}

void append_unicode_escape(std::string& out, char32_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += HEX_DIGITS[(unit >> shift) & 0xF];
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t at = 0;
  while (at < text.size()) {
    const Decoded decoded = decode_utf8(text, at);
    at += decoded.length;
    const char32_t code = decoded.code;
    switch (code) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (code >= 0x20 && code <= 0x7E) {
      out += static_cast<char>(code);
    } else if (code <= 0xFFFF) {
      append_unicode_escape(out, code);
    } else {
      const char32_t offset = code - 0x10000;
      append_unicode_escape(out, 0xD800 + (offset >> 10));
      append_unicode_escape(out, 0xDC00 + (offset & 0x3FF));
    }
  }
  out += '"';
}

std::string json_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_string(out, text);
  return out;
}

// The shortest decimal text that reads back to the same finite double. The browser build's
// C++ library has no floating-point to_chars, so the digits are found by trying precisions.
std::string shortest_text(double value) {
  char buffer[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  return buffer;
}

// Shortest text that reads back to the same double; JSON has no NaN or infinity, so a value
// that is not finite goes out as null rather than as text no JSON reader accepts.
void append_number(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  out += shortest_text(value);
}

}  // namespace json_writer

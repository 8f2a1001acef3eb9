// JSON text as the browser overlay hands it to the page: one line of pure ASCII, members in
// the order written, one space after each separating comma and colon, the shortest decimal
// that reads back to the same double, \u escapes in lower case with surrogate pairs for
// characters beyond U+FFFF; invalid UTF-8 becomes U+FFFD, never passed through.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace json_writer {

// Appends the JSON string literal of `text`, quotes included.
void append_string(std::string& out, std::string_view text);
// The same, as a text of its own.
std::string json_string(std::string_view text);
// The shortest decimal text that reads back to the same finite double.
std::string shortest_text(double value);
// Appends `value` in its shortest form; a value that is not finite goes out as null.
void append_number(std::string& out, double value);

// An array of `items`, each written by `append_item(out, item)`, with ", " between them.
template <typename Item, typename AppendItem>
void append_list(std::string& out, const std::vector<Item>& items, AppendItem append_item) {
  out += '[';
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (index > 0) out += ", ";
    append_item(out, items[index]);
  }
  out += ']';
}

// Writes an object's members in the order they are given, with ", " between them.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;
  ~ObjectWriter() { out_ += '}'; }

  // Starts member `name`; the caller appends its value to the returned text.
  std::string& key(std::string_view name) {
    if (!first_) out_ += ", ";
    first_ = false;
    append_string(out_, name);
    out_ += ": ";
    return out_;
  }
  void boolean(std::string_view name, bool value) { key(name) += value ? "true" : "false"; }
  void integer(std::string_view name, long long value) { key(name) += std::to_string(value); }
  void text(std::string_view name, std::string_view value) { append_string(key(name), value); }
  void texts(std::string_view name, const std::vector<std::string>& values) {
    append_list(key(name), values, append_string);
  }

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace json_writer

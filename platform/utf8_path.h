// Paths as UTF-8 text and back, alike on every system. SDL's file functions take UTF-8, and
// messages are UTF-8; a path's own narrow form is not (on Windows it is the ANSI code page,
// which cannot name a folder such as "누벨로 게임" on every machine).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

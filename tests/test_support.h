// Shared fixtures for the unit tests: SDL started once under the dummy video driver, the
// built-in Korean face at a known size, scratch directories and pixel probes.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/font.h"
#include "platform/geometry.h"

namespace test_support {

// Starts SDL video and SDL_ttf once for the whole test process (dummy driver unless the
// environment names another).
void ensure_sdl();

// The built-in face file produced by the build, opened at `size` pixels.
std::unique_ptr<Font> open_test_font(int size);
std::filesystem::path test_face_path();

// The whole content of a file as bytes; empty when it cannot be read.
std::string read_bytes(const std::filesystem::path& file);
// How often `part` stands in `text`, overlapping places counted.
std::size_t count_of(const std::string& text, std::string_view part);
// The text between `from` and the next `to` after it; empty when either is missing.
std::string between(const std::string& text, std::string_view from, std::string_view to);
// Writes `bytes` as the whole content of `file`, creating its folder first.
void write_bytes(const std::filesystem::path& file, std::string_view bytes);

// A fresh empty directory under the system's temporary directory, removed on destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An RGB888 surface of the given size filled with `fill`.
SDL_Surface* make_surface(int width, int height, Color fill);
// The colour of one pixel of a surface.
Color pixel_at(SDL_Surface* surface, int x, int y);
// True when some pixel inside `area` differs from `background`.
bool any_pixel_differs(SDL_Surface* surface, Rect area, Color background);
// The WCAG 2 contrast ratio of two colours: (L1 + 0.05) / (L2 + 0.05) of their relative
// luminances, the lighter first; from 1 (the same) to 21 (black on white).
double contrast_ratio(Color a, Color b);
// Saves a surface as PNG under the build tree's test-pictures folder; returns the path.
std::filesystem::path save_picture(SDL_Surface* surface, const std::string& name);

}  // namespace test_support

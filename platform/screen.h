// The drawing surface everything is drawn on: the picture of the logical screen, and how it
// is shown in its window (at its own size, or scaled to fit a full screen or a small
// window), with the mapping of window positions back onto it. Without a window it is an
// offscreen surface for tests and benchmarks.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/geometry.h"
#include "platform/sdl_handles.h"

class Screen {
 public:
  // A picture of `width` x `height` shown in `window` (not owned); what the picture leaves
  // of the window is filled with `margin`. Throws std::runtime_error when the window has no
  // surface or the picture cannot be made.
  Screen(SDL_Window* window, int width, int height, Color margin);
  // An offscreen picture of the given size in the window format the game uses.
  Screen(int width, int height);

  // The picture of the logical screen; never null after successful construction.
  SDL_Surface* surface() const { return picture_.get(); }
  int width() const { return picture_->w; }
  int height() const { return picture_->h; }
  // Shows the picture in the window, placed by picture_placement(); does nothing offscreen.
  void present() const;
  // Shows the picture only when it differs from the one the window shows, or the window
  // asked for it again: a still screen draws the same picture every frame, and copying it
  // to the window again would only cost time.
  void present_if_changed();
  // Says the window needs the picture again (it was exposed, resized or restored).
  void present_on_next_frame() { present_needed_ = true; }
  SDL_Window* window() const { return window_; }

  // The window's drawing area in pixels: its surface's size (the picture's size offscreen).
  Size window_size() const;
  // Whether the window is full screen or maximised; there the picture always fills it.
  bool fills_window() const;
  // Where the picture lies in the window now (place_picture with fills_window()).
  Rect picture_placement() const;
  // The picture position under window position `point`; absent on the margin.
  std::optional<Point> to_picture(Point point) const;
  // Switches the window to full screen on its display, or back to the window it was.
  // Gives false when the system refuses (nothing changes then) or there is no window.
  bool toggle_fullscreen();

 private:
  SDL_Window* window_ = nullptr;
  SurfacePtr picture_;
  Color margin_;
  // What the window shows: the fingerprint of the pixels last presented, and whether the
  // window asked to be shown again.
  std::uint64_t presented_fingerprint_ = 0;
  bool presented_once_ = false;
  bool present_needed_ = true;
};

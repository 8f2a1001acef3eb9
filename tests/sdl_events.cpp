// Builders of the SDL events the tests hand the game.
#include "tests/sdl_events.h"

#include <gtest/gtest.h>

namespace sdl_events {

// The event starts zeroed, so the modifiers and the repeat count stay 0 and it reads as a first,
// plain press.
SDL_Event key_down(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  // SDL looks the scancode up in its current key map, so the pair matches what that layout would
  // deliver.
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  return event;
}

// Built from key_down so that both halves of a stroke carry the same keysym; only the type and the
// state differ.
SDL_Event key_up(SDL_Keycode key) {
  SDL_Event event = key_down(key);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  return event;
}

SDL_Event mouse_down(Point position, Uint8 button) {
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = button;
  event.button.state = SDL_PRESSED;
  event.button.clicks = 1;
  event.button.x = position.x;
  event.button.y = position.y;
  return event;
}

SDL_Event touch_mouse_down(Point position) {
  SDL_Event event = mouse_down(position, SDL_BUTTON_LEFT);
  event.button.which = SDL_TOUCH_MOUSEID;
  return event;
}

SDL_Event mouse_motion(Point position) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = position.x;
  event.motion.y = position.y;
  return event;
}

SDL_Event finger_down(float x, float y) {
  SDL_Event event{};
  event.type = SDL_FINGERDOWN;
  event.tfinger.x = x;
  event.tfinger.y = y;
  event.tfinger.pressure = 1.0f;
  return event;
}

SDL_Event wheel(int amount) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = amount;
  // Both wheel fields hold the same turn, so code reading either one sees the same amount.
  event.wheel.preciseY = static_cast<float>(amount);
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return event;
}

SDL_Event window_event(SDL_Window* window, Uint8 kind) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = kind;
  // SDL events name their window by id, not by pointer, so the window must already exist.
  event.window.windowID = SDL_GetWindowID(window);
  return event;
}

SDL_Event quit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  return event;
}

void push(SDL_Event event) {
  SDL_PushEvent(&event);
}

// The caller picks the timestamp, so a test can place events in time without waiting. A failed
// ASSERT leaves only this function; the calling test runs on.
void push_stamped(SDL_Event event, Uint32 timestamp) {
  event.common.timestamp = timestamp;
  // Unlike SDL_PushEvent, SDL_PeepEvents keeps the stamp.
  ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_ADDEVENT, 0, 0), 1) << SDL_GetError();
}

}  // namespace sdl_events

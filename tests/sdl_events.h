// SDL events as the window system delivers them, built for the tests: keys, mouse presses
// (also those SDL makes from a touch), motion, fingers, the wheel, window events and quit;
// and the two ways of putting one into SDL's real queue.
#pragma once

#include <SDL.h>

#include "platform/geometry.h"

namespace sdl_events {

// A key going down, with the scancode SDL gives that key.
SDL_Event key_down(SDL_Keycode key);
// A key coming up.
SDL_Event key_up(SDL_Keycode key);
// A single click of `button` going down at `position`.
SDL_Event mouse_down(Point position, Uint8 button = SDL_BUTTON_LEFT);
// A left press that SDL made from a touch (its mouse id is SDL_TOUCH_MOUSEID).
SDL_Event touch_mouse_down(Point position);
// The mouse moving to `position` with no button held.
SDL_Event mouse_motion(Point position);
// A finger going down at a fraction (`x`, `y`) of the window.
SDL_Event finger_down(float x, float y);
// The wheel turned by `amount` notches (positive away from the person).
SDL_Event wheel(int amount);
// A window event of kind `kind` (SDL_WINDOWEVENT_*) for `window`.
SDL_Event window_event(SDL_Window* window, Uint8 kind);
// The window's close button, or the system asking the program to end.
SDL_Event quit();

// Adds the event to SDL's queue; SDL stamps it with the time of the push.
void push(SDL_Event event);
// Adds the event to SDL's queue stamped with `timestamp`.
void push_stamped(SDL_Event event, Uint32 timestamp);

}  // namespace sdl_events

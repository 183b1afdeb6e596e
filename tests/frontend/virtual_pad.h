// A virtual game controller for the frontend's tests and pictures: every button and axis of SDL's
// controller, in SDL's order.
#pragma once

#include <SDL.h>

// Attaches one named `name`; its device index, or -1 (SDL_GetError says why).
inline int virtual_pad_attach(const char* name) {
  // The dummy window never has the focus; without this SDL drops every controller change.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = name;
  return SDL_JoystickAttachVirtualEx(&desc);
}

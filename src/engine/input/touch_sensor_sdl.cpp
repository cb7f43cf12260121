// The desktop feed of the touch sensor: the mouse stands in for touch 1 and the keyboard gives the
// zoom keys and Escape for the back key.
#include <SDL.h>

#include "engine/input/touch_sensor.hpp"

namespace eng {
namespace {

unsigned buttonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1u;
    case SDL_BUTTON_MIDDLE: return 2u;
    case SDL_BUTTON_RIGHT: return 4u;
    default: return 0u;
  }
}

}  // namespace

void TouchSensor::handleSdlEvent(const SDL_Event& event) {
  TouchEvent t;
  t.id = kMouseTouchId;
  t.tapCount = 1;  // a desktop never produces a double tap
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN: {
      const unsigned bit = buttonBit(event.button.button);
      if (!bit) return;
      const bool wasUp = mouseButtons_ == 0;
      mouseButtons_ |= bit;
      if (!wasUp) return;  // one touch while any of the three buttons is held
      t.kind = TouchEvent::Kind::Down;
      t.x = event.button.x;
      t.y = event.button.y;
      queueTouch(t);
      return;
    }
    case SDL_MOUSEBUTTONUP: {
      const unsigned bit = buttonBit(event.button.button);
      if (!bit || !(mouseButtons_ & bit)) return;
      mouseButtons_ &= ~bit;
      if (mouseButtons_ != 0) return;
      t.kind = TouchEvent::Kind::Up;
      t.x = event.button.x;
      t.y = event.button.y;
      queueTouch(t);
      return;
    }
    case SDL_MOUSEMOTION:
      t.kind = TouchEvent::Kind::Move;
      t.x = event.motion.x;
      t.y = event.motion.y;
      queueTouch(t);
      return;
    case SDL_KEYDOWN:
      if (event.key.repeat) return;
      if (auto k = keyFromSdl(event.key.keysym.sym)) queueKeyDown(*k);
      return;
    case SDL_KEYUP:
      if (auto k = keyFromSdl(event.key.keysym.sym)) queueKeyUp(*k);
      return;
    default: return;
  }
}

}  // namespace eng

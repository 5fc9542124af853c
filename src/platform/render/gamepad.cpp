/*
 * Turns SDL controller events into key events on the input queue. handle() opens and closes pads
 * and passes the rest to button() or axis(), which pick a key and a source bit. Both end in set(),
 * which keeps one mask of holding sources per key in holders_ and queues an event only when that
 * mask fills from empty or empties again.
 */
#include "platform/render/gamepad.h"

#include <algorithm>

#include "platform/core/input.h"

namespace sb {

namespace {

// Indexed by Key, so the order must match the enum in gamepad.h.
constexpr const char* kKeyNames[] = {"Up",     "Down",   "Left",  "Right",
                                     "Return", "Escape", "Space", "H"};
// A stick or trigger counts as held past this share of its travel and lets go under the lower
// one, so a thumb resting near the edge does not chatter.
constexpr int kPress = 16000;
constexpr int kLetGo = 10000;

// Sources: the buttons by their SDL number, the axes' directions above them.
constexpr uint32_t kButtonBit(uint8_t b) {
  return 1u << b;
}
// Bits 24 to 29 stay clear of the mapped buttons, whose SDL numbers end at 14.
constexpr uint32_t kStickUp = 1u << 24, kStickDown = 1u << 25, kStickLeft = 1u << 26,
                   kStickRight = 1u << 27, kRightTrigger = 1u << 28, kLeftTrigger = 1u << 29;

}  // namespace

Gamepad::Gamepad() {
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Gamepad::~Gamepad() {
  // Pads close before the subsystem that owns them shuts down.
  for (SDL_GameController* c : open_) SDL_GameControllerClose(c);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepad::takeUsed() {
  const bool was = used_;
  used_ = false;
  return was;
}

bool Gamepad::handle(const SDL_Event& e, InputQueue& in) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // On arrival `which` is a device index; on removal it is an instance id, hence the different
      // lookup below.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) open_.push_back(c);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which);
      auto it = std::find(open_.begin(), open_.end(), c);
      if (it != open_.end()) {
        SDL_GameControllerClose(c);
        open_.erase(it);
      }
      // What it held lets go: a pad unplugged mid-brake releases the brake.
      for (int k = 0; k < kKeyCount; ++k) set(static_cast<Key>(k), ~0u, false, in);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      used_ = true;
      button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN, in);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      axis(e.caxis.axis, e.caxis.value, in);
      return true;
    default:
      return false;
  }
}

void Gamepad::button(uint8_t b, bool down, InputQueue& in) {
  Key key;
  switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      key = kUp;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      key = kDown;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      key = kLeft;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      key = kRight;
      break;
    case SDL_CONTROLLER_BUTTON_A:
      key = kReturn;
      break;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
      key = kEscape;
      break;
    case SDL_CONTROLLER_BUTTON_Y:
      key = kHorn;
      break;
    default:
      // Leaves before set(), as key has no value here.
      return;
  }
  set(key, kButtonBit(b), down, in);
}

void Gamepad::axis(uint8_t a, int16_t value, InputQueue& in) {
  // Each direction is held past kPress and let go under kLetGo.
  auto dir = [&](Key key, uint32_t source, int along) {
    // The key's own mask remembers this direction's state: 17000 presses, 12000 then changes
    // nothing, 9000 lets go.
    const bool held = (holders_[key] & source) != 0;
    if (!held && along > kPress) {
      // Set only on a press, so a drifting stick does not count as use.
      used_ = true;
      set(key, source, true, in);
    } else if (held && along < kLetGo) {
      set(key, source, false, in);
    }
  };
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTY:
      // SDL's Y axis is negative upwards. The negation is done in int, so -32768 becomes 32768
      // without overflow.
      dir(kUp, kStickUp, -value);
      dir(kDown, kStickDown, value);
      break;
    case SDL_CONTROLLER_AXIS_LEFTX:
      dir(kLeft, kStickLeft, -value);
      dir(kRight, kStickRight, value);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      dir(kUp, kRightTrigger, value);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      dir(kSpace, kLeftTrigger, value);
      break;
    default:
      break;
  }
}

void Gamepad::set(Key key, uint32_t source, bool held, InputQueue& in) {
  const uint32_t before = holders_[key];
  holders_[key] = held ? before | source : before & ~source;
  // With D-pad up and stick up both held, releasing one leaves the other's bit, so no event goes
  // out until the second lets go.
  if ((before == 0) != (holders_[key] == 0))
    in.pushFromPlayer(KeyEvent{kKeyNames[key], holders_[key] != 0, true});
}

}  // namespace sb

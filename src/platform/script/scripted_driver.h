#pragma once
// ScriptedDriver: the player's hands and eyes for the scenario words and the autopilot. It finds
// the controls a player would look for (the button that calls an operation, the slider a field
// holds), tells whether a player could touch them now, and works them by pushing pointer events
// into the world's input queue, which the UI handles in the next frame's step 1 exactly as a
// player's touches (a covered button stays untouched).
//
// Sections: queries · pointer path · scripted holds · exact drags.
//
// Scripted holds put a finger of their own (ids from 100 up, clear of the mouse and real
// touches) on a hold button until released. Exact drags land a slider on the value asked for,
// not on the value its pointer position rounds to: the driver hooks into the UI's slider drags
// for that, and unhooks when it goes.
//
// One per world with a UI, owned by the app; main thread only. `world` and `ui` must outlive it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/object_ref.h"
#include "platform/core/value.h"

namespace sb {

class Button;
class Component;
class HoldButton;
class Slider;
class UIModule;
class World;
struct UINode;

class ScriptedDriver {
 public:
  ScriptedDriver(World& world, UIModule& ui);
  ~ScriptedDriver();
  ScriptedDriver(const ScriptedDriver&) = delete;
  ScriptedDriver& operator=(const ScriptedDriver&) = delete;

  // --- Queries -------------------------------------------------------------------------------
  // These lay the UI out for the InputQueue's window size first.
  //
  // The visible, reacting Button whose onClick calls operation `op` of a component of type `type`
  // (and, when `arg` is given, with an argument whose text is `arg`: 3, 0.5, a string, or an
  // object's name). Prefers one that is pressable; null when none is visible and reacting.
  Button* findButton(std::string_view type, std::string_view op,
                     std::optional<std::string> arg = std::nullopt);
  // The visible, reacting HoldButton whose onPress calls `type`.`op`; null when none.
  HoldButton* findHoldButton(std::string_view type, std::string_view op);
  // The Slider referenced by field `field` of the first component of type `type` on an active
  // object in scene order (enabled or not); null when there is none or the field holds no slider.
  Slider* findSlider(std::string_view type, std::string_view field);
  // On screen: its object is active in the hierarchy under an enabled canvas.
  bool isVisible(const Component& element);
  // A player could tap it now: visible, reacting, and the hit test at its centre reaches it (no
  // panel or overlay covers it there).
  bool isPressable(const Component& element);
  // The centre of the element's rectangle in window px; nullopt when it is not under a canvas.
  std::optional<glm::vec2> centerOf(const Component& element);
  // The text scenario arguments are compared with: ints and floats in decimal, strings as they
  // are, bools true/false, objects by name.
  static std::string argText(const Value& v);

  // --- Pointer path --------------------------------------------------------------------------
  // These push PointerEvents into world.input(); they take effect in the next frame's step 1.
  void pointerDown(int32_t pointer, glm::vec2 point);
  void pointerMove(int32_t pointer, glm::vec2 point);
  void pointerUp(int32_t pointer, glm::vec2 point);
  // Down and up at `point` in the same frame.
  void tap(glm::vec2 point, int32_t pointer = 0);
  // Taps the element's centre; false (nothing pushed) when it is not under a canvas.
  bool tapElement(const Component& element);
  // Hands the events pushed so far to the UI now, between frames, as a window's events arrive
  // between frames (the scenario words act at once).
  void deliverNow();

  // --- Scripted holds ------------------------------------------------------------------------
  // Puts a new pointer down on the hold button's centre and keeps it there; false when it is not
  // under a canvas or already held this way.
  bool holdElement(const HoldButton& button);
  // Lifts the pointer holdElement put down; false when there was none.
  bool releaseElement(const HoldButton& button);

  // --- Exact drags ---------------------------------------------------------------------------
  // Drags the slider to `value` as a finger would: down on its handle, along to the handle's
  // place for that value (the value is taken exactly when the slider receives it), then up.
  // False when it is not under a canvas.
  bool dragSlider(const Slider& slider, float value, int32_t pointer = 0);
  // A drag whose events come from elsewhere (a replayed journal) lands on `value` when `pointer`
  // reaches `point`, as the drag dragSlider scripted did.
  void expectExactDrag(int32_t pointer, glm::vec2 point, float value);

 private:
  struct ScriptedHold {
    Ref<Component> button;
    int32_t pointer;
    glm::vec2 point;
  };
  struct ExactDrag {
    int32_t pointer;
    glm::vec2 point;
    float value;
  };

  const UINode* nodeOf(const Component& element);
  std::optional<float> takeExactDrag(int32_t pointer, glm::vec2 point);

  World& world_;
  UIModule& ui_;
  std::vector<ScriptedHold> scriptedHolds_;
  std::vector<ExactDrag> exactDrags_;
};

}  // namespace sb

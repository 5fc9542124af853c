#pragma once
// UIModule: the engine's UI. Delivers pointer and key events to the controls in frame step 1,
// builds the draw list for the renderer, hosts overlays (the stand-in ads) and answers the
// scenario runner's questions about buttons.
//
// Sections: input (frame step 1) · overlays · draw list · scenario queries · pointer path.
//
// Input: World::input() is drained every frame. A pointer going down is offered first to the
// overlays (topmost first) whose area covers the point, then to the topmost visible UI element
// under it (canvases by sortOrder, then hierarchy order: later siblings and children on top). The
// nearest control at or above that element takes the gesture (the pointer is captured by it
// until it comes up); an element that is not a control, or a control that does not react,
// swallows it, so an overlay panel blocks what is under it. Each pointer id captures on its own:
// two fingers hold two hold buttons. Keys go to KeyBindings (see key_binding.h) unless an
// overlay blocks keys. Headless runs do exactly the same, against the InputQueue's window size.
//
// Threading: main thread only. Cost: an idle frame (no events) is a pass over the elements and
// does not allocate.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/input.h"
#include "platform/core/module.h"
#include "platform/core/value.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_tree.h"

namespace sb {

class World;
class Registry;
class TextMeasurer;

// The window the UI is drawn into, for overlays.
struct UIViewport {
  int width = 1280;
  int height = 720;
  float scale = 1.0f;  // window px per reference px of a 1280×720 layout (the smaller ratio)
};

// Extra drawing and input on top of every canvas (banners, full-screen ads). Every member may be
// empty.
struct UIOverlay {
  // Appends this overlay's items after the canvases' (window px).
  std::function<void(UIDrawList&, const UIViewport&)> draw;
  // Whether the overlay takes pointers at this window point. A full-screen ad answers true
  // everywhere, which also cancels whatever a finger was holding in the UI beneath.
  std::function<bool(glm::vec2, const UIViewport&)> covers;
  // Pointer events of gestures that began on the overlay (down, moves, up).
  std::function<void(const PointerEvent&, const UIViewport&)> onPointer;
  // While true, key presses reach no KeyBinding (held keys are released).
  std::function<bool()> blocksKeys;
};

class UIModule : public Module {
 public:
  // `fontOverride`: font file from the settings ("" = SB_FONT, else fontconfig); see
  // text_measurer.h. `world` must outlive the module.
  explicit UIModule(World& world, std::string fontOverride = "");
  ~UIModule() override;

  // --- Input (frame step 1) ----------------------------------------------------------------
  void input(World& world) override;
  void sceneLoaded(World&) override { tree_.markDirty(); }
  // The element list must be rebuilt before the next use (UI components call this on wake-up
  // and destruction).
  void markDirty() { tree_.markDirty(); }
  // Ends pointer `pointer`'s gesture as if cancelled: held hold buttons release, no click.
  void cancelPointer(int32_t pointer);
  void cancelAllPointers();

  // The font measurer shared by every Text; created on first use.
  TextMeasurer& measurer();

  // --- Overlays ------------------------------------------------------------------------------
  // Adds an overlay above the canvases and the overlays added before it; returns its id.
  int addOverlay(UIOverlay overlay);
  // Removes an overlay; a gesture it had captured ends. Unknown ids are ignored.
  void removeOverlay(int id);
  UIViewport viewport() const;
  // The smallest target a finger is given, in window px: a control drawn smaller is also pressed
  // a little outside its edges (see UITree::hitTest). 0 (the default): exactly where it is drawn.
  void setMinTouchTarget(float windowPx) { minTouchTarget_ = windowPx; }

  // --- Draw list -------------------------------------------------------------------------------
  // Lays out and lists everything visible for a window of width × height pixels (see
  // ui_draw_list.h for the order and units). The renderer calls it once per drawn frame.
  const UIDrawList& buildDrawList(int width, int height);
  const UIDrawList& drawList() const { return drawList_; }

  // --- Scenario queries ------------------------------------------------------------------------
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

  // --- Pointer path ----------------------------------------------------------------------------
  // These push PointerEvents into world.input(); they take effect in the next frame's step 1,
  // exactly as a player's touches would (a covered button stays untouched).
  void pointerDown(int32_t pointer, glm::vec2 point);
  void pointerMove(int32_t pointer, glm::vec2 point);
  void pointerUp(int32_t pointer, glm::vec2 point);
  // Down and up at `point` in the same frame.
  void tap(glm::vec2 point, int32_t pointer = 0);
  // Taps the element's centre; false (nothing pushed) when it is not under a canvas.
  bool tapElement(const Component& element);
  // Puts a new pointer down on the hold button's centre and keeps it there; false when it is not
  // under a canvas or already held this way.
  bool holdElement(const HoldButton& button);
  // Lifts the pointer holdElement put down; false when there was none.
  bool releaseElement(const HoldButton& button);
  // Drags the slider to `value` as a finger would: down on its handle, along to the handle's
  // place for that value (the value is taken exactly when the slider receives it), then up.
  // False when it is not under a canvas.
  bool dragSlider(const Slider& slider, float value, int32_t pointer = 0);

 private:
  enum class CaptureKind { Swallowed, Overlay, Button, Hold, Slider };
  struct Capture {
    int32_t pointer = 0;
    CaptureKind kind = CaptureKind::Swallowed;
    int overlay = -1;
    Ref<Component> control;
    glm::vec2 last{0.0f};
    float grabOffset = 0.0f;  // a slider: where on its handle it was grabbed, from its centre
  };
  struct HeldKey {
    std::string key;
    Ref<KeyBinding> binding;
    Ref<Component> control;
    bool slider = false;
  };
  struct OverlayEntry {
    int id;
    UIOverlay overlay;
  };
  struct ExactDrag {
    int32_t pointer;
    glm::vec2 point;
    float value;
  };
  struct ScriptedHold {
    Ref<Component> button;
    int32_t pointer;
    glm::vec2 point;
  };

  void prepare();
  void dropStaleCaptures();
  void pointerEvent(const PointerEvent& e);
  void pointerPressed(const PointerEvent& e);
  void pointerMoved(Capture& c, const PointerEvent& e);
  void pointerReleased(Capture& c, const PointerEvent& e);
  UITree::Hit hitFor(const PointerEvent& e) const;
  void endCapture(Capture& c);
  void keyEvent(const KeyEvent& e);
  void stepHeldKeys(float realDt);
  void dragTo(Slider& slider, const UINode& node, int32_t pointer, glm::vec2 point,
              float grabOffset);
  int topOverlayAt(glm::vec2 point) const;
  bool keysBlocked() const;
  Capture* captureOf(int32_t pointer);
  const UINode* nodeOfComponent(const Component& c) const;
  bool controlVisible(const Component& c) const;
  void drawCanvasNode(const UINode& n, float scale);

  World& world_;
  std::string fontOverride_;
  std::unique_ptr<TextMeasurer> measurer_;
  UITree tree_;
  UIDrawList drawList_;
  std::vector<Capture> captures_;
  std::vector<HeldKey> heldKeys_;
  std::vector<std::string> keysDown_;
  std::vector<OverlayEntry> overlays_;
  std::vector<ExactDrag> exactDrags_;
  std::vector<ScriptedHold> scriptedHolds_;
  float minTouchTarget_ = 0.0f;
  int nextOverlayId_ = 1;
};

// Registers Canvas, UIRect, Image, Text, Button, HoldButton, Slider and KeyBinding.
void registerUiTypes(Registry& registry);

}  // namespace sb

#pragma once
// UIModule: the engine's UI, as a player touches it. Delivers pointer and key events to the
// controls in frame step 1, builds the draw list for the renderer and hosts overlays (the
// stand-in ads). Scenarios and the autopilot work it from outside, through the scripted driver
// (script/scripted_driver.h), with the same events a player's touches make.
//
// Sections: input (frame step 1) · overlays · draw list · what is on screen.
//
// Input: World::input() is drained every frame. A pointer going down is offered first to the
// overlays (topmost first) whose area covers the point, then to the topmost visible UI element
// under it (canvases by sortOrder, then hierarchy order: later siblings and children on top). The
// nearest control at or above that element takes the gesture (the pointer is captured by it
// until it comes up); an element that is not a control, or a control that does not react,
// swallows it, so an overlay panel blocks what is under it. Each pointer id captures on its own:
// two fingers hold two hold buttons. Keys go to KeyBindings (see key_binding.h) unless an
// overlay blocks keys: of the bindings of a key, only the topmost whose control a finger could
// press at its centre acts (a binding under a dialog or the pause panel waits). Keys no binding
// takes move and work the keyboard focus (ui_focus.h): Tab, Shift+Tab and the arrows move it,
// Return and Space work the focused control; a pointer going down hides it. A press reaches only
// a control that was on screen when the frame's events began: one that a click earlier in the
// same frame revealed (the next screen, or a panel's button where the last one stood) was not
// yet seen by the finger that pressed, and the press is swallowed. Headless runs do
// exactly the same, against the InputQueue's window size.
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
#include "platform/ui/texts.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_focus.h"
#include "platform/ui/ui_tree.h"

namespace sb {

class World;
class TextMeasurer;

// The language tables of the world's UI module; without one (a test's bare world), tables of the
// process read from the world's assets, in the fallback language.
Texts& texts(World& world);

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
  // While true, key presses reach no KeyBinding (held keys are released) ...
  std::function<bool()> blocksKeys;
  // ... and go here instead (key down only), so the keyboard can close what covers the screen.
  std::function<void(const KeyEvent&)> onKey;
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
  // The control the gesture of `pointer` holds now (a button pressed, a hold button held, a
  // slider dragged), null when that pointer is up, went to an overlay or was swallowed.
  const Component* pressedBy(int32_t pointer) const;

  // The font measurer shared by every Text; created on first use.
  TextMeasurer& measurer();

  // --- Language ------------------------------------------------------------------------------
  // The language tables, read from the world's assets on first use.
  Texts& texts();
  // Has the language follow the stored string `storedKey` (the player's choice: a language's
  // code; "" or an unknown code = no choice) and, when `system` is set, the system's languages
  // under it; checked at every input step, so a change shows in that frame. Without a call the
  // language stays the fallback (a scenario, the autopilot, a test).
  void followLanguage(std::string storedKey, bool system);
  // Settles the language now (the input step does it every frame).
  void settleLanguage();

  // --- Overlays ------------------------------------------------------------------------------
  // Adds an overlay above the canvases and the overlays added before it; returns its id.
  int addOverlay(UIOverlay overlay);
  // Removes an overlay; a gesture it had captured ends. Unknown ids are ignored.
  void removeOverlay(int id);
  UIViewport viewport() const;
  // The smallest target a finger is given, in window px: a control drawn smaller is also pressed
  // a little outside its edges (see UITree::hitTest). 0 (the default): exactly where it is drawn.
  void setMinTouchTarget(float windowPx) { minTouchTarget_ = windowPx; }
  // The target a press by `pointer` gets (the mouse, 0, none; a finger the minimum): overlays
  // that draw their own buttons grow them by it as the canvases' controls are.
  float touchTargetOf(int32_t pointer) const { return pointer > 0 ? minTouchTarget_ : 0.0f; }
  // The kinds of input the player has used so far (bits), for help that shows the controls in
  // the player's hands: a finger (or a touch screen the device has), the keyboard, the mouse, a
  // game controller (whose buttons arrive as keys: the window notes it).
  static constexpr unsigned kTouch = 1, kKeys = 2, kMouse = 4, kPad = 8;
  unsigned inputsUsed() const { return inputsUsed_; }
  void noteInput(unsigned kinds) { inputsUsed_ |= kinds; }
  // While set, the canvases are not drawn (they still take input), only the overlays: a replay
  // shows the run without the controls the replayed fingers work.
  void setCanvasesHidden(bool hidden) { canvasesHidden_ = hidden; }

  // --- Draw list -------------------------------------------------------------------------------
  // Lays out and lists everything visible for a window of width × height pixels (see
  // ui_draw_list.h for the order and units). The renderer calls it once per drawn frame.
  const UIDrawList& buildDrawList(int width, int height);
  const UIDrawList& drawList() const { return drawList_; }

  // --- What is on screen -----------------------------------------------------------------------
  // The control the keyboard's focus is on while its ring shows, else null.
  const Component* focused() const { return focus_.shown() ? focus_.focused() : nullptr; }
  // The elements laid out for the InputQueue's window size, as the next input step will see them.
  const UITree& laidOut();
  // Whether an overlay takes pointers at this window point (nothing beneath it would get them).
  bool overlayCovers(glm::vec2 point) const { return topOverlayAt(point) >= 0; }
  // Where the slider's handle centre sits, in window px, when the slider shows `fraction` of its
  // range (0 at its minimum, 1 at its maximum); nullopt when the slider is not under a canvas.
  std::optional<glm::vec2> handleCentre(const Slider& slider, float fraction);
  // A slider dragged by `pointer` to `point` takes the value this returns, when it returns one,
  // instead of the value the position gives. The scripted driver hooks in here so that a drag it
  // scripted lands on its value exactly; empty (the default), every drag follows the position.
  using ExactDragValue = std::function<std::optional<float>(int32_t pointer, glm::vec2 point)>;
  void setExactDragValue(ExactDragValue exact) { exactDragValue_ = std::move(exact); }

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
    bool focus = false;  // worked through the focus, without a binding
  };
  struct OverlayEntry {
    int id;
    UIOverlay overlay;
  };

  void prepare();
  void markShown();
  bool shownAtStepStart(const UINode& n) const;
  void dropStaleCaptures();
  void pointerEvent(const PointerEvent& e);
  void pointerPressed(const PointerEvent& e);
  void pointerMoved(Capture& c, const PointerEvent& e);
  void pointerReleased(Capture& c, const PointerEvent& e);
  UITree::Hit hitFor(const PointerEvent& e) const;
  void endCapture(Capture& c);
  void keyEvent(const KeyEvent& e);
  bool bindingTakes(const KeyEvent& e);
  bool focusTakes(const KeyEvent& e);
  void work(const UINode& n, const KeyEvent& e, const Ref<KeyBinding>& binding);
  void stepHeldKeys(float realDt);
  void dragTo(Slider& slider, const UINode& node, int32_t pointer, glm::vec2 point,
              float grabOffset);
  int topOverlayAt(glm::vec2 point) const;
  bool keysBlocked() const;
  Capture* captureOf(int32_t pointer);
  const UINode* nodeOfComponent(const Component& c) const;
  bool controlVisible(const Component& c) const;
  void drawCanvasNode(const UINode& n, float scale);

  void showLanguage();

  World& world_;
  std::string fontOverride_;
  Texts texts_;
  std::string languageKey_;
  std::vector<std::string> systemLanguages_;
  std::string languageChosen_;  // the stored choice the language was last settled on
  std::unique_ptr<TextMeasurer> measurer_;
  UITree tree_;
  UIFocus focus_;
  UIDrawList drawList_;
  std::vector<Capture> captures_;
  std::vector<HeldKey> heldKeys_;
  std::vector<std::string> keysDown_;
  std::vector<OverlayEntry> overlays_;
  ExactDragValue exactDragValue_;
  float minTouchTarget_ = 0.0f;
  bool canvasesHidden_ = false;
  int nextOverlayId_ = 1;
  uint64_t step_ = 0;
  unsigned inputsUsed_ = 0;  // input steps so far; see UIComponent::shownAtStep_
};

}  // namespace sb

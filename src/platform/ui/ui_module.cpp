// UIModule. Sections: set-up · language · overlays · draw list · what is on screen. The input
// routing (input, pointers, keys, the keyboard focus) is in ui_input.cpp.
#include "platform/ui/ui_module.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font_search.h"
#include "platform/ui/handle_travel.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/slider.h"
#include "platform/ui/system_languages.h"
#include "platform/ui/text.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/ui_rect.h"

namespace sb {

using ui_detail::HandleTravel;

// --- Set-up ----------------------------------------------------------------------------------

UIModule::UIModule(World& world, std::string fontOverride)
    : world_(world), fontOverride_(std::move(fontOverride)) {
  captures_.reserve(10);
  heldKeys_.reserve(8);
  keysDown_.reserve(8);
}

UIModule::~UIModule() = default;

TextMeasurer& UIModule::measurer() {
  if (!measurer_) measurer_ = std::make_unique<TextMeasurer>(fontOverride_, &world_.log());
  return *measurer_;
}

// --- Language ------------------------------------------------------------------------------

Texts& texts(World& world) {
  if (UIModule* ui = world.module<UIModule>()) return ui->texts();
  static Texts standalone;
  if (standalone.languages().empty()) standalone.open(world.assetsDir(), &world.log());
  return standalone;
}

Texts& UIModule::texts() {
  if (!texts_.opened()) texts_.open(world_.assetsDir(), &world_.log());
  return texts_;
}

void UIModule::followLanguage(std::string storedKey, bool system) {
  languageKey_ = std::move(storedKey);
  systemLanguages_ = system ? systemLanguages() : std::vector<std::string>{};
  languageChosen_ = "\n";  // settles at the next step, whatever is stored
  settleLanguage();
}

void UIModule::settleLanguage() {
  if (languageKey_.empty()) return;
  const std::string& chosen = world_.store().getString(languageKey_);
  if (chosen == languageChosen_) return;
  Texts& t = texts();
  std::vector<std::string> wanted = systemLanguages_;
  if (!chosen.empty()) wanted.insert(wanted.begin(), chosen);
  const std::string code = t.pick(wanted);
  // A language in a font of its own that is still on its way (the browser fetches it when first
  // asked) waits for it in the language shown now: no frame shows its texts without their glyphs.
  const std::string& family = t.fontOf(code);
  if (!family.empty() && !measurer().familyReady(family) && familyFontsArriveLate()) return;
  languageChosen_ = chosen;
  const uint32_t before = t.generation();
  if (!t.use(code) || t.generation() == before) return;
  world_.log().write("texts: " + t.nameOf(code) + " (" + code + ")");
  tellLanguageShown(code);
  showLanguage();
}

// Every labelled text, shown or not yet, takes the new language, and the font with it.
void UIModule::showLanguage() {
  measurer().useFamily(texts_.font());
  for (const auto& o : world_.objects())
    for (const auto& c : o->components())
      if (auto* t = dynamic_cast<Text*>(c.get())) t->showKeyText();
  tree_.markDirty();
}

void UIModule::prepare() {
  tree_.refresh(world_);
  tree_.layout(world_.input().width, world_.input().height);
}

// --- Overlays --------------------------------------------------------------------------------

int UIModule::addOverlay(UIOverlay overlay) {
  int id = nextOverlayId_++;
  overlays_.push_back({id, std::move(overlay)});
  return id;
}

void UIModule::removeOverlay(int id) {
  for (size_t i = 0; i < captures_.size();) {
    if (captures_[i].kind == CaptureKind::Overlay && captures_[i].overlay == id)
      captures_.erase(captures_.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  std::erase_if(overlays_, [id](const OverlayEntry& o) { return o.id == id; });
}

UIViewport UIModule::viewport() const {
  UIViewport v;
  v.width = std::max(world_.input().width, 1);
  v.height = std::max(world_.input().height, 1);
  v.scale = std::min(static_cast<float>(v.width) / 1280.0f, static_cast<float>(v.height) / 720.0f);
  return v;
}

int UIModule::topOverlayAt(glm::vec2 point) const {
  if (overlays_.empty()) return -1;
  UIViewport v = viewport();
  for (size_t i = overlays_.size(); i-- > 0;)
    if (overlays_[i].overlay.covers && overlays_[i].overlay.covers(point, v))
      return static_cast<int>(i);
  return -1;
}

// --- Draw list -------------------------------------------------------------------------------

const UIDrawList& UIModule::buildDrawList(int width, int height) {
  settleLanguage();  // a choice made in this frame's input shows in this frame's picture
  tree_.refresh(world_);
  tree_.layout(width, height);
  drawList_.clear();
  for (int ci : tree_.drawOrder()) {
    if (canvasesHidden_) break;
    const UICanvasRun& run = tree_.canvases()[ci];
    if (!run.canvas->isActiveAndEnabled()) continue;
    for (size_t i = run.first; i < run.last; ++i) {
      const UINode& n = tree_.nodes()[i];
      if (n.object->activeInHierarchy()) drawCanvasNode(n, run.scale);
    }
  }
  focus_.draw(tree_, drawList_);
  if (!overlays_.empty()) {
    UIViewport v;
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);
    v.scale =
        std::min(static_cast<float>(v.width) / 1280.0f, static_cast<float>(v.height) / 720.0f);
    for (const OverlayEntry& o : overlays_)
      if (o.overlay.draw) o.overlay.draw(drawList_, v);
  }
  return drawList_;
}

// One object's items: its image (tinted by its button), its slider parts, then its text.
void UIModule::drawCanvasNode(const UINode& n, float scale) {
  const WindowRect& r = n.window;
  if (n.image && n.image->enabled()) {
    glm::vec4 c = n.image->rgba();
    if (n.button) c *= glm::vec4(n.button->tint(), 1.0f);
    if (n.hold) c *= glm::vec4(n.hold->tint(), 1.0f);
    drawList_.addRect(r.x, r.y, r.w, r.h, c, n.image->cornerRadius * scale,
                      glm::vec4(n.image->outlineColor, n.image->outlineAlpha),
                      n.image->outlineWidth * scale);
  }
  if (n.slider && n.slider->enabled()) {
    const Slider& s = *n.slider;
    if (!n.image) drawList_.addRect(r.x, r.y, r.w, r.h, glm::vec4(s.trackColor, 1.0f));
    // The fill runs from the minimum end to the handle's centre; the handle stays inside the
    // slider's rectangle, where a press reaches it.
    const HandleTravel travel(s, r, scale);
    const float centre = travel.centreAt(s.normalized());
    const float handle = travel.size;
    if (s.vertical) {
      const float bottom = r.y + r.h;
      drawList_.addRect(r.x, centre, r.w, bottom - centre, glm::vec4(s.fillColor, 1.0f));
      drawList_.addRect(r.x, centre - handle * 0.5f, r.w, handle, glm::vec4(s.handleColor, 1.0f),
                        handle * 0.2f);
    } else {
      drawList_.addRect(r.x, r.y, centre - r.x, r.h, glm::vec4(s.fillColor, 1.0f));
      drawList_.addRect(centre - handle * 0.5f, r.y, handle, r.h, glm::vec4(s.handleColor, 1.0f),
                        handle * 0.2f);
    }
  }
  if (n.text && n.text->enabled() && !n.text->text.empty()) {
    Text& t = *n.text;
    drawList_.addText(t.text, r.x, r.y, r.w, r.h, t.fontSize * scale, t.rgba(), t.align, t.bold,
                      t.measuredSize().x * scale);
  }
}

// --- What is on screen -----------------------------------------------------------------------

const UITree& UIModule::laidOut() {
  prepare();
  return tree_;
}

std::optional<glm::vec2> UIModule::handleCentre(const Slider& slider, float fraction) {
  prepare();
  const UINode* n = nodeOfComponent(slider);
  if (!n) return std::nullopt;
  const WindowRect& r = n->window;
  const HandleTravel travel(slider, r, tree_.canvases()[n->canvas].scale);
  const float a = travel.centreAt(fraction);
  return slider.vertical ? glm::vec2(r.x + r.w * 0.5f, a) : glm::vec2(a, r.y + r.h * 0.5f);
}

}  // namespace sb

#pragma once
// Registration of the UI's component types (Canvas, UIRect, Image, Text, Button, HoldButton,
// Slider, KeyBinding).

namespace sb {

class Registry;

void registerUiTypes(Registry& registry);

}  // namespace sb

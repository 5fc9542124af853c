#pragma once
// Registration of the tween module's component types (TweenMove). The TweenModule itself is added
// to the world by the app, before the AnimModule, so that tweens run before animators.

namespace sb {

class Registry;

void registerTweenTypes(Registry& registry);

}  // namespace sb

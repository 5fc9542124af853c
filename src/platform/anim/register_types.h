#pragma once
// Registration of the anim module's component types (Animator).

namespace sb {

class Registry;

void registerAnimTypes(Registry& registry);

}  // namespace sb

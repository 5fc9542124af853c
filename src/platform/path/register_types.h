#pragma once
// Registration of the path module's component types: Path, PathFollower, PathPositioner and
// Coupling. The app calls it once, with the other modules' registrations, before loading scenes.

namespace sb {

class Registry;

void registerPathTypes(Registry& registry);

}  // namespace sb

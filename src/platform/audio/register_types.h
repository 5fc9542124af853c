#pragma once
// Registration of the audio module's component types.

namespace sb {

class Registry;

// Registers AudioSource (fields clip, loop, volume, playOnAwake, pitch; operations Play, Stop).
void registerAudioTypes(Registry& registry);

}  // namespace sb

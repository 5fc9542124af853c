// The audio module's entry in the component registry.

#include "platform/audio/register_types.h"

#include "platform/audio/audio_source.h"
#include "platform/core/type_registry.h"

namespace sb {

void registerAudioTypes(Registry& registry) {
  registry.add<AudioSource>();
}

}  // namespace sb

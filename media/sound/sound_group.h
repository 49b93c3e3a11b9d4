// The sound and video group as the engine asks for it (engine/media_group.h).
// The program's entry installs it in every engine it makes.
#pragma once
#include "engine/media_group.h"

namespace vks::sound {

// The group's one instance (the playback it drives is one per process).
MediaGroup& soundGroup();

}  // namespace vks::sound

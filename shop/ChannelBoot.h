#pragma once
#include "platform/ChannelSdk.h"
#include "platform/Engine.h"

namespace anvil {

// Initialises the channel SDK of the context with the scene's two receivers, when there is one.
inline void InitialiseChannel(Engine& engine) {
  if (auto* sdk = engine.Service<IChannelSdk>()) sdk->Initialise("AdVedioCallBack", "PayCallback");
}

}  // namespace anvil

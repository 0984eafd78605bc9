// The cloud payload applied to the game, as a cloud load or a restore from the backup does: the input is
// the payload's JSON text; a payload the game refuses changes nothing, one it takes is written into the
// save, and the game then starts on that save, plays and quits with an intact file.
#include "fuzz/FuzzGame.h"
#include "online/OrvikManager.h"
#include "platform/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace anvil;
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  const std::string payload(fuzz::Text(data, size));
  const std::filesystem::path dir = fuzz::FreshSaveDir();
  bool taken = false;
  {
    GameSession game(fuzz::GameOptions(dir));
    game.Start();
    game.Frames(1);
    OrvikManager* orvik = nullptr;
    game.GetEngine().ForEachObject([&](GameObject& o) {
      if (!orvik) orvik = o.GetComponent<OrvikManager>();
    });
    fuzz::Require(orvik != nullptr, "the main scene has its service manager");
    taken = orvik->JsonLoad(payload);
    fuzz::Require(taken == OrvikManager::ParsePayload(payload).has_value(), "the payload is taken exactly when it reads");
  }
  fuzz::RequireIntactSave(dir);
  if (taken) {
    fuzz::PlayAndQuit(dir, 30);
    fuzz::RequireIntactSave(dir);
  }
  return 0;
}

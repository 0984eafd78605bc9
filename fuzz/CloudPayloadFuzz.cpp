// The cloud payload applied to the game, as a cloud load or a restore from the backup does: the input is
// the payload's JSON text; a payload the game refuses changes nothing, one it takes is written into the
// save, and the game then starts on that save, plays and writes it back intact. One game serves every
// input.
#include "fuzz/FuzzGame.h"
#include "online/OrvikManager.h"
#include "platform/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace anvil;
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  const std::string payload(fuzz::Text(data, size));
  fuzz::KeptGame& game = fuzz::KeptGame::Get();
  game.Clear();
  game.Start();
  OrvikManager* orvik = nullptr;
  game.Session().GetEngine().ForEachObject([&](GameObject& o) {
    if (!orvik) orvik = o.GetComponent<OrvikManager>();
  });
  fuzz::Require(orvik != nullptr, "the main scene has its service manager");
  const bool taken = orvik->JsonLoad(payload);
  fuzz::Require(taken == OrvikManager::ParsePayload(payload).has_value(), "the payload is taken exactly when it reads");
  fuzz::RequireIntactSave(game.Dir());
  if (taken) {
    // The load sealed the store it wrote through, as until the next start: that start is a new store.
    game.Start();
    game.PlayAndSave(30);
    fuzz::RequireIntactSave(game.Dir());
  }
  game.Finish();
  return 0;
}

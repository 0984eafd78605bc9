// The game's readers of the save: the input is the body of "Save.txt" (its tag lines; the harness adds
// the header with the right length and checksum, so every input reaches the game), and the game starts on
// it, plays a few frames and writes its state. Whatever the tags hold, nothing crashes, nothing runs away,
// and what the game writes back is an intact save that starts again. One game serves every input.
#include "fuzz/FuzzGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace anvil;
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  const std::string_view body = fuzz::Text(data, size);
  const std::string header = "ANVIL-SAVE v1 len=" + std::to_string(body.size()) + " crc32=";
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(Crc32(body)));
  fuzz::KeptGame& game = fuzz::KeptGame::Get();
  game.Clear();
  fuzz::WriteFile(game.Dir() / "Save.txt", header + crc + "\n" + std::string(body));
  game.Start();
  game.PlayAndSave(30);
  fuzz::RequireIntactSave(game.Dir());
  // The save the game wrote starts a second time.
  game.Start();
  game.PlayAndSave(2);
  fuzz::RequireIntactSave(game.Dir());
  game.Finish();
  return 0;
}

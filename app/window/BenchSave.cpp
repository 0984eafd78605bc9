/*
 * Fills a save store with fixed values for a game far along, then flushes it; a write or flush
 * that fails ends it with an exception.
 */
#include "app/window/BenchSave.h"

#include <stdexcept>
#include <string>

#include "platform/SaveFileStore.h"

namespace anvil {

void WriteLateGameSave(const std::filesystem::path& dir) {
  constexpr int kKinds = 4, kPieces = 20, kHighest = 60;
  SaveFileStore store(dir);
  auto put = [&store](const std::string& tag, SaveValue value) {
    if (IoStatus s = store.Write("Save.txt?tag=" + tag, std::move(value)); !s.ok()) {
      throw std::runtime_error("cannot write the benchmark's save: " + s.message);
    }
  };
  put("PFir", true);
  put("Coin", 4.0e15);
  put("Dia", 90000.0);
  put("CurCp", 8);
  put("CurSg", 40);
  put("ChapNum", 8);
  for (int k = 0; k < kKinds; ++k) {
    const std::string kind = std::to_string(k);
    put("MMTLv" + kind, kHighest);
    // Spreads the values from 42 to 59, below kHighest: the first three pieces of kind 0 get 59,
    // 52 and 45.
    for (int i = 0; i < kPieces; ++i) put(kind + "FLv" + std::to_string(i), kHighest - 1 - (i * 7 + k * 3) % 18);
    put("LC" + kind, kPieces);
    put("CurPN" + kind, kPieces);
  }
  if (IoStatus s = store.Flush(); !s.ok()) throw std::runtime_error("cannot write the benchmark's save: " + s.message);
}

}  // namespace anvil

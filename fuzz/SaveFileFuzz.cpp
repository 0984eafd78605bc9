// The tagged file reader (the save file and the preference file share it): any bytes give Ok, Missing or
// Damaged, never a crash; what reads as Ok writes back to the same bytes and reads back the same.
#include "fuzz/FuzzSupport.h"
#include "platform/SaveFileStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace anvil;
  const LoadResult loaded = DecodeSaveFile(fuzz::Text(data, size));
  if (!loaded.ok()) {
    fuzz::Require(loaded.status == LoadStatus::Damaged && !loaded.reason.empty(), "a refused file says why");
    return 0;
  }
  const std::string again = EncodeSaveFile(loaded.data);
  const LoadResult reread = DecodeSaveFile(again);
  fuzz::Require(reread.ok() && reread.data == loaded.data, "a file read as Ok writes back to the same tags");
  // A float or double written back may take another spelling (1e2 for 100); the tags are what must agree.
  fuzz::Require(EncodeSaveFile(reread.data) == again, "writing is stable");
  return 0;
}

/*
 * Sets a chapter map's lock and ring objects from the stage manager's unlock test and the
 * generator's current chapter.
 */
#include "ui/ChapterMap.h"

#include "combat/Generator.h"
#include "combat/StageManager.h"
#include "platform/GameObject.h"

namespace anvil {
namespace {

void Show(GameObject* object, bool shown) {
  // Refresh runs every frame, so SetActive is called only on a change.
  if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

}  // namespace

void ChapterMap::Refresh() {
  if (!_stageManager || !_generator) return;
  const bool inDungeon = _generator->_special;
  for (int k = 1; k <= CHAPTER_COUNT; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    Show(_lock[i], !_stageManager->ChapterUnlocked(k));
    Show(_current[i], !inDungeon && _generator->_curChapter == k);
  }
  Show(_dungeonCurrent, inDungeon);
}

}  // namespace anvil

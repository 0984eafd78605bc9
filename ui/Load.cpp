#include "ui/Load.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UiImage.h"

namespace anvil {

void Load::LoadStart(const std::string& sceneName) {
  if (_isDone) {
    Log::Debug("a scene load is already under way; " + sceneName + " ignored");
    return;
  }
  _isDone = true;
  _fTime = 0.0f;
  if (_slider) _slider->SetFillAmount(0.0f);
  SetActiveIf(_loading, true);
  StartRoutine(Loading(sceneName));
}

Routine Load::Loading(std::string sceneName) {
  // The engine builds a scene within one frame, so its own progress is whole at once; the bar follows the
  // time shown.
  while (_fTime < LOAD_SECONDS) {
    co_await NextFrame();
    _fTime += GetEngine().DeltaTime();
    if (_slider) _slider->SetFillAmount(std::min(1.0f, _fTime / LOAD_SECONDS));
  }
  if (!GetEngine().LoadScene(sceneName)) {
    Log::Error("the loading screen cannot open scene " + sceneName);
    _isDone = false;
    SetActiveIf(_loading, false);
  }
}

}  // namespace anvil

#include "shop/AdVedioCallBack.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/CautionPopups.h"

namespace anvil {

AdVedioCallBack* AdVedioCallBack::current_ = nullptr;

AdVedioCallBack::AdVedioCallBack() { SetPhases(0); }

AdVedioCallBack::~AdVedioCallBack() {
  if (current_ == this) current_ = nullptr;
}

void AdVedioCallBack::OnCreate() { current_ = this; }

void AdVedioCallBack::OnDestroy() {
  if (current_ == this) current_ = nullptr;
}

void AdVedioCallBack::handleResult(const std::string& result) {
  if (AdTrue.Empty()) return;
  const bool watched = result == "1";
  // Taken before the listeners run: one of them may destroy this receiver.
  Engine& engine = GetEngine();
  AdTrue.RunOnce(watched);
  if (watched) return;
  if (auto* popups = engine.Service<ICautionPopups>()) {
    popups->ShowCaution(CAUTION_ADVERT_FAILED);
  } else {
    Log::Warning("advert failed; caution popup 9 not shown: no caution popup service");
  }
}

}  // namespace anvil

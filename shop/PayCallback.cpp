#include "shop/PayCallback.h"

namespace anvil {

PayCallback* PayCallback::current_ = nullptr;

PayCallback::PayCallback() { SetPhases(0); }

PayCallback::~PayCallback() {
  if (current_ == this) current_ = nullptr;
}

void PayCallback::OnCreate() { current_ = this; }

void PayCallback::OnDestroy() {
  if (current_ == this) current_ = nullptr;
}

void PayCallback::handleResult(const std::string& result) {
  if (PayTrue.Empty()) return;
  PayTrue.RunOnce(result.starts_with("1"));
}

}  // namespace anvil

#include "backend/EventHandler.h"

#include "backend/Configure.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"

namespace anvil::PlayORVIK {

PlayORVIKDelegate EventHandler::SlotHandler(RoutedSlot slot) const {
  switch (slot) {
    case RoutedSlot::None: return {};
    case RoutedSlot::Access: return OnAccessDelegate;
    case RoutedSlot::Coupon: return OnCouponDelegate;
    case RoutedSlot::Postbox: return OnPostboxDelegate;
    case RoutedSlot::Forum: return OnForumDelegate;
    case RoutedSlot::Storage: return OnStorageDelegate;
  }
  return {};
}

bool EventHandler::ValidationHash(std::string_view message, std::string_view hash, const Keys& keys) {
  return Crypto::ConstantTimeEquals(hash, HashMessage(message, keys.secretKey));
}

ResultType EventHandler::Receive(ReplyKind kind, std::string_view text, const ReplyContext& context,
                                 const PlayORVIKDelegate& target) {
  ResultDictionary result = ReadReply(kind, text, context);
  const ResultType status = StatusOf(result);
  PreferenceStore* prefs = GetEngine().Service<PreferenceStore>();
  if (prefs && (kind == ReplyKind::Init || kind == ReplyKind::InitWithForum) && status == ResultType::SUCCESS) {
    if (IoStatus s = prefs->SetString(Configure::ACCESS_TOKEN, result["token"].get<std::string>()); !s.ok()) {
      Log::Warning("the access token was not stored: " + s.message);
    }
  }
  if (prefs && status == ResultType::ERROR && result.value("message", "") == CODE_TOKEN_REFUSED) {
    Log::Info("the backend refused the stored access token; a new one is asked for with the next request");
    if (IoStatus s = prefs->DeleteKey(Configure::ACCESS_TOKEN); !s.ok()) Log::Warning(s.message);
  }
  if (!target) return status;
  try {
    target(result);
  } catch (const std::exception& e) {
    Log::Warning(std::string("a backend result handler failed: ") + e.what());
  }
  return status;
}

}  // namespace anvil::PlayORVIK

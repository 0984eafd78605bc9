/*
 * Turns reply texts into results for the game and runs the screen capture routine. Receive parses
 * a reply, updates the stored access token, and only then calls the target, so a handler that
 * sends another request meets the updated token. Handler exceptions derived from std::exception
 * are logged and stop here.
 */
#include "backend/EventHandler.h"

#include "backend/Configure.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/ScreenCapture.h"

#include <memory>
#include <optional>

namespace anvil::PlayORVIK {

// The handler is returned as a copy, so a request holding it is unaffected when the slot is
// refilled later.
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

void EventHandler::Screenshot() { StartRoutine(ScreenshotRequest()); }

Routine EventHandler::ScreenshotRequest() {
  IScreenCapture* capture = GetEngine().Service<IScreenCapture>();
  if (!capture) {
    Log::Info("there is no screen to capture here");
    co_return;
  }
  // Shared ownership keeps the result alive if the callback outlasts this routine. An unset
  // optional means still waiting; a set but empty vector means the capture failed.
  auto shot = std::make_shared<std::optional<std::vector<std::uint8_t>>>();
  capture->Capture([shot](std::vector<std::uint8_t> jpeg) { *shot = std::move(jpeg); });
  while (!*shot) co_await NextFrame();
  if ((*shot)->empty()) {
    Log::Warning("the screen capture gave no picture");
    co_return;
  }
  try {
    if (OnScreenshotDelegate) OnScreenshotDelegate(**shot);
  } catch (const std::exception& e) {
    Log::Warning(std::string("a screen capture handler failed: ") + e.what());
  }
}

bool EventHandler::ValidationHash(std::string_view message, std::string_view hash, const Keys& keys) {
  return Crypto::ConstantTimeEquals(hash, HashMessage(message, keys.secretKey));
}

ResultType EventHandler::Receive(ReplyKind kind, std::string_view text, const ReplyContext& context,
                                 const PlayORVIKDelegate& target) {
  ResultDictionary result = ReadReply(kind, text, context);
  const ResultType status = StatusOf(result);
  PreferenceStore* prefs = GetEngine().Service<PreferenceStore>();
  // Only the two access reply kinds carry a token to keep, and only on success.
  if (prefs && (kind == ReplyKind::Init || kind == ReplyKind::InitWithForum) && status == ResultType::SUCCESS) {
    if (IoStatus s = prefs->SetString(Configure::ACCESS_TOKEN, result["token"].get<std::string>()); !s.ok()) {
      Log::Warning("the access token was not stored: " + s.message);
    }
  }
  // Any reply kind can report a refused token, so the kind is not tested here.
  if (prefs && status == ResultType::ERROR && result.value("message", "") == CODE_TOKEN_REFUSED) {
    Log::Info("the backend refused the stored access token; a new one is asked for with the next request");
    if (IoStatus s = prefs->DeleteKey(Configure::ACCESS_TOKEN); !s.ok()) Log::Warning(s.message);
  }
  // An empty target drops the result, but the token changes above have already been made and the
  // status is still returned.
  if (!target) return status;
  try {
    target(result);
  } catch (const std::exception& e) {
    Log::Warning(std::string("a backend result handler failed: ") + e.what());
  }
  return status;
}

}  // namespace anvil::PlayORVIK

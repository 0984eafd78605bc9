#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "backend/Replies.h"
#include "platform/Component.h"

namespace anvil::PlayORVIK {

// How the game receives a backend result.
using PlayORVIKDelegate = std::function<void(const ResultDictionary& value)>;
// How the game receives a screen capture (JPEG bytes).
using PlayORVIKScreenshotDelegate = std::function<void(const std::vector<std::uint8_t>& value)>;

// The routed result slot a request family delivers to when it is sent without a callback (None: the
// operation has a callback form only, and a result without one is dropped).
enum class RoutedSlot { None, Access, Coupon, Postbox, Forum, Storage };

// The reply side of the backend client, on the "PlayORVIK" object: the routed result slots the game fills
// before a request of the routed form, and the one place where reply texts become results. Each slot starts
// as a handler that does nothing, so a result nobody asked for is dropped.
class EventHandler : public Component {
 public:
  EventHandler() { SetPhases(0); }

  // Screen captures.
  PlayORVIKScreenshotDelegate OnScreenshotDelegate = [](const std::vector<std::uint8_t>&) {};
  // Access replies.
  PlayORVIKDelegate OnAccessDelegate = [](const ResultDictionary&) {};
  // Coupon replies.
  PlayORVIKDelegate OnCouponDelegate = [](const ResultDictionary&) {};
  // Replies of the postbox endpoints (list, use, send, send to a friend, clear, subscription register).
  PlayORVIKDelegate OnPostboxDelegate = [](const ResultDictionary&) {};
  // Forum replies.
  PlayORVIKDelegate OnForumDelegate = [](const ResultDictionary&) {};
  // Storage save and load replies.
  PlayORVIKDelegate OnStorageDelegate = [](const ResultDictionary&) {};

  // Starts the capture routine: at the end of this frame the screen, as JPEG bytes, goes to
  // OnScreenshotDelegate. Where there is no screen (a headless driver) nothing is delivered and a line is logged.
  void Screenshot();

  // The handler a routed slot holds now; a request of the routed form takes it when it is sent.
  PlayORVIKDelegate SlotHandler(RoutedSlot slot) const;

  // Reads a reply text for one handler and delivers the result to `target`, once. A successful access
  // reply stores its token first; a reply refusing the stored token removes it, so the next request asks
  // for a new one. An exception from `target` is written to the log and not delivered again.
  ResultType Receive(ReplyKind kind, std::string_view text, const ReplyContext& context, const PlayORVIKDelegate& target);

  // True when `hash` is the signature of `message` under the secret key.
  static bool ValidationHash(std::string_view message, std::string_view hash, const Keys& keys);

 private:
  Routine ScreenshotRequest();
};

}  // namespace anvil::PlayORVIK

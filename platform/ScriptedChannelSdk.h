#pragma once
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ChannelSdk.h"

namespace anvil {

// A channel stand-in that answers from a script, for tests and `anvil-cli --channel approve|decline|none`.
// Each payment or advert takes the next explicit result queued for its kind, as it stands; with none queued
// the mode answers: approve a paid purchase (recorded in the ledger; "1" for an advert), decline "0", none
// never (like a device without the channel). Answers arrive at
// the end of the next frame, never inside the call. Invalid codes and positions fail in every mode.
class ScriptedChannelSdk final : public ChannelSdkBase {
 public:
  enum class Mode { Approve, Decline, None };

  // The mode named "approve", "decline" or "none"; nullopt for any other text. Used by the command line.
  static std::optional<Mode> ParseMode(std::string_view text);
  // The name of a mode as ParseMode reads it.
  static const char* ModeName(Mode mode);

  // A stand-in calling the channel's entry class `entryClass` (empty: every call does nothing).
  ScriptedChannelSdk(Engine& engine, Mode mode, std::string entryClass);

  Mode GetMode() const { return mode_; }
  // Changes how later requests without an explicit result are answered.
  void SetMode(Mode mode) { mode_ = mode; }
  // Queues the exact text the next payment request is answered with, ahead of the mode.
  void QueuePaymentResult(std::string result) { payments_.push_back(std::move(result)); }
  // Queues the exact text the next advert request is answered with, ahead of the mode.
  void QueueAdvertResult(std::string result) { adverts_.push_back(std::move(result)); }
  // Sends a payment or advert result that no request asked for, delivered like any answer (at the end
  // of the next frame): a stray or repeated result as a device may deliver one.
  void SendPaymentResult(std::string result) { AnswerPayment(std::move(result)); }
  void SendAdvertResult(std::string result) { AnswerAdvert(std::move(result)); }

 protected:
  void OnPayment(const std::string& code, const std::string& payload, bool offer) override;
  void OnAdvert(int position, int level) override;

 private:
  // The scripted answer for the next request of one kind; nullopt: no answer at all.
  std::optional<std::string> NextAnswer(std::deque<std::string>& explicitResults) const;

  Mode mode_;
  std::deque<std::string> payments_;
  std::deque<std::string> adverts_;
};

}  // namespace anvil

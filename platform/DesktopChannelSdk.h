#pragma once
#include <optional>
#include <string>

#include "platform/ChannelSdk.h"
#include "platform/Event.h"

namespace anvil {

// What a desktop channel request asks the player to decide.
enum class ChannelOfferKind { Payment, Subscription, Advert };

// One open request of the desktop stand-in, as the window shows it.
struct ChannelOffer {
  ChannelOfferKind kind = ChannelOfferKind::Payment;
  std::string productCode;  // payments and subscriptions
  std::string payload;      // payments and subscriptions: what the game sent with the charge
  int position = 0;         // adverts
  int level = 0;            // adverts, passed through
  std::string description;  // one line for the simulated store or advert screen
};

// The desktop channel stand-in: every payment or advert becomes an offer the player accepts or declines
// through the game's window (a simulated store or advert screen). An accepted payment answers its purchase
// (recorded in the ledger, "1|token|code|payload"); an
// accepted advert plays for a simulated viewing time of frame time and then answers "1"; a declined
// offer, or an advert closed while playing, answers "0". Only one offer is open at a time: a request
// while one is open or playing is answered as failed and leaves the open one as it is. Answers arrive at
// the end of a later frame, as from the device.
class DesktopChannelSdk final : public ChannelSdkBase {
 public:
  // A stand-in calling the channel's entry class `entryClass` (empty: every call does nothing); adverts
  // play for `advertSeconds`.
  DesktopChannelSdk(Engine& engine, std::string entryClass, float advertSeconds = 2.0f);

  // The offer waiting for the player's decision, or nullptr (none open, or an advert already playing).
  const ChannelOffer* PendingOffer() const { return state_ == State::Offered ? &*offer_ : nullptr; }
  // True while an accepted advert is playing.
  bool Viewing() const { return state_ == State::Viewing; }
  // Seconds of frame time the playing advert still needs; 0 when none plays.
  float ViewingRemaining() const { return state_ == State::Viewing ? remaining_ : 0.0f; }

  // The player accepts the pending offer; false when none is pending.
  bool Accept();
  // The player declines the pending offer or closes the playing advert; false when neither is open.
  bool Decline();

  // Raised when an offer opens, so the window can show the simulated store or advert.
  Event<const ChannelOffer&> OfferOpened;
  // Raised when an offer is done with (accepted payment, declined, advert finished or closed).
  Event<const ChannelOffer&> OfferClosed;

 protected:
  void OnPayment(const std::string& code, const std::string& payload, bool offer) override;
  void OnAdvert(int position, int level) override;
  void OnFrame(float deltaTime) override;
  void OnQuitting() override { Decline(); }

 private:
  enum class State { Idle, Offered, Viewing };

  // True (and the request answered as failed) when an offer is already open.
  bool RefuseWhileBusy(bool advert);
  void Open(ChannelOffer offer);
  void Close();

  float advertSeconds_;
  State state_ = State::Idle;
  std::optional<ChannelOffer> offer_;
  float remaining_ = 0.0f;
  uint64_t acceptFrame_ = 0;
};

}  // namespace anvil

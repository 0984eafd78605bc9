/*
 * Holds one payment or advert request at a time as an open offer and answers it once the player
 * has decided. `state_` goes from Idle to Offered, then straight back to Idle for a payment, or
 * through Viewing while an accepted advert plays. `offer_` has a value whenever `state_` is not
 * Idle, which is why the other methods test `state_` before they dereference it. Accept, Decline
 * and OnFrame send the answer first and call Close last.
 */
#include "platform/DesktopChannelSdk.h"

#include <utility>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace anvil {

DesktopChannelSdk::DesktopChannelSdk(Engine& engine, std::string entryClass, float advertSeconds)
    : ChannelSdkBase(engine, std::move(entryClass)), advertSeconds_(advertSeconds) {}

bool DesktopChannelSdk::RefuseWhileBusy(bool advert) {
  if (state_ == State::Idle) return false;
  Log::Info("channel: a store or advert screen is already open; the new request is answered as failed");
  if (advert) {
    AnswerAdvert(CHANNEL_RESULT_FAILURE);
  } else {
    AnswerPayment(CHANNEL_RESULT_FAILURE);
  }
  return true;
}

void DesktopChannelSdk::OnPayment(const std::string& code, const std::string& payload, bool offer) {
  if (RefuseWhileBusy(false)) return;
  ChannelOffer open;
  open.kind = offer ? ChannelOfferKind::Subscription : ChannelOfferKind::Payment;
  open.productCode = code;
  open.payload = payload;
  open.description = offer ? "Simulated store: subscribe to offer " + code + "?"
                           : "Simulated store: pay for product " + code + "?";
  Open(std::move(open));
}

void DesktopChannelSdk::OnAdvert(int position, int level) {
  if (RefuseWhileBusy(true)) return;
  ChannelOffer open;
  open.kind = ChannelOfferKind::Advert;
  open.position = position;
  open.level = level;
  open.description = "Simulated advert (position " + std::to_string(position) + "): watch it to the end?";
  Open(std::move(open));
}

void DesktopChannelSdk::Open(ChannelOffer offer) {
  offer_ = std::move(offer);
  state_ = State::Offered;
  OfferOpened.Raise(*offer_);
}

// The offer is moved out and the state reset before the event is raised, so a handler already
// finds no pending offer and the channel idle.
void DesktopChannelSdk::Close() {
  ChannelOffer closed = std::move(*offer_);
  offer_.reset();
  state_ = State::Idle;
  remaining_ = 0.0f;
  OfferClosed.Raise(closed);
}

bool DesktopChannelSdk::Accept() {
  if (state_ != State::Offered) return false;
  if (offer_->kind == ChannelOfferKind::Advert) {
    // The advert now plays; its result comes once enough frame time has passed after this frame.
    state_ = State::Viewing;
    remaining_ = advertSeconds_;
    acceptFrame_ = GetEngine().FrameCount();
    return true;
  }
  // The answer reads its strings from `offer_`, so it has to come before Close empties it.
  AnswerPaid(offer_->productCode, offer_->payload);
  Close();
  return true;
}

bool DesktopChannelSdk::Decline() {
  if (state_ == State::Idle) return false;
  if (offer_->kind == ChannelOfferKind::Advert) {
    AnswerAdvert(CHANNEL_RESULT_FAILURE);
  } else {
    AnswerPayment(CHANNEL_RESULT_FAILURE);
  }
  Close();
  return true;
}

// The accepting frame's own time does not count. With 2 seconds to play and frames of 0.5, an
// advert accepted in frame 10 goes 1.5, 1.0, 0.5, 0 and is answered in frame 14.
void DesktopChannelSdk::OnFrame(float deltaTime) {
  if (state_ != State::Viewing || GetEngine().FrameCount() <= acceptFrame_) return;
  remaining_ -= deltaTime;
  if (remaining_ > 0.0f) return;
  // Answered as of the accepting frame, so it is delivered in this same end of frame.
  AnswerAdvertAsOf(CHANNEL_RESULT_SUCCESS, acceptFrame_);
  Close();
}

}  // namespace anvil

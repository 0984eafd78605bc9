/*
 * Turns channel requests into queued text answers and hands them to receiver components on a later
 * frame. A request passes the entry class check, is written to the kept log, is tested against the
 * catalogue, and then either fails at once or goes to a subclass hook, which answers through the
 * Answer methods. Those all end in a queue sorted by frame, which the end-of-frame hook drains up
 * to the current frame and the quit hook empties regardless of frame. Receiver names are copied
 * into each answer as it is queued, so Initialise has to run before the first request.
 */
#include "platform/ChannelSdk.h"

#include <algorithm>
#include <utility>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/RecentNames.h"
#include "platform/Scene.h"

namespace anvil {

const char* ChannelLogKindName(ChannelLogKind kind) {
  switch (kind) {
    case ChannelLogKind::Event: return "event";
    case ChannelLogKind::Charge: return "charge";
    case ChannelLogKind::OfferCharge: return "offerCharge";
    case ChannelLogKind::Advert: return "advert";
    case ChannelLogKind::Result: return "result";
    case ChannelLogKind::Undelivered: return "undelivered";
    case ChannelLogKind::Acknowledge: return "acknowledge";
  }
  // Reached only by a value outside the enum; with no default label, compilers that check switches
  // can report a kind added without a name.
  return "?";
}

void ChannelLog::Add(ChannelLogKind kind, std::string name, std::string value, uint64_t frame) {
  entries_.push_back({kind, std::move(name), std::move(value), frame});
  KeepRecent(entries_);
}

std::vector<ChannelLogEntry> ChannelLog::TakeEntries() {
  std::vector<ChannelLogEntry> taken = std::move(entries_);
  // A moved-from vector is valid but its contents are unspecified, so the clear is what guarantees
  // an empty log.
  entries_.clear();
  return taken;
}

ChannelSdkBase::ChannelSdkBase(Engine& engine, std::string entryClass)
    : engine_(engine), entryClass_(std::move(entryClass)) {
  // Both hooks capture this, so the ids are kept for the destructor to remove them before the
  // object is gone.
  hookId_ = engine_.AddEndOfFrameHook([this] { Pump(); });
  quitHookId_ = engine_.AddQuitHook([this] { Settle(); });
}

ChannelSdkBase::~ChannelSdkBase() {
  engine_.RemoveEndOfFrameHook(hookId_);
  engine_.RemoveQuitHook(quitHookId_);
}

bool ChannelSdkBase::EntryResolved() {
  if (resolved_) return true;
  // Only success is remembered: after a failure each later call asks ResolveEntryClass again,
  // while the warning stays single.
  resolved_ = ResolveEntryClass(entryClass_);
  if (!resolved_ && !warnedUnresolved_) {
    // Said once: with no entry class every channel call is silently skipped from here on.
    warnedUnresolved_ = true;
    Log::Warning("channel: entry class \"" + entryClass_ + "\" not resolved; channel calls do nothing");
  }
  return resolved_;
}

void ChannelSdkBase::Initialise(const std::string& advertReceiverName, const std::string& paymentReceiverName) {
  if (!EntryResolved()) return;
  advertReceiver_ = advertReceiverName;
  paymentReceiver_ = paymentReceiverName;
  Log::Info("channel: initialised with receivers \"" + advertReceiver_ + "\" and \"" + paymentReceiver_ + "\"");
  // What an earlier run was paid for and never acknowledged comes again, as a store redelivers it.
  for (const ChannelPurchase& purchase : ledger_.Waiting()) {
    Log::Info("channel: purchase " + purchase.token + " of " + purchase.code +
              " was paid and not acknowledged; delivered again");
    // The token goes along so that Deliver can drop the answer if the purchase is acknowledged
    // while it waits in the queue.
    Queue(paymentReceiver_, PaidResultText(purchase), engine_.FrameCount(), purchase.token);
  }
}

void ChannelSdkBase::Charge(ChannelLogKind kind, const std::string& code, const std::string& payload) {
  if (!EntryResolved()) return;
  // Logged before the catalogue check, so refused requests show in the kept log too.
  log_.Add(kind, code, "", engine_.FrameCount());
  if (catalogue_.isProductCode && !catalogue_.isProductCode(code)) {
    Log::Warning("channel: invalid product code \"" + code + "\"; answered as failed");
    AnswerPayment(CHANNEL_RESULT_FAILURE);
    return;
  }
  OnPayment(code, payload, kind == ChannelLogKind::OfferCharge);
}

void ChannelSdkBase::ChargeProduct(const std::string& code, const std::string& payload) {
  Charge(ChannelLogKind::Charge, code, payload);
}

void ChannelSdkBase::OfferCharge(const std::string& code, const std::string& payload) {
  Charge(ChannelLogKind::OfferCharge, code, payload);
}

bool ChannelSdkBase::AcknowledgePurchase(const std::string& token) {
  if (!EntryResolved()) return false;
  log_.Add(ChannelLogKind::Acknowledge, token, "", engine_.FrameCount());
  return ledger_.Acknowledge(token);
}

void ChannelSdkBase::ShowRewardedAdvert(int position, int level) {
  if (!EntryResolved()) return;
  log_.Add(ChannelLogKind::Advert, std::to_string(position), std::to_string(level), engine_.FrameCount());
  if (catalogue_.isAdvertPosition && !catalogue_.isAdvertPosition(position)) {
    Log::Warning("channel: invalid advert position " + std::to_string(position) + "; answered as failed");
    AnswerAdvert(CHANNEL_RESULT_FAILURE);
    return;
  }
  OnAdvert(position, level);
}

void ChannelSdkBase::LogEvent(const std::string& name, const std::string& parameter) {
  if (!EntryResolved()) return;
  log_.Add(ChannelLogKind::Event, name, parameter, engine_.FrameCount());
}

void ChannelSdkBase::AnswerPayment(std::string result) {
  Queue(paymentReceiver_, std::move(result), engine_.FrameCount());
}

void ChannelSdkBase::AnswerPaid(const std::string& code, const std::string& payload) {
  // The ledger entry comes first: a purchase that could not be recorded has no token to
  // acknowledge, so it must not be reported as paid.
  if (const auto purchase = ledger_.Add(code, payload)) {
    AnswerPayment(PaidResultText(*purchase));
  } else {
    AnswerPayment(CHANNEL_RESULT_FAILURE);
  }
}

void ChannelSdkBase::AnswerAdvert(std::string result) {
  Queue(advertReceiver_, std::move(result), engine_.FrameCount());
}

void ChannelSdkBase::AnswerAdvertAsOf(std::string result, uint64_t frame) {
  // The clamp keeps a future frame from delaying the answer. At frame 120, an answer as of 117 is
  // already due in this frame's Pump, while one as of 130 is stored as 120 and is due at 121.
  Queue(advertReceiver_, std::move(result), std::min(frame, engine_.FrameCount()));
}

void ChannelSdkBase::Queue(const std::string& receiver, std::string text, uint64_t frame, std::string redelivered) {
  // Kept in order of frame so the due answers are always a prefix of the queue.
  auto at = std::upper_bound(queue_.begin(), queue_.end(), frame,
                             [](uint64_t f, const QueuedResult& r) { return f < r.frame; });
  queue_.insert(at, QueuedResult{receiver, std::move(text), frame, std::move(redelivered)});
}

void ChannelSdkBase::Pump() {
  // Runs before the due answers are picked, so an answer OnFrame backdates to an earlier frame
  // still goes out in this Pump; one stamped with the current frame waits.
  OnFrame(engine_.DeltaTime());
  const uint64_t now = engine_.FrameCount();
  // Finds the first answer that is not yet due: at frame 10, a queue of frames 8, 9, 10 gives out
  // the first two.
  auto end = std::find_if(queue_.begin(), queue_.end(), [now](const QueuedResult& r) { return r.frame >= now; });
  if (end == queue_.begin()) return;
  // Taken out first: a receiver's listener may ask again, which queues for a later frame.
  std::vector<QueuedResult> due(std::make_move_iterator(queue_.begin()), std::make_move_iterator(end));
  queue_.erase(queue_.begin(), end);
  for (const QueuedResult& result : due) Deliver(result);
}

void ChannelSdkBase::Settle() {
  // Requests still open are answered into the queue first, so the loop below delivers those
  // answers too.
  OnQuitting();
  // Delivering may queue new answers (a listener asking again); those are settled too, a bounded number
  // of times.
  for (int round = 0; round < 4 && !queue_.empty(); ++round) {
    std::vector<QueuedResult> due = std::move(queue_);
    queue_.clear();
    for (const QueuedResult& result : due) Deliver(result);
    // Declines requests that listeners opened during this round; their answers go out in the next
    // one.
    OnQuitting();
  }
}

GameObject* ChannelSdkBase::FindReceiverObject(const std::string& name) const {
  if (name.empty()) return nullptr;
  if (Scene* active = engine_.ActiveScene()) {
    GameObject* found = active->FindAnywhere(name);
    // An inactive object, or one about to be destroyed, does not end the search: the persistent
    // scene is still tried for the same name.
    if (found && found->ActiveInHierarchy() && !found->DestroyRequested()) return found;
  }
  GameObject* found = engine_.PersistentScene().FindAnywhere(name);
  if (found && found->ActiveInHierarchy() && !found->DestroyRequested()) return found;
  return nullptr;
}

void ChannelSdkBase::Deliver(const QueuedResult& result) {
  // Checked at delivery, not when queued, because the game may acknowledge the token in between.
  if (!result.redelivered.empty() && !ledger_.Holds(result.redelivered)) {
    Log::Info("channel: purchase " + result.redelivered + " was acknowledged before it came again; not delivered");
    return;
  }
  GameObject* object = FindReceiverObject(result.receiver);
  // Collected before any call, so a listener that changes the object's components does not disturb
  // the iteration over them.
  std::vector<ChannelResultReceiver*> receivers;
  if (object) {
    for (const auto& component : object->Components()) {
      if (auto* receiver = dynamic_cast<ChannelResultReceiver*>(component.get())) receivers.push_back(receiver);
    }
  }
  if (receivers.empty()) {
    Log::Warning("channel: result \"" + result.text + "\" for \"" + result.receiver +
                 "\" undelivered: no active receiver object of that name");
    // The answer is not queued again, but a paid purchase stays in the ledger until acknowledged,
    // so a later Initialise can still bring it back.
    log_.Add(ChannelLogKind::Undelivered, result.receiver, result.text, engine_.FrameCount());
    return;
  }
  log_.Add(ChannelLogKind::Result, result.receiver, result.text, engine_.FrameCount());
  // A listener may tear the object down at once (an immediate scene load); stop calling it then.
  Handle<GameObject> alive(object);
  for (ChannelResultReceiver* receiver : receivers) {
    if (!alive) break;
    receiver->handleResult(result.text);
  }
}

}  // namespace anvil

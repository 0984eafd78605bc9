#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PurchaseLedger.h"

namespace anvil {

class Engine;
class GameObject;

// Result texts the channel stand-ins answer with: an advert that went through, and the plain failure. A
// paid payment is answered with its purchase (PaidResultText). A payment receiver reads any text starting
// with "1" as paid; an advert receiver only "1".
inline constexpr const char* CHANNEL_RESULT_SUCCESS = "1";
inline constexpr const char* CHANNEL_RESULT_FAILURE = "0";

// What a game sells and shows through the channel: the product codes it may charge and the advert
// positions it may ask for. A request outside them is refused before it reaches the channel. Either test
// left empty accepts everything.
struct ChannelCatalogue {
  // True for a product code the game sells.
  std::function<bool(std::string_view code)> isProductCode;
  // True for an advert position the game shows.
  std::function<bool(int position)> isAdvertPosition;
};

// Implemented by components that take channel results sent to their object by name.
class ChannelResultReceiver {
 public:
  virtual ~ChannelResultReceiver() = default;
  // Called on the game thread, at the end of a frame later than the request, with the result text.
  virtual void handleResult(const std::string& result) = 0;
};

// What one kept channel log line records.
enum class ChannelLogKind {
  Event,        // LogEvent: name, parameter
  Charge,       // ChargeProduct: product code
  OfferCharge,  // OfferCharge: product code
  Advert,       // ShowRewardedAdvert: position, level
  Result,       // a result handed to a receiver: receiver name, result text
  Undelivered,  // a result whose receiver object was not found: receiver name, result text
  Acknowledge,  // AcknowledgePurchase: purchase token
};

// Lower-case name of a log kind ("event", "charge", "offerCharge", "advert", "result", "undelivered",
// "acknowledge"), as the command line shows it.
const char* ChannelLogKindName(ChannelLogKind kind);

// One kept channel log line.
struct ChannelLogEntry {
  ChannelLogKind kind = ChannelLogKind::Event;
  std::string name;   // event name, product code, advert position or receiver name
  std::string value;  // event parameter, advert level or result text
  uint64_t frame = 0; // engine frame at which the line was written
};

// The channel calls and results of a session, kept until someone takes them (the command line's `log`).
class ChannelLog {
 public:
  // Appends a line; called by the channel implementations.
  void Add(ChannelLogKind kind, std::string name, std::string value, uint64_t frame);
  // The lines kept so far, oldest first.
  const std::vector<ChannelLogEntry>& Entries() const { return entries_; }
  // Returns the lines kept so far and clears them.
  std::vector<ChannelLogEntry> TakeEntries();

 private:
  std::vector<ChannelLogEntry> entries_;
};

// The channel SDK: payments, rewarded adverts and named event logs. Held by the engine as
// `engine.Service<IChannelSdk>()`. Requests return at once; results arrive later as text, sent by object
// name to a `ChannelResultReceiver` component in the active or the persistent scene, on the game thread.
class IChannelSdk {
 public:
  virtual ~IChannelSdk() = default;

  // Registers the names of the advert and the payment receiver objects; called once when the main
  // scene is created.
  virtual void Initialise(const std::string& advertReceiverName, const std::string& paymentReceiverName) = 0;
  // Asks for a payment of a product code; one payment result follows. `payload` rides with the purchase
  // and comes back in its result (the game's name of what it sells under the code).
  virtual void ChargeProduct(const std::string& code, const std::string& payload = {}) = 0;
  // Asks for a subscription payment of a product code; one payment result follows.
  virtual void OfferCharge(const std::string& code, const std::string& payload = {}) = 0;
  // The game has granted the purchase of `token` and put the grant on disk: the store stops delivering
  // it. False when the store could not record that; the game asks again later.
  virtual bool AcknowledgePurchase(const std::string& token) = 0;
  // Asks for a rewarded advert at a position (level is passed through); one advert result follows.
  virtual void ShowRewardedAdvert(int position, int level) = 0;
  // Records a named event with a parameter (a level in decimal, or empty); no result.
  virtual void LogEvent(const std::string& name, const std::string& parameter) = 0;

  // Sets the catalogue later requests are checked against; the game sets its own when it creates the stand-in.
  virtual void SetCatalogue(ChannelCatalogue catalogue) = 0;
  // Resolves the entry class if not done yet; false when it cannot be, and then every call does nothing.
  virtual bool EntryResolved() = 0;
  // The kept log of calls and results.
  virtual ChannelLog& KeptLog() = 0;
};

// What every channel stand-in shares: entry class resolution, checks of codes and positions, the kept
// log, and the delivery of results. Subclasses decide how each valid request is answered.
//
// Delivery: answers are queued with the frame at which they were given. An end-of-frame hook of the
// engine hands every answer given on an earlier frame to its receiver, so a result never arrives inside
// the call that asked for it, nor on the same frame. The receiver object is looked up by name when the
// result is delivered: first the active scene, then the persistent one; an object that is gone or
// inactive by then leaves the result undelivered (a warning and an `Undelivered` line).
//
// Requests with a product code or an advert position outside the catalogue are written to the platform
// log and answered with the failure text, so the caller's listener is not left waiting.
//
// When the app quits, before any component's quit moment, a request still open is declined and every
// answer not yet delivered is handed to its receiver, so that what was answered is granted and saved and
// nothing waits past the end of the game.
//
// Purchases: a paid payment is recorded in the stand-in's purchase ledger under a new token before it is
// answered, and stays there until the game acknowledges it. With the ledger kept in a file
// (KeepPurchasesIn), what a crash left unacknowledged is delivered again to the payment receiver when the
// next game initialises the channel, as a store redelivers an unfinished transaction; a redelivered
// purchase acknowledged before its delivery is not delivered.
//
// The stand-in registers its hooks with the engine at construction and removes them at destruction; it
// must not outlive the engine (as an engine service it never does).
class ChannelSdkBase : public IChannelSdk {
 public:
  ChannelSdkBase(Engine& engine, std::string entryClass);
  ~ChannelSdkBase() override;
  ChannelSdkBase(const ChannelSdkBase&) = delete;
  ChannelSdkBase& operator=(const ChannelSdkBase&) = delete;

  void Initialise(const std::string& advertReceiverName, const std::string& paymentReceiverName) final;
  void ChargeProduct(const std::string& code, const std::string& payload = {}) final;
  void OfferCharge(const std::string& code, const std::string& payload = {}) final;
  bool AcknowledgePurchase(const std::string& token) final;
  void ShowRewardedAdvert(int position, int level) final;
  void LogEvent(const std::string& name, const std::string& parameter) final;
  void SetCatalogue(ChannelCatalogue catalogue) final { catalogue_ = std::move(catalogue); }
  bool EntryResolved() final;
  ChannelLog& KeptLog() final { return log_; }

  // The entry class name this stand-in was built with (empty: channel switched off).
  const std::string& EntryClass() const { return entryClass_; }
  // Receiver names registered by Initialise (empty before it).
  const std::string& AdvertReceiverName() const { return advertReceiver_; }
  const std::string& PaymentReceiverName() const { return paymentReceiver_; }
  // Number of answers waiting for delivery.
  size_t QueuedResults() const { return queue_.size(); }
  // Keeps the purchase ledger in `file` from now on, reading what an earlier run left there; called before
  // Initialise.
  void KeepPurchasesIn(std::filesystem::path file) { ledger_.Open(std::move(file)); }
  // The purchases paid and not acknowledged.
  const PurchaseLedger& Ledger() const { return ledger_; }
  PurchaseLedger& Ledger() { return ledger_; }

  // Runs the stand-in's per-frame step, then delivers every answer given before this frame; called by
  // the end-of-frame hook.
  void Pump();
  // Declines what is still open and delivers every queued answer at once; called when the app quits.
  void Settle();

 protected:
  // A valid payment request (offer: subscription) with the payload to carry; answer it now or later with
  // AnswerPaid or AnswerPayment.
  virtual void OnPayment(const std::string& code, const std::string& payload, bool offer) = 0;
  // A valid advert request; answer it now or later with AnswerAdvert.
  virtual void OnAdvert(int position, int level) = 0;
  // Called at the end of each frame before delivery, with that frame's time.
  virtual void OnFrame(float deltaTime) {}
  // Called when the app quits: a request still open is to be answered as failed now.
  virtual void OnQuitting() {}
  // Whether an entry class name can be used; the stand-ins accept any non-empty name.
  virtual bool ResolveEntryClass(const std::string& entryClass) { return !entryClass.empty(); }

  // Queues a payment result for the payment receiver, delivered at the end of a later frame.
  void AnswerPayment(std::string result);
  // The payment of `code` went through: records the purchase in the ledger and queues its result; when
  // the ledger cannot keep it, the payment is answered as failed instead.
  void AnswerPaid(const std::string& code, const std::string& payload);
  // Queues an advert result for the advert receiver, delivered at the end of a later frame.
  void AnswerAdvert(std::string result);
  // Queues an advert result as if answered on `frame`: delivered at the first end of frame after it.
  void AnswerAdvertAsOf(std::string result, uint64_t frame);

  Engine& GetEngine() const { return engine_; }

 private:
  struct QueuedResult {
    std::string receiver;
    std::string text;
    uint64_t frame;
    std::string redelivered;  // the token of a purchase delivered again, else empty
  };

  void Queue(const std::string& receiver, std::string text, uint64_t frame, std::string redelivered = {});
  void Charge(ChannelLogKind kind, const std::string& code, const std::string& payload);
  void Deliver(const QueuedResult& result);
  GameObject* FindReceiverObject(const std::string& name) const;

  Engine& engine_;
  std::string entryClass_;
  bool resolved_ = false;
  bool warnedUnresolved_ = false;
  std::string advertReceiver_;
  std::string paymentReceiver_;
  std::vector<QueuedResult> queue_;
  ChannelLog log_;
  ChannelCatalogue catalogue_;
  PurchaseLedger ledger_;
  int hookId_ = 0;
  int quitHookId_ = 0;
};

}  // namespace anvil

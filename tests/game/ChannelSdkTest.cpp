#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ChannelSdk.h"
#include "platform/DesktopChannelSdk.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ScriptedChannelSdk.h"
#include "shop/AdVedioCallBack.h"
#include "../TestFolder.h"
#include "shop/ChannelCatalogue.h"
#include "shop/PayCallback.h"
#include "ui/CautionPopups.h"

namespace anvil {
namespace {

// Fixed frame time, so frame counts below are also durations: 60 steps are one second and 114
// steps are 1.9 seconds.
constexpr float kStep = 1.0f / 60.0f;
constexpr uint64_t kSeed = 20240611;
constexpr const char* kEntryClass = "test.ChannelBridge";

using Mode = ScriptedChannelSdk::Mode;

// Records the caution popups asked for.
class FakeCautions final : public ICautionPopups {
 public:
  void ShowCaution(int number) override { shown.push_back(number); }
  void ShowFailure(int number) override { failures.push_back(number); }
  // Popups raised by ShowCaution and by ShowFailure are kept apart, since a timed-out advert must
  // use the first and a timed-out payment the second.
  std::vector<int> shown;
  std::vector<int> failures;
};

// A game component that asks the channel for things, listens for the outcomes and notes the frame at
// which each outcome arrived.
class Caller final : public Component {
 public:
  struct Outcome {
    std::string label;
    bool value;
    // Engine frame count at the moment the listener ran; it separates an answer given in the
    // requesting frame from one given a frame later.
    uint64_t frame;
  };

  // Adds a payment listener noting its outcome under `label`.
  void ListenPay(const std::string& label) {
    // Passing this as the owner ties the listener to the component: once the component's object is
    // destroyed, the listener is dropped instead of called.
    PayCallback::GetInstanceCallBack()->PayTrue.Add(this, Recorder(label));
  }
  // Adds an advert listener noting its outcome under `label`.
  void ListenAd(const std::string& label) {
    AdVedioCallBack::GetInstanceCallBack()->AdTrue.Add(this, Recorder(label));
  }
  // The label is copied into the function, but the component is held as a bare pointer, so the
  // result must not run after this Caller is gone. Registering it with the Caller as owner keeps
  // to that.
  std::function<void(bool)> Recorder(const std::string& label) {
    return [this, label](bool value) { outcomes.push_back({label, value, GetEngine().FrameCount()}); };
  }

  std::vector<Outcome> outcomes;
  // Run once in the next per-frame call, to make requests from inside a frame.
  std::function<void()> onUpdate;

 protected:
  void OnUpdate() override {
    if (!onUpdate) return;
    // The function is taken out and the member cleared before it runs, so it runs once and may
    // itself set onUpdate for a later frame. A moved-from std::function has no promised state,
    // hence the explicit nullptr.
    auto run = std::move(onUpdate);
    onUpdate = nullptr;
    run();
  }
};

// A main-scene stand-in: the two receivers, a caller, a caution popup service and a channel stand-in,
// in an engine with its own seed and fixed frame time. Tables build one per case.
class World {
 public:
  World() {
    auto fake = std::make_unique<FakeCautions>();
    // The bare pointer is taken before ownership moves to the engine. It is good only while this
    // fake stays the installed service, so a test that replaces the service must not read it.
    cautions = fake.get();
    engine.SetService<ICautionPopups>(std::move(fake));
    // The scene builder captures this and fills the object pointers below, so a World has to stay
    // where it was built. The pointers describe the Play scene and should not be relied on after
    // another scene is loaded.
    engine.RegisterScene("Play", [this](Scene& scene) {
      payObject = &scene.CreateObject(PayCallback::OBJECT_NAME);
      payObject->AddComponent<PayCallback>();
      adObject = &scene.CreateObject(AdVedioCallBack::OBJECT_NAME);
      adObject->AddComponent<AdVedioCallBack>();
      caller = &scene.CreateObject("Caller").AddComponent<Caller>();
    });
    // Loads at once rather than on a later frame, so payObject, adObject and caller are set when
    // the constructor returns, with the frame count still at 0.
    engine.LoadSceneNow("Play");
  }

  // Installs a channel stand-in as the engine service and initialises it as the main scene does.
  template <typename Sdk, typename... Args>
  Sdk& Install(Args&&... args) {
    auto sdk = std::make_unique<Sdk>(engine, std::forward<Args>(args)...);
    // Moving the unique_ptr passes on ownership without moving the object, so this reference stays
    // valid while the engine keeps the service.
    Sdk& ref = *sdk;
    engine.SetService<IChannelSdk>(std::move(sdk));
    ref.SetCatalogue(ShopChannelCatalogue());
    ref.Initialise(AdVedioCallBack::OBJECT_NAME, PayCallback::OBJECT_NAME);
    return ref;
  }
  ScriptedChannelSdk& Scripted(Mode mode) { return Install<ScriptedChannelSdk>(mode, std::string(kEntryClass)); }
  DesktopChannelSdk& Desktop(float advertSeconds = 2.0f) {
    return Install<DesktopChannelSdk>(std::string(kEntryClass), advertSeconds);
  }

  // Kept log lines of one kind.
  std::vector<ChannelLogEntry> Lines(ChannelLogKind kind) const {
    // Copies the matching entries and leaves the log as it was, so it can be called repeatedly for
    // different kinds. A channel service must already be installed, because the pointer is used
    // unchecked.
    std::vector<ChannelLogEntry> out;
    for (const auto& e : engine.Service<IChannelSdk>()->KeptLog().Entries()) {
      if (e.kind == kind) out.push_back(e);
    }
    return out;
  }

  // Declared before the engine on purpose: members are built in order and destroyed in reverse, so
  // the capture covers log lines from the engine's construction through to its destruction.
  ScopedLogCapture log;
  Engine engine{kSeed};
  FakeCautions* cautions = nullptr;
  GameObject* payObject = nullptr;
  GameObject* adObject = nullptr;
  Caller* caller = nullptr;
};

TEST(ChannelSdk, ScriptedModesAnswerOnTheNextFrameNeverInsideTheCall) {
  struct Case {
    Mode mode;
    bool advert;
    bool outcome;
    // Popups expected for one request; each case makes two requests, so the final check repeats
    // this list.
    std::vector<int> cautions;
  };
  const std::vector<Case> cases = {
      {Mode::Approve, false, true, {}},
      {Mode::Decline, false, false, {}},
      {Mode::Approve, true, true, {}},
      {Mode::Decline, true, false, {9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(ScriptedChannelSdk::ModeName(c.mode)) + (c.advert ? " advert" : " payment"));
    World w;
    IChannelSdk& sdk = w.Scripted(c.mode);
    // The listener is added before the request goes out, so an answer given inside the call would
    // be recorded and caught by the checks that follow.
    auto request = [&](const std::string& label) {
      if (c.advert) {
        w.caller->ListenAd(label);
        sdk.ShowRewardedAdvert(15, -1);
      } else {
        w.caller->ListenPay(label);
        sdk.ChargeProduct("jf0003");
      }
    };

    // Between frames: nothing inside the call, the outcome at the end of the next frame.
    w.engine.Step(kStep);
    // Traced: one step has run, so the count is 1. The request is made between frames, and its
    // answer arrives in the next step with the count at 2.
    request("between");
    EXPECT_TRUE(w.caller->outcomes.empty());
    w.engine.Step(kStep);
    ASSERT_EQ(w.caller->outcomes.size(), 1u);
    EXPECT_EQ(w.caller->outcomes[0].value, c.outcome);
    EXPECT_EQ(w.caller->outcomes[0].frame, 2u);

    // From inside a frame: not at the end of that frame, but at the end of the one after.
    w.caller->onUpdate = [&] { request("inside"); };
    // This is frame 3, in which OnUpdate makes the request. The answer must be held back until
    // frame 4, so code that asks from inside a frame never hears back within that same frame.
    w.engine.Step(kStep);
    EXPECT_EQ(w.caller->outcomes.size(), 1u);
    w.engine.Step(kStep);
    ASSERT_EQ(w.caller->outcomes.size(), 2u);
    EXPECT_EQ(w.caller->outcomes[1].value, c.outcome);
    EXPECT_EQ(w.caller->outcomes[1].frame, 4u);

    std::vector<int> expectedCautions;
    // A declined advert raises popup 9 for each of the two requests, giving {9, 9}; the other
    // cases expect an empty list.
    for (int i = 0; i < 2; ++i) expectedCautions.insert(expectedCautions.end(), c.cautions.begin(), c.cautions.end());
    EXPECT_EQ(w.cautions->shown, expectedCautions);
  }
}

TEST(ChannelSdk, NoneModeNeverAnswersAndListenersKeepWaiting) {
  World w;
  IChannelSdk& sdk = w.Scripted(Mode::None);
  w.caller->ListenPay("pay");
  sdk.ChargeProduct("jf0001");
  w.caller->ListenPay("offer");
  sdk.OfferCharge("jf0007");
  w.caller->ListenAd("ad");
  sdk.ShowRewardedAdvert(1, -1);
  // Ten seconds of frames with no answer. These listeners were added directly to the receivers,
  // not through a request with a time limit.
  w.engine.RunFrames(600, kStep);

  EXPECT_TRUE(w.caller->outcomes.empty());
  // A charge and an offer are both answered through PayTrue, so both of their listeners wait in
  // the same list.
  EXPECT_EQ(PayCallback::GetInstanceCallBack()->PayTrue.Count(), 2u);
  EXPECT_EQ(AdVedioCallBack::GetInstanceCallBack()->AdTrue.Count(), 1u);
  // The requests are logged even though the mode never answers them; only the Result lines are
  // missing.
  EXPECT_EQ(w.Lines(ChannelLogKind::Charge).size(), 1u);
  EXPECT_EQ(w.Lines(ChannelLogKind::OfferCharge).size(), 1u);
  EXPECT_EQ(w.Lines(ChannelLogKind::Advert).size(), 1u);
  EXPECT_TRUE(w.Lines(ChannelLogKind::Result).empty());
}

TEST(ChannelSdk, EachListenerRunsOnceAndOneAddedDuringARunWaitsForTheNextResult) {
  World w;
  ScriptedChannelSdk& sdk = w.Scripted(Mode::Decline);
  // An explicitly queued text is used before the mode gets a say, so the first charge succeeds
  // although the mode is Decline.
  sdk.QueuePaymentResult("1");
  PayCallback& receiver = *PayCallback::GetInstanceCallBack();
  w.caller->ListenPay("a");
  // Each result runs the listeners waiting when it arrives and removes them. "a" and "b" hear the
  // first result; "c" is added during that run and must be left for the second. If it joined the
  // run in progress, it would record true instead of false.
  receiver.PayTrue.Add(w.caller, [&w](bool value) {
    w.caller->outcomes.push_back({"b", value, w.engine.FrameCount()});
    w.caller->ListenPay("c");  // a new request's listener, added while the first result runs
  });
  sdk.ChargeProduct("jf0001");  // explicit "1"
  sdk.ChargeProduct("jf0002");  // the mode: "0"
  w.engine.RunFrames(5, kStep);

  ASSERT_EQ(w.caller->outcomes.size(), 3u);
  EXPECT_EQ(w.caller->outcomes[0].label, "a");
  EXPECT_TRUE(w.caller->outcomes[0].value);
  EXPECT_EQ(w.caller->outcomes[1].label, "b");
  EXPECT_TRUE(w.caller->outcomes[1].value);
  EXPECT_EQ(w.caller->outcomes[2].label, "c");
  EXPECT_FALSE(w.caller->outcomes[2].value);
  EXPECT_TRUE(receiver.PayTrue.Empty());
  EXPECT_EQ(w.Lines(ChannelLogKind::Result).size(), 2u);
}

// A payment answer may carry more fields after its first character, so "1|order-42" and "10" count
// as paid. An advert answer must be exactly "1", so the same two texts count as failed. A leading
// space or zero fails both.
TEST(ChannelSdk, PaymentsReadTheFirstCharacterAdvertsTheWholeText) {
  World w;
  struct Case {
    const char* text;
    bool paid;
    bool watched;
  };
  const std::vector<Case> cases = {
      {"1", true, true},   {"1|order-42", true, false}, {"10", true, false}, {"0", false, false},
      {"", false, false},  {" 1", false, false},        {"01", false, false}, {"1 ", true, false},
  };
  // With this mode the queued texts are the only answers, so each outcome comes from the row under
  // test.
  ScriptedChannelSdk& sdk = w.Scripted(Mode::None);
  int failedAdverts = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // Outcomes are cleared for each row, but the popups in the fake are not. That is why
    // failedAdverts keeps counting across rows: after "1", "1|order-42" and "10" the expected list
    // is {9, 9}.
    w.caller->outcomes.clear();
    sdk.QueuePaymentResult(c.text);
    sdk.QueueAdvertResult(c.text);
    w.caller->ListenPay("pay");
    sdk.ChargeProduct("jf0005");
    w.caller->ListenAd("ad");
    sdk.ShowRewardedAdvert(4, -1);
    w.engine.RunFrames(2, kStep);
    ASSERT_EQ(w.caller->outcomes.size(), 2u);
    EXPECT_EQ(w.caller->outcomes[0].value, c.paid);
    EXPECT_EQ(w.caller->outcomes[1].value, c.watched);
    if (!c.watched) ++failedAdverts;
    EXPECT_EQ(w.cautions->shown, std::vector<int>(failedAdverts, 9));
  }
}

TEST(ChannelSdk, AResultWithoutListenersDoesNothing) {
  World w;
  // Decline is used because a failed advert is the case that could raise a popup; with nobody
  // listening, it must stay silent.
  IChannelSdk& sdk = w.Scripted(Mode::Decline);
  sdk.ChargeProduct("jf0001");
  sdk.ShowRewardedAdvert(2, -1);
  w.engine.RunFrames(3, kStep);
  EXPECT_EQ(w.Lines(ChannelLogKind::Result).size(), 2u);  // delivered to both receivers
  EXPECT_TRUE(w.cautions->shown.empty());                 // but no caution without a listener
  EXPECT_TRUE(w.caller->outcomes.empty());
}

TEST(ChannelSdk, FailedAdvertWithoutCautionServiceWarns) {
  World w;
  // Installing an empty pointer leaves the engine without a popup service. The failure must still
  // reach the listener, with a warning naming popup 9 in place of the popup.
  w.engine.SetService<ICautionPopups>(std::unique_ptr<ICautionPopups>());
  IChannelSdk& sdk = w.Scripted(Mode::Decline);
  w.caller->ListenAd("ad");
  sdk.ShowRewardedAdvert(3, -1);
  w.engine.RunFrames(2, kStep);
  ASSERT_EQ(w.caller->outcomes.size(), 1u);
  EXPECT_FALSE(w.caller->outcomes[0].value);
  EXPECT_TRUE(w.log.Contains("caution popup 9", LogLevel::Warning));
}

TEST(ChannelSdk, ReceiverDestroyedBeforeTheResultLeavesItUndelivered) {
  World w;
  IChannelSdk& sdk = w.Scripted(Mode::Approve);
  w.caller->ListenPay("pay");
  w.caller->ListenAd("ad");
  sdk.ChargeProduct("jf0001");
  sdk.ShowRewardedAdvert(16, -1);
  // Both results are still queued when their receivers are destroyed. Delivery looks for the
  // receiver at the time of the result, so each one ends as an undelivered entry plus a warning.
  w.engine.Destroy(*w.payObject);
  w.engine.Destroy(*w.adObject);
  w.engine.RunFrames(3, kStep);

  // The instance accessor returns null once the receiver is gone, so code that may run after a
  // scene change has to check it.
  EXPECT_EQ(PayCallback::GetInstanceCallBack(), nullptr);
  EXPECT_EQ(AdVedioCallBack::GetInstanceCallBack(), nullptr);
  EXPECT_TRUE(w.caller->outcomes.empty());
  const auto undelivered = w.Lines(ChannelLogKind::Undelivered);
  ASSERT_EQ(undelivered.size(), 2u);
  EXPECT_EQ(undelivered[0].name, "PayCallback");
  EXPECT_EQ(undelivered[1].name, "AdVedioCallBack");
  EXPECT_TRUE(w.log.Contains("undelivered", LogLevel::Warning));
}

TEST(ChannelSdk, ListenerWhoseOwnerIsDestroyedIsNotCalled) {
  World w;
  IChannelSdk& sdk = w.Scripted(Mode::Approve);
  PayCallback& receiver = *PayCallback::GetInstanceCallBack();
  bool called = false;
  receiver.PayTrue.Add(w.caller, [&called](bool) { called = true; });
  sdk.ChargeProduct("jf0001");
  // The owner goes while the receiver stays. The result is still delivered and logged as such, but
  // the listener is removed without being called, so its captures are never touched.
  w.engine.Destroy(w.caller->gameObject());
  w.engine.RunFrames(3, kStep);
  EXPECT_FALSE(called);
  EXPECT_TRUE(receiver.PayTrue.Empty());
  EXPECT_EQ(w.Lines(ChannelLogKind::Result).size(), 1u);
}

TEST(ChannelSdk, ReceiverKeptAcrossSceneLoadsStillGetsResults) {
  World w;
  w.engine.RegisterScene("Other", [](Scene&) {});
  w.engine.DontDestroyOnLoad(*w.payObject);
  IChannelSdk& sdk = w.Scripted(Mode::Approve);
  bool paid = false;
  // A null owner keeps this listener independent of the Play scene's objects. With the Caller as
  // owner, the listener would be lost together with it when "Other" is loaded.
  PayCallback::GetInstanceCallBack()->PayTrue.Add(nullptr, [&paid](bool value) { paid = value; });
  sdk.ChargeProduct("jf0009");
  w.engine.LoadSceneNow("Other");
  w.engine.RunFrames(2, kStep);
  EXPECT_TRUE(paid);
}

// Accepted codes run from jf0001 to jf0010, matched exactly: upper case, a missing or extra digit,
// a letter among the digits or a leading space is refused. Advert positions run from 1 to 17, so
// 0, 18 and -1 are refused.
TEST(ChannelSdk, InvalidCodesAndPositionsFailWithALogLine) {
  struct Case {
    std::string code;  // empty: an advert request at `position`
    int position;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"jf0001", 0, true},   {"jf0010", 0, true},    {"jf0000", 0, false}, {"jf0011", 0, false},
      {"JF0001", 0, false},  {"jf001", 0, false},    {"jf00010", 0, false}, {"jf00a1", 0, false},
      {" jf0001", 0, false}, {"", 1, true},          {"", 17, true},        {"", 0, false},
      {"", 18, false},       {"", -1, false},
  };
  // None shows that a refused request is answered false by the check itself, not by the mode: in
  // that mode valid requests get no answer while invalid ones still do. Listeners are thus not
  // left waiting on a bad code.
  for (Mode mode : {Mode::Approve, Mode::None}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(ScriptedChannelSdk::ModeName(mode)) + " code \"" + c.code + "\" position " +
                   std::to_string(c.position));
      World w;
      IChannelSdk& sdk = w.Scripted(mode);
      if (c.code.empty()) {
        w.caller->ListenAd("ad");
        sdk.ShowRewardedAdvert(c.position, -1);
      } else {
        w.caller->ListenPay("pay");
        sdk.ChargeProduct(c.code);
      }
      w.engine.RunFrames(2, kStep);
      if (c.ok) {
        EXPECT_FALSE(w.log.Contains("invalid"));
        if (mode == Mode::Approve) {
          ASSERT_EQ(w.caller->outcomes.size(), 1u);
          EXPECT_TRUE(w.caller->outcomes[0].value);
        } else {
          EXPECT_TRUE(w.caller->outcomes.empty());
        }
      } else {
        // The warning has to name the offending input, such as "position 18" or the code in
        // quotes.
        const std::string shown =
            c.code.empty() ? "position " + std::to_string(c.position) : "\"" + c.code + "\"";
        EXPECT_TRUE(w.log.Contains("invalid", LogLevel::Warning));
        EXPECT_TRUE(w.log.Contains(shown, LogLevel::Warning));
        ASSERT_EQ(w.caller->outcomes.size(), 1u);
        EXPECT_FALSE(w.caller->outcomes[0].value);
      }
    }
  }
}

TEST(ChannelSdk, WithoutEntryClassEveryCallDoesNothing) {
  World w;
  // Install still calls Initialise with both names, yet the receiver name stays empty and nothing
  // is queued or logged. With no answers either, the listeners simply keep waiting.
  ScriptedChannelSdk& sdk = w.Install<ScriptedChannelSdk>(Mode::Approve, std::string());
  w.caller->ListenPay("pay");
  w.caller->ListenAd("ad");
  sdk.ChargeProduct("jf0001");
  sdk.OfferCharge("jf0007");
  sdk.ShowRewardedAdvert(15, -1);
  sdk.LogEvent("player_up", "3");
  sdk.ChargeProduct("nonsense");
  w.engine.RunFrames(5, kStep);

  EXPECT_FALSE(sdk.EntryResolved());
  EXPECT_TRUE(sdk.KeptLog().Entries().empty());
  EXPECT_EQ(sdk.QueuedResults(), 0u);
  EXPECT_TRUE(w.caller->outcomes.empty());
  EXPECT_TRUE(sdk.PaymentReceiverName().empty());
  int warnings = 0;
  // The comparison adds 1 for each matching line. One warning is expected for the whole run, not
  // one for each ignored call.
  for (const auto& line : w.log.Lines()) warnings += line.text.find("entry class") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST(ChannelSdk, KeptLogHoldsEventsRequestsAndResultsUntilTaken) {
  World w;
  IChannelSdk& sdk = w.Scripted(Mode::Approve);
  sdk.LogEvent("player_up", "12");
  sdk.LogEvent("Treasur_chest_button", "");
  sdk.ChargeProduct("jf0003");
  sdk.OfferCharge("jf0007");
  sdk.ShowRewardedAdvert(15, -1);
  w.engine.RunFrames(2, kStep);

  struct Line {
    const char* kind;
    const char* name;
    const char* value;
  };
  // A paid result reads outcome, token, code and payload, split by bars; the payload is empty here
  // because the charge gave none. Tokens count up, pt1 then pt2. The advert result is a bare "1",
  // since its receiver compares the whole text.
  const std::vector<Line> expected = {
      {"event", "player_up", "12"},       {"event", "Treasur_chest_button", ""},
      {"charge", "jf0003", ""},           {"offerCharge", "jf0007", ""},
      {"advert", "15", "-1"},             {"result", "PayCallback", "1|pt1|jf0003|"},
      {"result", "PayCallback", "1|pt2|jf0007|"},     {"result", "AdVedioCallBack", "1"},
  };
  const std::vector<ChannelLogEntry> taken = sdk.KeptLog().TakeEntries();
  ASSERT_EQ(taken.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(ChannelLogKindName(taken[i].kind), expected[i].kind);
    EXPECT_EQ(taken[i].name, expected[i].name);
    EXPECT_EQ(taken[i].value, expected[i].value);
  }
  // Entries carry the frame they were made in: the first event came before any step, at 0, and the
  // first result during the first step, at 1.
  EXPECT_EQ(taken[0].frame, 0u);
  EXPECT_EQ(taken[5].frame, 1u);
  EXPECT_TRUE(sdk.KeptLog().Entries().empty());

  // Taking the entries empties the log but does not stop it, so the next event becomes entry 0.
  sdk.LogEvent("violent_ads", "");
  ASSERT_EQ(sdk.KeptLog().Entries().size(), 1u);
  EXPECT_EQ(sdk.KeptLog().Entries()[0].name, "violent_ads");
}

TEST(ChannelSdk, ResultsBeforeInitialiseHaveNoReceiver) {
  World w;
  // Built by hand instead of through Install, because Install would call Initialise and name the
  // receivers.
  auto owned = std::make_unique<ScriptedChannelSdk>(w.engine, Mode::Approve, std::string(kEntryClass));
  ScriptedChannelSdk& sdk = *owned;
  w.engine.SetService<IChannelSdk>(std::move(owned));
  w.caller->ListenPay("pay");
  sdk.ChargeProduct("jf0001");
  w.engine.RunFrames(2, kStep);
  EXPECT_TRUE(w.caller->outcomes.empty());
  EXPECT_EQ(w.Lines(ChannelLogKind::Undelivered).size(), 1u);
}

TEST(ScriptedChannelSdk, ParsesTheCommandLineModes) {
  // The match is exact: a capital letter, a trailing space or an empty text gives no mode. For
  // accepted texts, ModeName must give back the same word, so the two functions have to change
  // together.
  const std::vector<std::pair<const char*, std::optional<Mode>>> cases = {
      {"approve", Mode::Approve}, {"decline", Mode::Decline}, {"none", Mode::None},
      {"Approve", std::nullopt},  {"", std::nullopt},         {"approve ", std::nullopt},
  };
  for (const auto& [text, mode] : cases) {
    EXPECT_EQ(ScriptedChannelSdk::ParseMode(text), mode) << text;
    if (mode) {
      EXPECT_STREQ(ScriptedChannelSdk::ModeName(*mode), text);
    }
  }
}

TEST(ChannelSdk, DesktopPaymentsWaitForThePlayersDecision) {
  struct Case {
    bool offer;
    bool accept;
  };
  for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(std::string(c.offer ? "offer" : "charge") + (c.accept ? " accepted" : " declined"));
    World w;
    DesktopChannelSdk& sdk = w.Desktop();
    std::vector<ChannelOffer> opened;
    int closed = 0;
    sdk.OfferOpened.Add(nullptr, [&opened](const ChannelOffer& o) { opened.push_back(o); });
    sdk.OfferClosed.Add(nullptr, [&closed](const ChannelOffer&) { ++closed; });

    w.caller->ListenPay("pay");
    if (c.offer) {
      sdk.OfferCharge("jf0007");
    } else {
      sdk.ChargeProduct("jf0004");
    }
    // The offer opens inside the request call, before any step, unlike the outcome, which waits
    // for a frame.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, c.offer ? ChannelOfferKind::Subscription : ChannelOfferKind::Payment);
    EXPECT_EQ(opened[0].productCode, c.offer ? "jf0007" : "jf0004");
    EXPECT_NE(opened[0].description.find(opened[0].productCode), std::string::npos);
    ASSERT_NE(sdk.PendingOffer(), nullptr);

    w.engine.RunFrames(300, kStep);  // the player takes their time
    EXPECT_TRUE(w.caller->outcomes.empty());

    // The decision clears the pending offer and reports it closed at once, but the listener hears
    // nothing until the next step. The offer window can thus go away before the game reacts.
    EXPECT_TRUE(c.accept ? sdk.Accept() : sdk.Decline());
    EXPECT_EQ(sdk.PendingOffer(), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(w.caller->outcomes.empty());
    w.engine.Step(kStep);
    ASSERT_EQ(w.caller->outcomes.size(), 1u);
    EXPECT_EQ(w.caller->outcomes[0].value, c.accept);
    // With no offer open and no advert playing, both decisions return false and change nothing, so
    // a repeated click cannot produce a second answer.
    EXPECT_FALSE(sdk.Accept());
    EXPECT_FALSE(sdk.Decline());
    // A declined payment raises no numbered caution popup, unlike a declined advert.
    EXPECT_TRUE(w.cautions->shown.empty());
  }
}

TEST(ChannelSdk, DesktopAdvertPaysAfterTheViewingTime) {
  World w;
  DesktopChannelSdk& sdk = w.Desktop(2.0f);
  int closed = 0;
  sdk.OfferClosed.Add(nullptr, [&closed](const ChannelOffer&) { ++closed; });
  w.caller->ListenAd("ad");
  sdk.ShowRewardedAdvert(17, -1);
  ASSERT_NE(sdk.PendingOffer(), nullptr);
  EXPECT_EQ(sdk.PendingOffer()->kind, ChannelOfferKind::Advert);
  EXPECT_EQ(sdk.PendingOffer()->position, 17);
  EXPECT_EQ(sdk.PendingOffer()->level, -1);

  // Half a second passes before the player accepts. It must not count as viewing: if it did, the
  // 1.9 seconds that follow would already pass the 2.0 limit.
  w.engine.RunFrames(30, kStep);
  ASSERT_TRUE(sdk.Accept());
  // Accepting an advert moves it from pending to playing, so code asking whether the channel is
  // busy must look at both PendingOffer and Viewing.
  EXPECT_EQ(sdk.PendingOffer(), nullptr);
  EXPECT_TRUE(sdk.Viewing());

  w.engine.RunFrames(114, kStep);  // 1.9 s of viewing
  EXPECT_TRUE(w.caller->outcomes.empty());
  EXPECT_TRUE(sdk.Viewing());
  EXPECT_NEAR(sdk.ViewingRemaining(), 0.1f, 1e-3f);
  // For an advert, the closed signal waits for the end of viewing, where a payment gives it on the
  // decision itself.
  EXPECT_EQ(closed, 0);

  // Stops at 126 frames, clear of the exact 120, so rounding in the summed frame times cannot
  // decide the result.
  w.engine.RunFrames(12, kStep);  // 2.1 s
  ASSERT_EQ(w.caller->outcomes.size(), 1u);
  EXPECT_TRUE(w.caller->outcomes[0].value);
  EXPECT_FALSE(sdk.Viewing());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(w.cautions->shown.empty());
}

TEST(ChannelSdk, DesktopAdvertDeclinedOrClosedEarlyFails) {
  for (bool closeWhilePlaying : {false, true}) {
    SCOPED_TRACE(closeWhilePlaying ? "closed while playing" : "declined");
    World w;
    DesktopChannelSdk& sdk = w.Desktop(2.0f);
    w.caller->ListenAd("ad");
    sdk.ShowRewardedAdvert(15, -1);
    if (closeWhilePlaying) {
      ASSERT_TRUE(sdk.Accept());
      // One second into a two-second advert, so Decline here ends one that is playing rather than
      // an open offer.
      w.engine.RunFrames(60, kStep);
    }
    ASSERT_TRUE(sdk.Decline());
    EXPECT_FALSE(sdk.Viewing());
    // Longer than the whole viewing time: an advert that kept running after Decline would show up
    // as a second outcome.
    w.engine.RunFrames(200, kStep);
    ASSERT_EQ(w.caller->outcomes.size(), 1u);
    EXPECT_FALSE(w.caller->outcomes[0].value);
    EXPECT_EQ(w.cautions->shown, std::vector<int>{9});
  }
}

TEST(ChannelSdk, DesktopSecondRequestWhileOneIsOpenFails) {
  World w;
  DesktopChannelSdk& sdk = w.Desktop(2.0f);
  int opened = 0;
  sdk.OfferOpened.Add(nullptr, [&opened](const ChannelOffer&) { ++opened; });
  sdk.ChargeProduct("jf0001");
  w.caller->ListenAd("ad");
  sdk.ShowRewardedAdvert(2, -1);  // while the store is open
  w.engine.Step(kStep);

  // The refused advert is answered false on the next frame, with its popup, while the store offer
  // stays open untouched. It does not wait in a queue behind the store.
  ASSERT_EQ(w.caller->outcomes.size(), 1u);
  EXPECT_FALSE(w.caller->outcomes[0].value);
  EXPECT_EQ(w.cautions->shown, std::vector<int>{9});
  EXPECT_EQ(opened, 1);
  ASSERT_NE(sdk.PendingOffer(), nullptr);
  EXPECT_EQ(sdk.PendingOffer()->productCode, "jf0001");

  // The open store still completes.
  w.caller->ListenPay("pay");
  // The payment was requested before this listener existed. What counts is who is listening when
  // the result is delivered, so it still hears true.
  ASSERT_TRUE(sdk.Accept());
  w.engine.Step(kStep);
  ASSERT_EQ(w.caller->outcomes.size(), 2u);
  EXPECT_EQ(w.caller->outcomes[1].label, "pay");
  EXPECT_TRUE(w.caller->outcomes[1].value);

  // A payment asked for while an advert plays fails too; the advert plays on.
  sdk.ShowRewardedAdvert(3, -1);
  ASSERT_TRUE(sdk.Accept());
  w.caller->ListenPay("second pay");
  sdk.ChargeProduct("jf0002");
  w.engine.Step(kStep);
  ASSERT_EQ(w.caller->outcomes.size(), 3u);
  EXPECT_EQ(w.caller->outcomes[2].label, "second pay");
  EXPECT_FALSE(w.caller->outcomes[2].value);
  EXPECT_TRUE(sdk.Viewing());
  // Only the first store and the second advert opened an offer; the two refused requests opened
  // none.
  EXPECT_EQ(opened, 2);
}

// A request the channel does not answer in time fails soundly: its listener hears false, the player is
// told, and the next request goes out. A late answer is honoured once, unless a newer request went out,
// which then owns the answer.
TEST(ChannelSdk, AnUnansweredRequestTimesOutAndALateAnswerIsHonouredOnce) {
  constexpr float kTimeout = 5.0f;
  // 5 seconds at 60 frames is 300, plus two spare frames so that rounding in the summed time
  // cannot leave the time-out just short.
  const int kFrames = static_cast<int>(kTimeout * 60) + 2;
  struct Case {
    const char* name;
    bool advert;
    const char* late;  // the late answer, or nullptr
    bool newRequest;   // a second request goes out after the time-out, before the late answer
    // Label and value in the order heard. A late "0" adds nothing, because the listener was
    // already told false at the time-out; a late "1" adds a second entry that corrects it.
    std::vector<std::pair<std::string, bool>> outcomes;
  };
  const std::vector<Case> cases = {
      {"payment, never answered", false, nullptr, false, {{"first", false}}},
      {"payment, paid late", false, "1", false, {{"first", false}, {"first", true}}},
      {"payment, declined late", false, "0", false, {{"first", false}}},
      {"payment, answer after a new request", false, "1", true, {{"first", false}, {"second", true}}},
      {"advert, never answered", true, nullptr, false, {{"first", false}}},
      {"advert, watched late", true, "1", false, {{"first", false}, {"first", true}}},
      {"advert, failed late", true, "0", false, {{"first", false}}},
      {"advert, answer after a new request", true, "1", true, {{"first", false}, {"second", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    ScriptedChannelSdk& sdk = w.Scripted(Mode::None);
    PayCallback& pay = *PayCallback::GetInstanceCallBack();
    AdVedioCallBack& ad = *AdVedioCallBack::GetInstanceCallBack();
    pay._answerTimeout = kTimeout;
    ad._answerTimeout = kTimeout;
    std::vector<int> watched;
    ad.WatchedEvent.Add(w.caller, [&watched](int position) { watched.push_back(position); });
    auto request = [&](const std::string& label) {
      // Both calls return whether the request went out. The 2 is the advert position that
      // WatchedEvent must report back later.
      return c.advert ? ad.RequestAdvert(w.caller, 2, w.caller->Recorder(label))
                      : pay.RequestPayment(w.caller, "jf0001", false, "gem_200_tier2", w.caller->Recorder(label));
    };
    auto answer = [&] {
      if (c.advert) {
        sdk.SendAdvertResult(c.late);
      } else {
        sdk.SendPaymentResult(c.late);
      }
    };
    ASSERT_TRUE(request("first"));
    // 298 frames are about 4.97 seconds, just inside the limit; the four frames after the refused
    // request bring it to 302, just past it.
    w.engine.RunFrames(kFrames - 4, kStep);
    EXPECT_TRUE(w.caller->outcomes.empty()) << "still in time";
    // A refused request must not leave its listener behind: the label "refused" appears in none of
    // the expected outcomes.
    EXPECT_FALSE(request("refused")) << "one request at a time";
    w.engine.RunFrames(4, kStep);
    EXPECT_FALSE(pay.PaymentPending());
    EXPECT_FALSE(ad.AdvertPending());
    EXPECT_EQ(w.cautions->failures, c.advert ? std::vector<int>{} : std::vector<int>{FAIL_PURCHASE});
    EXPECT_EQ(w.cautions->shown, c.advert ? std::vector<int>{CAUTION_ADVERT_FAILED} : std::vector<int>{});
    if (c.newRequest) {
      // The new request takes the place of the timed-out one. The old listener is let go, so a
      // late "1" is heard as "second" and never reaches "first" as well.
      EXPECT_TRUE(request("second"));
    }
    if (c.late) {
      answer();
      w.engine.RunFrames(2, kStep);
      answer();  // a repeated answer finds nobody
    }
    // Another full time-out passes, so an answered request that still had its clock running would
    // show up as an extra false or a second popup.
    w.engine.RunFrames(kFrames, kStep);
    std::vector<std::pair<std::string, bool>> got;
    for (const auto& o : w.caller->outcomes) got.emplace_back(o.label, o.value);
    EXPECT_EQ(got, c.outcomes);
    EXPECT_EQ(w.cautions->shown.size() + w.cautions->failures.size(), 1u) << "told once";
    // The event must come once for a watched advert, whether the answer went to the first request
    // or the second, and despite the repeated answer.
    const bool watchedLate = c.advert && c.late && std::string(c.late) == "1";
    EXPECT_EQ(watched, watchedLate ? std::vector<int>{2} : std::vector<int>{});
    // Unanswered, the first listener still waits for a late answer; answered, nobody waits.
    EXPECT_EQ((c.advert ? ad.AdTrue : pay.PayTrue).Count(), c.late ? 0u : 1u);
    EXPECT_TRUE((c.advert ? pay.PayTrue : ad.AdTrue).Empty());
  }
}

}  // namespace
}  // namespace anvil

namespace anvil {
namespace {

// A paid purchase stays with the stand-in until the game acknowledges it: each new start over the same
// ledger file delivers it again to the payment receiver, with its token, code and payload, whichever
// stand-in took the payment; acknowledged, even after it was queued again, it comes no more.
TEST(ChannelSdk, APaidPurchaseComesAgainAtEachStartUntilAcknowledged) {
  for (const bool desktop : {false, true}) {
    SCOPED_TRACE(desktop ? "desktop" : "scripted");
    const auto file = test::FreshTestFolder(desktop ? "ledger-desktop" : "ledger-scripted") / "Purchases.txt";
    // Kept outside the block below, because the World that took the payment must be destroyed
    // before the later starts compare against it.
    ChannelPurchase paid;
    {
      World w;
      ChannelSdkBase* sdk = nullptr;
      if (desktop) {
        sdk = &w.Desktop();
      } else {
        sdk = &w.Scripted(Mode::Approve);
      }
      sdk->KeepPurchasesIn(file);
      w.caller->ListenPay("pay");
      sdk->ChargeProduct("jf0006", "gem_12500_tier60");
      if (desktop) {
        ASSERT_TRUE(static_cast<DesktopChannelSdk*>(sdk)->Accept());
      }
      w.engine.RunFrames(2, kStep);
      ASSERT_EQ(w.caller->outcomes.size(), 1u);
      EXPECT_TRUE(w.caller->outcomes[0].value);
      const auto results = w.Lines(ChannelLogKind::Result);
      ASSERT_EQ(results.size(), 1u);
      // The token is read back from the logged result text, together with the code and payload.
      // The same three values must come out of the ledger at later starts.
      const auto parsed = ParsePaidResult(results[0].value);
      ASSERT_TRUE(parsed);
      paid = *parsed;
      EXPECT_EQ(paid.code, "jf0006");
      EXPECT_EQ(paid.payload, "gem_12500_tier60");
      // Killed here: granted or not, never acknowledged.
    }
    // Each start: the purchase is delivered again, on the first frame, with nobody waiting for it.
    auto startOnce = [&](bool acknowledgeFirst) {
      World w;
      auto& sdk = w.Install<ScriptedChannelSdk>(Mode::None, std::string(kEntryClass));
      std::vector<ChannelPurchase> unclaimed;
      PayCallback::GetInstanceCallBack()->Unclaimed.Add(nullptr, [&](const ChannelPurchase& p) { unclaimed.push_back(p); });
      sdk.KeepPurchasesIn(file);
      sdk.Initialise(AdVedioCallBack::OBJECT_NAME, PayCallback::OBJECT_NAME);
      if (acknowledgeFirst) {
        EXPECT_TRUE(sdk.AcknowledgePurchase(paid.token));
      }
      w.engine.RunFrames(2, kStep);
      return unclaimed;
    };
    // Two starts without acknowledging show that delivery alone does not use up the purchase. The
    // last start acknowledges nothing and must still be empty, which shows that the
    // acknowledgement reached the file and not just memory.
    EXPECT_EQ(startOnce(false), std::vector<ChannelPurchase>{paid});
    EXPECT_EQ(startOnce(false), std::vector<ChannelPurchase>{paid});
    EXPECT_TRUE(startOnce(true).empty()) << "acknowledged after it was queued again";
    EXPECT_TRUE(startOnce(false).empty());
  }
}

// The store records a payment before it reports it: when the record cannot be written the payment is
// answered as failed, so nothing is granted that a crash could take back; a record damaged on disk loses
// only its unreadable lines.
TEST(ChannelSdk, APaymentTheLedgerCannotRecordFailsAndADamagedRecordKeepsWhatItCanRead) {
  const auto folder = test::FreshTestFolder("ledger-faults");
  {
    World w;
    ScriptedChannelSdk& sdk = w.Scripted(Mode::Approve);
    sdk.KeepPurchasesIn(folder / "Purchases.txt");
    // Returning an error number makes that write step fail, while 0 lets it go on. Failing at the
    // sync step means the data may be written but is not known to be on disk, which must count as
    // not recorded.
    sdk.Ledger().Writer().SetFaultHook([](WriteStep step, const auto&, size_t) { return step == WriteStep::Sync ? EIO : 0; });
    w.caller->ListenPay("pay");
    sdk.ChargeProduct("jf0001", "gem_200_tier2");
    w.caller->ListenPay("odd payload");
    // The hook is lifted before any frame runs, yet the first charge must still fail. The record
    // is thus written inside ChargeProduct, not when the result is delivered.
    sdk.Ledger().Writer().SetFaultHook({});
    // The bar separates the fields in ledger lines and result texts, so a payload containing one
    // could not be read back whole. It must leave no record, even with writing working again.
    sdk.ChargeProduct("jf0001", "gem|200");
    w.engine.RunFrames(2, kStep);
    ASSERT_EQ(w.caller->outcomes.size(), 2u);
    EXPECT_FALSE(w.caller->outcomes[0].value);
    EXPECT_FALSE(w.caller->outcomes[1].value);
    EXPECT_TRUE(sdk.Ledger().Waiting().empty());
    // The failed write must not leave a partial ledger under the real name, where the next start
    // would read it.
    EXPECT_FALSE(std::filesystem::exists(folder / "Purchases.txt"));
  }
  struct Case {
    const char* bytes;
    std::vector<std::string> tokens;
  };
  // In the second row, one line has only two fields and another an empty token, so both are
  // dropped, while the last line counts although it lacks a newline. In the third row the number
  // after "next" is unreadable, so the whole record is given up, including its well-formed line.
  const std::vector<Case> cases = {
      {"purchases 1 next 3\npt1|jf0001|gem_200_tier2\npt2|jf0003|gem_1100_tier10\n", {"pt1", "pt2"}},
      {"purchases 1 next 3\npt1|jf0001\n|jf0002|x\npt2|jf0003|gem_1100_tier10", {"pt2"}},
      {"purchases 1 next x\npt1|jf0001|gem_200_tier2\n", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    {
      // Binary mode keeps the line ends exactly as given, and truncation removes the previous
      // row's bytes. The inner block closes the stream, so the data is in the file before the
      // ledger opens it.
      std::ofstream out(folder / "Purchases.txt", std::ios::binary | std::ios::trunc);
      out << c.bytes;
    }
    PurchaseLedger ledger;
    ledger.Open(folder / "Purchases.txt");
    std::vector<std::string> tokens;
    for (const auto& p : ledger.Waiting()) tokens.push_back(p.token);
    EXPECT_EQ(tokens, c.tokens);
    // A new purchase never takes a token the record still names.
    const auto added = ledger.Add("jf0002", "gem_525_tier5");
    ASSERT_TRUE(added);
    // In the first row the record names pt1 and pt2 and gives 3 as the next number, so the new
    // purchase must get a token other than those two. A reused token would let one acknowledgement
    // clear the wrong purchase.
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), added->token), 0);
  }
}

}  // namespace
}  // namespace anvil

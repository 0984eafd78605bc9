#include <gtest/gtest.h>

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
#include "shop/PayCallback.h"
#include "ui/CautionPopups.h"

namespace anvil {
namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr uint64_t kSeed = 20240611;
constexpr const char* kEntryClass = "test.ChannelBridge";

using Mode = ScriptedChannelSdk::Mode;

// Records the caution popups asked for.
class FakeCautions final : public ICautionPopups {
 public:
  void ShowCaution(int number) override { shown.push_back(number); }
  std::vector<int> shown;
};

// A game component that asks the channel for things, listens for the outcomes and notes the frame at
// which each outcome arrived.
class Caller final : public Component {
 public:
  struct Outcome {
    std::string label;
    bool value;
    uint64_t frame;
  };

  // Adds a payment listener noting its outcome under `label`.
  void ListenPay(const std::string& label) {
    PayCallback::GetInstanceCallBack()->PayTrue.Add(this, Recorder(label));
  }
  // Adds an advert listener noting its outcome under `label`.
  void ListenAd(const std::string& label) {
    AdVedioCallBack::GetInstanceCallBack()->AdTrue.Add(this, Recorder(label));
  }
  std::function<void(bool)> Recorder(const std::string& label) {
    return [this, label](bool value) { outcomes.push_back({label, value, GetEngine().FrameCount()}); };
  }

  std::vector<Outcome> outcomes;
  // Run once in the next per-frame call, to make requests from inside a frame.
  std::function<void()> onUpdate;

 protected:
  void OnUpdate() override {
    if (!onUpdate) return;
    auto run = std::move(onUpdate);
    onUpdate = nullptr;
    run();
  }
};

// A main-scene stand-in: the two receivers, a caller, a caution popup service and a channel stand-in.
class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fake = std::make_unique<FakeCautions>();
    cautions_ = fake.get();
    engine_.SetService<ICautionPopups>(std::move(fake));
    engine_.RegisterScene("Play", [this](Scene& scene) {
      payObject_ = &scene.CreateObject(PayCallback::OBJECT_NAME);
      payObject_->AddComponent<PayCallback>();
      adObject_ = &scene.CreateObject(AdVedioCallBack::OBJECT_NAME);
      adObject_->AddComponent<AdVedioCallBack>();
      caller_ = &scene.CreateObject("Caller").AddComponent<Caller>();
    });
    engine_.LoadSceneNow("Play");
  }

  // Installs a channel stand-in as the engine service and initialises it as the main scene does.
  template <typename Sdk, typename... Args>
  Sdk& Install(Args&&... args) {
    auto sdk = std::make_unique<Sdk>(engine_, std::forward<Args>(args)...);
    Sdk& ref = *sdk;
    engine_.SetService<IChannelSdk>(std::move(sdk));
    ref.Initialise(AdVedioCallBack::OBJECT_NAME, PayCallback::OBJECT_NAME);
    return ref;
  }
  ScriptedChannelSdk& Scripted(Mode mode) { return Install<ScriptedChannelSdk>(mode, std::string(kEntryClass)); }
  DesktopChannelSdk& Desktop(float advertSeconds = 2.0f) {
    return Install<DesktopChannelSdk>(advertSeconds, std::string(kEntryClass));
  }

  // Kept log lines of one kind.
  std::vector<ChannelLogEntry> Lines(ChannelLogKind kind) {
    std::vector<ChannelLogEntry> out;
    for (const auto& e : engine_.Service<IChannelSdk>()->KeptLog().Entries()) {
      if (e.kind == kind) out.push_back(e);
    }
    return out;
  }

  Engine engine_{kSeed};
  FakeCautions* cautions_ = nullptr;
  GameObject* payObject_ = nullptr;
  GameObject* adObject_ = nullptr;
  Caller* caller_ = nullptr;
  ScopedLogCapture log_;
};

TEST_F(ChannelTest, ScriptedModesAnswerOnTheNextFrameNeverInsideTheCall) {
  struct Case {
    Mode mode;
    bool advert;
    bool outcome;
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
    SetUp();
    IChannelSdk& sdk = Scripted(c.mode);
    auto request = [&](const std::string& label) {
      if (c.advert) {
        caller_->ListenAd(label);
        sdk.ShowRewardedAdvert(15, -1);
      } else {
        caller_->ListenPay(label);
        sdk.ChargeProduct("jf0003");
      }
    };

    // Between frames: nothing inside the call, the outcome at the end of the next frame.
    engine_.Step(kStep);
    request("between");
    EXPECT_TRUE(caller_->outcomes.empty());
    engine_.Step(kStep);
    ASSERT_EQ(caller_->outcomes.size(), 1u);
    EXPECT_EQ(caller_->outcomes[0].value, c.outcome);
    EXPECT_EQ(caller_->outcomes[0].frame, 2u);

    // From inside a frame: not at the end of that frame, but at the end of the one after.
    caller_->onUpdate = [&] { request("inside"); };
    engine_.Step(kStep);
    EXPECT_EQ(caller_->outcomes.size(), 1u);
    engine_.Step(kStep);
    ASSERT_EQ(caller_->outcomes.size(), 2u);
    EXPECT_EQ(caller_->outcomes[1].value, c.outcome);
    EXPECT_EQ(caller_->outcomes[1].frame, 4u);

    std::vector<int> expectedCautions;
    for (int i = 0; i < 2; ++i) expectedCautions.insert(expectedCautions.end(), c.cautions.begin(), c.cautions.end());
    EXPECT_EQ(cautions_->shown, expectedCautions);
  }
}

TEST_F(ChannelTest, NoneModeNeverAnswersAndListenersKeepWaiting) {
  IChannelSdk& sdk = Scripted(Mode::None);
  caller_->ListenPay("pay");
  sdk.ChargeProduct("jf0001");
  caller_->ListenPay("offer");
  sdk.OfferCharge("jf0007");
  caller_->ListenAd("ad");
  sdk.ShowRewardedAdvert(1, -1);
  engine_.RunFrames(600, kStep);

  EXPECT_TRUE(caller_->outcomes.empty());
  EXPECT_EQ(PayCallback::GetInstanceCallBack()->PayTrue.Count(), 2u);
  EXPECT_EQ(AdVedioCallBack::GetInstanceCallBack()->AdTrue.Count(), 1u);
  EXPECT_EQ(Lines(ChannelLogKind::Charge).size(), 1u);
  EXPECT_EQ(Lines(ChannelLogKind::OfferCharge).size(), 1u);
  EXPECT_EQ(Lines(ChannelLogKind::Advert).size(), 1u);
  EXPECT_TRUE(Lines(ChannelLogKind::Result).empty());
}

TEST_F(ChannelTest, EachListenerRunsOnceAndOneAddedDuringARunWaitsForTheNextResult) {
  ScriptedChannelSdk& sdk = Scripted(Mode::Decline);
  sdk.QueuePaymentResult("1");
  PayCallback& receiver = *PayCallback::GetInstanceCallBack();
  caller_->ListenPay("a");
  receiver.PayTrue.Add(caller_, [this](bool value) {
    caller_->outcomes.push_back({"b", value, engine_.FrameCount()});
    caller_->ListenPay("c");  // a new request's listener, added while the first result runs
  });
  sdk.ChargeProduct("jf0001");  // explicit "1"
  sdk.ChargeProduct("jf0002");  // the mode: "0"
  engine_.RunFrames(5, kStep);

  ASSERT_EQ(caller_->outcomes.size(), 3u);
  EXPECT_EQ(caller_->outcomes[0].label, "a");
  EXPECT_TRUE(caller_->outcomes[0].value);
  EXPECT_EQ(caller_->outcomes[1].label, "b");
  EXPECT_TRUE(caller_->outcomes[1].value);
  EXPECT_EQ(caller_->outcomes[2].label, "c");
  EXPECT_FALSE(caller_->outcomes[2].value);
  EXPECT_TRUE(receiver.PayTrue.Empty());
  EXPECT_EQ(Lines(ChannelLogKind::Result).size(), 2u);
}

TEST_F(ChannelTest, PaymentsReadTheFirstCharacterAdvertsTheWholeText) {
  struct Case {
    const char* text;
    bool paid;
    bool watched;
  };
  const std::vector<Case> cases = {
      {"1", true, true},   {"1|order-42", true, false}, {"10", true, false}, {"0", false, false},
      {"", false, false},  {" 1", false, false},        {"01", false, false}, {"1 ", true, false},
  };
  ScriptedChannelSdk& sdk = Scripted(Mode::None);
  int failedAdverts = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    caller_->outcomes.clear();
    sdk.QueuePaymentResult(c.text);
    sdk.QueueAdvertResult(c.text);
    caller_->ListenPay("pay");
    sdk.ChargeProduct("jf0005");
    caller_->ListenAd("ad");
    sdk.ShowRewardedAdvert(4, -1);
    engine_.RunFrames(2, kStep);
    ASSERT_EQ(caller_->outcomes.size(), 2u);
    EXPECT_EQ(caller_->outcomes[0].value, c.paid);
    EXPECT_EQ(caller_->outcomes[1].value, c.watched);
    if (!c.watched) ++failedAdverts;
    EXPECT_EQ(cautions_->shown, std::vector<int>(failedAdverts, 9));
  }
}

TEST_F(ChannelTest, AResultWithoutListenersDoesNothing) {
  IChannelSdk& sdk = Scripted(Mode::Decline);
  sdk.ChargeProduct("jf0001");
  sdk.ShowRewardedAdvert(2, -1);
  engine_.RunFrames(3, kStep);
  EXPECT_EQ(Lines(ChannelLogKind::Result).size(), 2u);  // delivered to both receivers
  EXPECT_TRUE(cautions_->shown.empty());                 // but no caution without a listener
  EXPECT_TRUE(caller_->outcomes.empty());
}

TEST_F(ChannelTest, FailedAdvertWithoutCautionServiceWarns) {
  engine_.SetService<ICautionPopups>(std::unique_ptr<ICautionPopups>());
  IChannelSdk& sdk = Scripted(Mode::Decline);
  caller_->ListenAd("ad");
  sdk.ShowRewardedAdvert(3, -1);
  engine_.RunFrames(2, kStep);
  ASSERT_EQ(caller_->outcomes.size(), 1u);
  EXPECT_FALSE(caller_->outcomes[0].value);
  EXPECT_TRUE(log_.Contains("caution popup 9", LogLevel::Warning));
}

TEST_F(ChannelTest, ReceiverDestroyedBeforeTheResultLeavesItUndelivered) {
  IChannelSdk& sdk = Scripted(Mode::Approve);
  caller_->ListenPay("pay");
  caller_->ListenAd("ad");
  sdk.ChargeProduct("jf0001");
  sdk.ShowRewardedAdvert(16, -1);
  engine_.Destroy(*payObject_);
  engine_.Destroy(*adObject_);
  engine_.RunFrames(3, kStep);

  EXPECT_EQ(PayCallback::GetInstanceCallBack(), nullptr);
  EXPECT_EQ(AdVedioCallBack::GetInstanceCallBack(), nullptr);
  EXPECT_TRUE(caller_->outcomes.empty());
  const auto undelivered = Lines(ChannelLogKind::Undelivered);
  ASSERT_EQ(undelivered.size(), 2u);
  EXPECT_EQ(undelivered[0].name, "PayCallback");
  EXPECT_EQ(undelivered[1].name, "AdVedioCallBack");
  EXPECT_TRUE(log_.Contains("undelivered", LogLevel::Warning));
}

TEST_F(ChannelTest, ListenerWhoseOwnerIsDestroyedIsNotCalled) {
  IChannelSdk& sdk = Scripted(Mode::Approve);
  PayCallback& receiver = *PayCallback::GetInstanceCallBack();
  bool called = false;
  receiver.PayTrue.Add(caller_, [&called](bool) { called = true; });
  sdk.ChargeProduct("jf0001");
  engine_.Destroy(caller_->gameObject());
  engine_.RunFrames(3, kStep);
  EXPECT_FALSE(called);
  EXPECT_TRUE(receiver.PayTrue.Empty());
  EXPECT_EQ(Lines(ChannelLogKind::Result).size(), 1u);
}

TEST_F(ChannelTest, ReceiverKeptAcrossSceneLoadsStillGetsResults) {
  engine_.RegisterScene("Other", [](Scene&) {});
  engine_.DontDestroyOnLoad(*payObject_);
  IChannelSdk& sdk = Scripted(Mode::Approve);
  bool paid = false;
  PayCallback::GetInstanceCallBack()->PayTrue.Add(nullptr, [&paid](bool value) { paid = value; });
  sdk.ChargeProduct("jf0009");
  engine_.LoadSceneNow("Other");
  engine_.RunFrames(2, kStep);
  EXPECT_TRUE(paid);
}

TEST_F(ChannelTest, InvalidCodesAndPositionsFailWithALogLine) {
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
  for (Mode mode : {Mode::Approve, Mode::None}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(ScriptedChannelSdk::ModeName(mode)) + " code \"" + c.code + "\" position " +
                   std::to_string(c.position));
      SetUp();
      ScopedLogCapture capture;
      IChannelSdk& sdk = Scripted(mode);
      if (c.code.empty()) {
        caller_->ListenAd("ad");
        sdk.ShowRewardedAdvert(c.position, -1);
      } else {
        caller_->ListenPay("pay");
        sdk.ChargeProduct(c.code);
      }
      engine_.RunFrames(2, kStep);
      if (c.ok) {
        EXPECT_FALSE(capture.Contains("invalid"));
        if (mode == Mode::Approve) {
          ASSERT_EQ(caller_->outcomes.size(), 1u);
          EXPECT_TRUE(caller_->outcomes[0].value);
        } else {
          EXPECT_TRUE(caller_->outcomes.empty());
        }
      } else {
        const std::string shown = c.code.empty() ? std::to_string(c.position) : "\"" + c.code + "\"";
        EXPECT_TRUE(capture.Contains("invalid", LogLevel::Warning));
        EXPECT_TRUE(capture.Contains(shown, LogLevel::Warning));
        ASSERT_EQ(caller_->outcomes.size(), 1u);
        EXPECT_FALSE(caller_->outcomes[0].value);
      }
    }
  }
}

TEST_F(ChannelTest, WithoutEntryClassEveryCallDoesNothing) {
  ScriptedChannelSdk& sdk = Install<ScriptedChannelSdk>(Mode::Approve, std::string());
  caller_->ListenPay("pay");
  caller_->ListenAd("ad");
  sdk.ChargeProduct("jf0001");
  sdk.OfferCharge("jf0007");
  sdk.ShowRewardedAdvert(15, -1);
  sdk.LogEvent("player_up", "3");
  sdk.ChargeProduct("nonsense");
  engine_.RunFrames(5, kStep);

  EXPECT_FALSE(sdk.EntryResolved());
  EXPECT_TRUE(sdk.KeptLog().Entries().empty());
  EXPECT_EQ(sdk.QueuedResults(), 0u);
  EXPECT_TRUE(caller_->outcomes.empty());
  EXPECT_TRUE(sdk.PaymentReceiverName().empty());
  int warnings = 0;
  for (const auto& line : log_.Lines()) warnings += line.text.find("entry class") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(ChannelTest, KeptLogHoldsEventsRequestsAndResultsUntilTaken) {
  IChannelSdk& sdk = Scripted(Mode::Approve);
  sdk.LogEvent("player_up", "12");
  sdk.LogEvent("Treasur_chest_button", "");
  sdk.ChargeProduct("jf0003");
  sdk.OfferCharge("jf0007");
  sdk.ShowRewardedAdvert(15, -1);
  engine_.RunFrames(2, kStep);

  struct Line {
    const char* kind;
    const char* name;
    const char* value;
  };
  const std::vector<Line> expected = {
      {"event", "player_up", "12"},       {"event", "Treasur_chest_button", ""},
      {"charge", "jf0003", ""},           {"offerCharge", "jf0007", ""},
      {"advert", "15", "-1"},             {"result", "PayCallback", "1"},
      {"result", "PayCallback", "1"},     {"result", "AdVedioCallBack", "1"},
  };
  const std::vector<ChannelLogEntry> taken = sdk.KeptLog().TakeEntries();
  ASSERT_EQ(taken.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(ChannelLogKindName(taken[i].kind), expected[i].kind);
    EXPECT_EQ(taken[i].name, expected[i].name);
    EXPECT_EQ(taken[i].value, expected[i].value);
  }
  EXPECT_EQ(taken[0].frame, 0u);
  EXPECT_EQ(taken[5].frame, 1u);
  EXPECT_TRUE(sdk.KeptLog().Entries().empty());

  sdk.LogEvent("violent_ads", "");
  ASSERT_EQ(sdk.KeptLog().Entries().size(), 1u);
  EXPECT_EQ(sdk.KeptLog().Entries()[0].name, "violent_ads");
}

TEST_F(ChannelTest, ResultsBeforeInitialiseHaveNoReceiver) {
  auto owned = std::make_unique<ScriptedChannelSdk>(engine_, Mode::Approve, std::string(kEntryClass));
  ScriptedChannelSdk& sdk = *owned;
  engine_.SetService<IChannelSdk>(std::move(owned));
  caller_->ListenPay("pay");
  sdk.ChargeProduct("jf0001");
  engine_.RunFrames(2, kStep);
  EXPECT_TRUE(caller_->outcomes.empty());
  EXPECT_EQ(Lines(ChannelLogKind::Undelivered).size(), 1u);
}

TEST(ScriptedChannelSdk, ParsesTheCommandLineModes) {
  const std::vector<std::pair<const char*, std::optional<Mode>>> cases = {
      {"approve", Mode::Approve}, {"decline", Mode::Decline}, {"none", Mode::None},
      {"Approve", std::nullopt},  {"", std::nullopt},         {"approve ", std::nullopt},
  };
  for (const auto& [text, mode] : cases) {
    EXPECT_EQ(ScriptedChannelSdk::ParseMode(text), mode) << text;
    if (mode) EXPECT_STREQ(ScriptedChannelSdk::ModeName(*mode), text);
  }
}

TEST_F(ChannelTest, DesktopPaymentsWaitForThePlayersDecision) {
  struct Case {
    bool offer;
    bool accept;
  };
  for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(std::string(c.offer ? "offer" : "charge") + (c.accept ? " accepted" : " declined"));
    SetUp();
    DesktopChannelSdk& sdk = Desktop();
    std::vector<ChannelOffer> opened;
    int closed = 0;
    sdk.OfferOpened.Add(nullptr, [&opened](const ChannelOffer& o) { opened.push_back(o); });
    sdk.OfferClosed.Add(nullptr, [&closed](const ChannelOffer&) { ++closed; });

    caller_->ListenPay("pay");
    if (c.offer) {
      sdk.OfferCharge("jf0007");
    } else {
      sdk.ChargeProduct("jf0004");
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, c.offer ? ChannelOfferKind::Subscription : ChannelOfferKind::Payment);
    EXPECT_EQ(opened[0].productCode, c.offer ? "jf0007" : "jf0004");
    EXPECT_NE(opened[0].description.find(opened[0].productCode), std::string::npos);
    ASSERT_NE(sdk.PendingOffer(), nullptr);

    engine_.RunFrames(300, kStep);  // the player takes their time
    EXPECT_TRUE(caller_->outcomes.empty());

    EXPECT_TRUE(c.accept ? sdk.Accept() : sdk.Decline());
    EXPECT_EQ(sdk.PendingOffer(), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(caller_->outcomes.empty());
    engine_.Step(kStep);
    ASSERT_EQ(caller_->outcomes.size(), 1u);
    EXPECT_EQ(caller_->outcomes[0].value, c.accept);
    EXPECT_FALSE(sdk.Accept());
    EXPECT_FALSE(sdk.Decline());
    EXPECT_TRUE(cautions_->shown.empty());
  }
}

TEST_F(ChannelTest, DesktopAdvertPaysAfterTheViewingTime) {
  DesktopChannelSdk& sdk = Desktop(2.0f);
  int closed = 0;
  sdk.OfferClosed.Add(nullptr, [&closed](const ChannelOffer&) { ++closed; });
  caller_->ListenAd("ad");
  sdk.ShowRewardedAdvert(17, -1);
  ASSERT_NE(sdk.PendingOffer(), nullptr);
  EXPECT_EQ(sdk.PendingOffer()->kind, ChannelOfferKind::Advert);
  EXPECT_EQ(sdk.PendingOffer()->position, 17);
  EXPECT_EQ(sdk.PendingOffer()->level, -1);

  engine_.RunFrames(30, kStep);
  ASSERT_TRUE(sdk.Accept());
  EXPECT_EQ(sdk.PendingOffer(), nullptr);
  EXPECT_TRUE(sdk.Viewing());

  engine_.RunFrames(114, kStep);  // 1.9 s of viewing
  EXPECT_TRUE(caller_->outcomes.empty());
  EXPECT_TRUE(sdk.Viewing());
  EXPECT_NEAR(sdk.ViewingRemaining(), 0.1f, 1e-3f);
  EXPECT_EQ(closed, 0);

  engine_.RunFrames(12, kStep);  // 2.1 s
  ASSERT_EQ(caller_->outcomes.size(), 1u);
  EXPECT_TRUE(caller_->outcomes[0].value);
  EXPECT_FALSE(sdk.Viewing());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(cautions_->shown.empty());
}

TEST_F(ChannelTest, DesktopAdvertDeclinedOrClosedEarlyFails) {
  for (bool closeWhilePlaying : {false, true}) {
    SCOPED_TRACE(closeWhilePlaying ? "closed while playing" : "declined");
    SetUp();
    DesktopChannelSdk& sdk = Desktop(2.0f);
    caller_->ListenAd("ad");
    sdk.ShowRewardedAdvert(15, -1);
    if (closeWhilePlaying) {
      ASSERT_TRUE(sdk.Accept());
      engine_.RunFrames(60, kStep);
    }
    ASSERT_TRUE(sdk.Decline());
    EXPECT_FALSE(sdk.Viewing());
    engine_.RunFrames(200, kStep);
    ASSERT_EQ(caller_->outcomes.size(), 1u);
    EXPECT_FALSE(caller_->outcomes[0].value);
    EXPECT_EQ(cautions_->shown, std::vector<int>{9});
  }
}

TEST_F(ChannelTest, DesktopSecondRequestWhileOneIsOpenFails) {
  DesktopChannelSdk& sdk = Desktop(2.0f);
  int opened = 0;
  sdk.OfferOpened.Add(nullptr, [&opened](const ChannelOffer&) { ++opened; });
  sdk.ChargeProduct("jf0001");
  caller_->ListenAd("ad");
  sdk.ShowRewardedAdvert(2, -1);  // while the store is open
  engine_.Step(kStep);

  ASSERT_EQ(caller_->outcomes.size(), 1u);
  EXPECT_FALSE(caller_->outcomes[0].value);
  EXPECT_EQ(cautions_->shown, std::vector<int>{9});
  EXPECT_EQ(opened, 1);
  ASSERT_NE(sdk.PendingOffer(), nullptr);
  EXPECT_EQ(sdk.PendingOffer()->productCode, "jf0001");

  // The open store still completes; so does a request while an advert plays.
  caller_->ListenPay("pay");
  ASSERT_TRUE(sdk.Accept());
  sdk.ShowRewardedAdvert(3, -1);
  ASSERT_TRUE(sdk.Accept());
  caller_->ListenPay("second pay");
  sdk.ChargeProduct("jf0002");  // while the advert plays
  engine_.Step(kStep);
  ASSERT_EQ(caller_->outcomes.size(), 3u);
  EXPECT_EQ(caller_->outcomes[1].label, "pay");
  EXPECT_TRUE(caller_->outcomes[1].value);
  EXPECT_EQ(caller_->outcomes[2].label, "second pay");
  EXPECT_FALSE(caller_->outcomes[2].value);
  EXPECT_TRUE(sdk.Viewing());
  EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace anvil

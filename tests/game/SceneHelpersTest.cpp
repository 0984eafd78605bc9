/*
 * Runs small scene components on a bare engine that is created anew for each test. Scenes are
 * registered as builder functions and come to life only when LoadSceneNow runs them, so a test
 * registers first, loads next and then steps frames where a component needs time. The persistent
 * scene and the active scene are searched separately, which shows where an object ended up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/DontDestroy.h"
#include "board/EditorBoard.h"
#include "board/OnEnableCoin.h"
#include "platform/Clipboard.h"
#include "platform/Engine.h"

namespace anvil {
namespace {

constexpr float kStep = 1.0f / 60.0f;

class SceneHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override { engine = std::make_unique<Engine>(99); }
  void TearDown() override { engine.reset(); }

  // A scene holding one keeper object named `keeper` that goes away in the scene `until`.
  void RegisterKeeperScene(const std::string& scene, const std::string& keeper, const std::string& until) {
    // The names are captured by value because the builder runs later, during the load, when this
    // method's reference parameters may be gone.
    engine->RegisterScene(scene, [keeper, until](Scene& s) {
      GameObject& holder = s.CreateObject("Holder");
      holder.CreateChild(keeper).AddComponent<DontDestroy>()._sceneName = until;
    });
  }
  GameObject* Persistent(const std::string& name) { return engine->PersistentScene().Find(name); }

  std::unique_ptr<Engine> engine;
};

TEST_F(SceneHelpersTest, TheKeeperSurvivesSceneLoadsAndASecondOneRemovesItself) {
  RegisterKeeperScene("Intro", "Keeper", "Play");
  RegisterKeeperScene("Story", "SecondKeeper", "Play");
  engine->RegisterScene("Select", [](Scene& s) { s.CreateObject("Cards"); });

  ASSERT_TRUE(engine->LoadSceneNow("Intro"));
  GameObject* keeper = Persistent("Keeper");
  ASSERT_NE(keeper, nullptr);
  DontDestroy* instance = keeper->GetComponent<DontDestroy>();
  EXPECT_EQ(DontDestroy::Instance(*engine), instance);

  ASSERT_TRUE(engine->LoadSceneNow("Story"));
  engine->Step(kStep);
  // Both lookups are needed: the second keeper must be neither left under its holder nor moved to
  // the persistent scene beside the first.
  EXPECT_EQ(engine->ActiveScene()->Find("Holder/SecondKeeper"), nullptr);
  EXPECT_EQ(Persistent("SecondKeeper"), nullptr);
  EXPECT_EQ(Persistent("Keeper"), keeper);
  EXPECT_EQ(DontDestroy::Instance(*engine), instance);

  ASSERT_TRUE(engine->LoadSceneNow("Select"));
  // 300 frames are five seconds, so the one-second check comes round several times while the
  // active scene is still not "Play".
  engine->RunFrames(300, kStep);
  EXPECT_EQ(Persistent("Keeper"), keeper);
  EXPECT_TRUE(keeper->ActiveInHierarchy());
}

TEST_F(SceneHelpersTest, TheKeeperRemovesItselfWithinASecondOnceItsSceneIsActive) {
  RegisterKeeperScene("Intro", "Keeper", "Play");
  engine->RegisterScene("Play", [](Scene& s) { s.CreateObject("Main"); });
  ASSERT_TRUE(engine->LoadSceneNow("Intro"));
  engine->RunFrames(37, kStep);  // somewhere inside the one-second check
  ASSERT_NE(Persistent("Keeper"), nullptr);

  ASSERT_TRUE(engine->LoadSceneNow("Play"));
  // 60 frames make one full second, so a check falls inside them wherever the 37 earlier frames
  // (about 0.62 s) left the timer.
  engine->RunFrames(60, kStep);
  EXPECT_EQ(Persistent("Keeper"), nullptr);
  EXPECT_EQ(DontDestroy::Instance(*engine), nullptr);
  EXPECT_NE(engine->ActiveScene()->Find("Main"), nullptr);
}

TEST_F(SceneHelpersTest, OnEnableCoinAsksForAPriceCheckEachTimeItIsEnabled) {
  GameObject* shop = nullptr;
  OnEnableCoin* coin = nullptr;
  engine->RegisterScene("Play", [&](Scene& s) {
    shop = &s.CreateObject("Shop");
    coin = &shop->CreateChild("Coins").AddComponent<OnEnableCoin>();
  });
  int checks = 0;
  EventOwner listener;
  // Subscribing before the load matters, because the first enable happens while the scene loads
  // and is already counted as 1.
  OnEnableCoin::CheckCoinEvent.Add(&listener, [&] { ++checks; });

  ASSERT_TRUE(engine->LoadSceneNow("Play"));
  EXPECT_EQ(checks, 1);
  shop->SetActive(false);
  EXPECT_EQ(checks, 1);
  shop->SetActive(true);
  EXPECT_EQ(checks, 2);
  // The event has to follow all three ways of enabling: the parent object, the component itself
  // and its own object. Each off-and-on pair adds exactly one.
  coin->SetEnabled(false);
  coin->SetEnabled(true);
  EXPECT_EQ(checks, 3);
  coin->gameObject().SetActive(false);
  coin->gameObject().SetActive(true);
  EXPECT_EQ(checks, 4);
  engine->RunFrames(10, kStep);
  EXPECT_EQ(checks, 4);
}

TEST_F(SceneHelpersTest, TheEditorBoardCopiesThroughTheClipboard) {
  engine->SetService<IClipboard>(std::make_unique<MemoryClipboard>());
  EditorBoard* board = nullptr;
  engine->RegisterScene("Play", [&](Scene& s) { board = &s.CreateObject("Board").AddComponent<EditorBoard>(); });
  ASSERT_TRUE(engine->LoadSceneNow("Play"));

  // The empty text comes second so that it has to replace a text already on the clipboard.
  for (const std::string text : {"PLAYER-0042", "", "coupon with spaces\tand tab"}) {
    board->SetText(text);
    EXPECT_EQ(engine->Service<IClipboard>()->GetText(), text);
    EXPECT_EQ(board->GetText(), text);
  }
  // Writing past the board shows that GetText reads the clipboard and not a copy kept from
  // SetText.
  engine->Service<IClipboard>()->SetText("pasted from elsewhere");
  EXPECT_EQ(board->GetText(), "pasted from elsewhere");
}

TEST_F(SceneHelpersTest, TheEditorBoardWithoutAClipboardReadsEmpty) {
  EditorBoard* board = nullptr;
  engine->RegisterScene("Play", [&](Scene& s) { board = &s.CreateObject("Board").AddComponent<EditorBoard>(); });
  ASSERT_TRUE(engine->LoadSceneNow("Play"));
  // No IClipboard is set on this engine, so both calls must cope with the missing service.
  board->SetText("lost");
  EXPECT_EQ(board->GetText(), "");
}

}  // namespace
}  // namespace anvil

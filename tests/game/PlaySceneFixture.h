#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../TestFolder.h"
#include "app/session/GameSession.h"
#include "board/BigNumber.h"
#include "board/GameManager.h"
#include "board/ObjectPool.h"
#include "combat/PlayerState.h"
#include "platform/DateTimeText.h"
#include "platform/Engine.h"
#include "platform/SaveFileStore.h"
#include "ui/PopUpManager.h"

namespace anvil::test {

// The real main scene, built through a game session over a fresh save folder, with a fixed seed and a
// clock that only moves with the frames. A test may seed "Save.txt" before starting the scene.
class PlaySceneFixture : public ::testing::Test {
 protected:
  static constexpr uint64_t kSeed = 424242;
  static inline const DateTime kNow = *ParseIso8601("2026-03-14T09:00:00");
  static constexpr const char* kTag = "Save.txt?tag=";

  void SetUp() override { folder_ = FreshTestFolder("play"); }
  // How the ad networks answer in the next StartPlay: watch, skip or empty.
  std::string adNetwork_ = "watch";
  void TearDown() override { session_.reset(); }

  // Writes tags into "Save.txt" before the scene starts, as an earlier run of the game would have.
  void SeedSave(const std::vector<std::pair<std::string, SaveValue>>& tags) {
    SaveFileStore store(folder_, &diskClock_);
    for (const auto& [tag, value] : tags) ASSERT_TRUE(store.Write(kTag + tag, value).ok()) << tag;
    ASSERT_TRUE(store.Flush().ok());
  }

  // A tab a game past the guide starts with: empty, with its kind's highest tier reached (0: not stored,
  // as on a first start).
  struct EmptyTab {
    int kind;
    int highest;
  };
  // Starts a game whose player went through the first-play guide before: the tabs listed start empty with
  // their highest tiers, the others as a first start makes them; `more` adds any tags.
  void StartPastGuide(std::initializer_list<EmptyTab> emptyTabs = {},
                      const std::vector<std::pair<std::string, SaveValue>>& more = {}) {
    std::vector<std::pair<std::string, SaveValue>> tags = {{"PFir", true}};
    for (const EmptyTab& tab : emptyTabs) {
      tags.emplace_back("LC" + std::to_string(tab.kind), 0);
      if (tab.highest > 0) tags.emplace_back("MMTLv" + std::to_string(tab.kind), tab.highest);
    }
    tags.insert(tags.end(), more.begin(), more.end());
    SeedSave(tags);
    StartPlay();
  }

  // Builds the session, loads the main scene and runs its first frame (the save hub's load); the clock
  // starts at `now` (the fixture's start time when absent) and the channel answers as `channel` says.
  void StartPlay(std::optional<DateTime> now = std::nullopt, const std::string& channel = "none") {
    SessionOptions options;
    options.saveDir = folder_;
    options.tablesDir = ANVIL_SOURCE_DATA_DIR;
    options.seed = kSeed;
    options.now = now ? *now : kNow;
    options.scene = "Play";
    options.channel = channel;
    options.adNetwork = adNetwork_;
    options.login = "ok";  // the stand-in's test switch: these games meet no identity provider
    options.fixedClock = true;
    session_ = std::make_unique<GameSession>(std::move(options));
    session_->Start();
    Frames(1);
  }

  // Drops the running session and moves to a fresh, empty save folder; for table cases that each need a
  // new game.
  void FreshGame(const std::string& label) {
    session_.reset();
    folder_ = FreshTestFolder("play-" + label);
  }

  // Runs frames at the fixed step of 1/60 s.
  void Frames(int count) { session_->Frames(count); }
  // Runs single frames until `done` holds, at most `maxFrames`; returns the frames run, or -1. Wait for what
  // a test is about rather than for a number of frames.
  int FramesUntil(int maxFrames, const std::function<bool()>& done) {
    for (int i = 1; i <= maxFrames; ++i) {
      Frames(1);
      if (done()) return i;
    }
    return -1;
  }

  // The session's engine and its active scene.
  Engine& engine() { return session_->GetEngine(); }
  Scene& scene() { return *engine().ActiveScene(); }
  // The component of type T on the scene object at `path`. A missing one fails the test where it was asked
  // for and ends the test (an exception the test framework reports), instead of a null dereference.
  template <typename T>
  T& Get(const std::string& path) {
    GameObject* object = scene().Find(path);
    T* component = object ? object->GetComponent<T>() : nullptr;
    if (!component) {
      ADD_FAILURE() << "no " << (object ? "such component on the object" : "object") << " at " << path;
      throw std::runtime_error("no such component at " + path);
    }
    return *component;
  }
  // The scene object at `path`; a missing one fails the test as Get does.
  GameObject& Object(const std::string& path) {
    GameObject* object = scene().Find(path);
    if (!object) {
      ADD_FAILURE() << "no object at " << path;
      throw std::runtime_error("no object at " + path);
    }
    return *object;
  }
  // The managers of the main scene.
  GameManager& gm() { return Get<GameManager>("Main/GameManager"); }
  PlayerState& player() { return Get<PlayerState>("Main/PlayerState"); }
  PopUpManager& popups() { return Get<PopUpManager>("Main/PopUpManager"); }
  BigNumber& bigNumber() { return Get<BigNumber>("Main"); }
  // The session's save store (writes reach the disk at the end of each frame).
  SaveFileStore& store() { return *engine().Service<SaveFileStore>(); }

  // "Save.txt" as it is on disk now, read by a store of its own.
  SaveData OnDisk() const {
    SaveFileStore reader(folder_, &diskClock_);
    LoadResult loaded = reader.Load("Save.txt");
    EXPECT_NE(loaded.status, LoadStatus::Damaged) << loaded.reason;
    return loaded.data;
  }

  // The active copies of a flying reward at the root of the scene, in the order they were placed.
  std::vector<GameObject*> FlyingCopies(const std::string& name) {
    std::vector<GameObject*> copies;
    for (size_t i = 0; i < scene().RootCount(); ++i) {
      GameObject& root = scene().Root(i);
      if (root.Name() == name && root.ActiveSelf()) copies.push_back(&root);
    }
    return copies;
  }
  // Idle copies of a template in the general pool.
  static size_t Idle(const std::string& name) {
    return CObjectPool::current ? CObjectPool::current->IdleCount(name) : 0;
  }

  std::filesystem::path folder_;
  FakeClock diskClock_{kNow};
  std::unique_ptr<GameSession> session_;
};

}  // namespace anvil::test

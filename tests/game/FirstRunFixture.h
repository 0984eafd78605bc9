#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../TestFolder.h"
#include "app/session/GameSession.h"
#include "backend/BackendPreferences.h"
#include "platform/DateTimeText.h"
#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/SaveFileStore.h"
#include "platform/UiButton.h"

namespace anvil::test {

// A game session started on the intro (or another first-run scene) over a fresh save folder, with a fixed
// seed and a clock that moves with the frames; a test may seed the save and the preferences first.
class FirstRunFixture : public ::testing::Test {
 public:
  static constexpr uint64_t kSeed = 97;
  static inline const DateTime kNow = *ParseIso8601("2026-03-14T09:00:00");
  static constexpr const char* kTag = "Save.txt?tag=";

  void SetUp() override { folder_ = FreshTestFolder("firstrun"); }
  void TearDown() override { session_.reset(); }

  // Writes tags into "Save.txt" as an earlier run would have.
  void SeedSave(const std::vector<std::pair<std::string, SaveValue>>& tags) {
    FakeClock clock(kNow);
    SaveFileStore store(folder_, &clock);
    for (const auto& [tag, value] : tags) ASSERT_TRUE(store.Write(kTag + tag, value).ok()) << tag;
    ASSERT_TRUE(store.Flush().ok());
  }
  // Writes bytes that are no save file at all.
  void SeedDamagedSave() { std::ofstream(folder_ / "Save.txt") << "not a save file\n"; }
  // Sets the device preference "Save", as the main scene does once a game was saved.
  void SeedSavePreference() {
    PreferenceStore prefs = MakeDevicePreferences(folder_ / "Preferences.txt");
    ASSERT_TRUE(prefs.SetInt("Save", 7).ok());
  }
  // The device preference "Save" now on disk.
  std::optional<int> SavePreference() {
    PreferenceStore prefs = MakeDevicePreferences(folder_ / "Preferences.txt");
    return prefs.GetInt("Save");
  }

  // Starts the session on `scene` and runs its first frame.
  void Start(const std::string& scene = "Intro") {
    SessionOptions options = options_;
    options.saveDir = folder_;
    options.scene = scene;
    session_ = std::make_unique<GameSession>(std::move(options));
    session_->Start();
    Frames(1);
  }

  void Frames(int count) { session_->Frames(count); }
  void Advance(double seconds) { session_->Advance(seconds); }
  // Runs frames until `done` holds, at most `maxFrames`; returns the frames run, or -1.
  int FramesUntil(int maxFrames, const std::function<bool()>& done) {
    for (int i = 1; i <= maxFrames; ++i) {
      Frames(1);
      if (done()) return i;
    }
    return -1;
  }

  Engine& engine() { return session_->GetEngine(); }
  Scene& scene() { return *engine().ActiveScene(); }
  // The first component of type T in the active scene; a missing one fails the test.
  template <typename T>
  T& Find() {
    T* found = nullptr;
    scene().ForEachObject([&](GameObject& o) {
      if (!found) found = o.GetComponent<T>();
    });
    if (!found) throw std::runtime_error("no such component in scene " + scene().Name());
    return *found;
  }
  // Clicks the active button named `name`, as a finger would, and runs a frame; false when it is not on
  // screen.
  bool Tap(const std::string& name) {
    GameObject* o = scene().FindAnywhere(name);
    auto* button = o ? o->GetComponent<Button>() : nullptr;
    if (!button || !o->ActiveInHierarchy() || !button->Click()) return false;
    Frames(1);
    return true;
  }
  // "Save.txt" as it is on disk now.
  SaveData OnDisk() const {
    FakeClock clock(kNow);
    SaveFileStore reader(folder_, &clock);
    return reader.Load("Save.txt").data;
  }

  SessionOptions& options() { return options_; }

  std::filesystem::path folder_;
  SessionOptions options_ = [] {
    SessionOptions o;
    o.tablesDir = ANVIL_SOURCE_DATA_DIR;
    o.seed = kSeed;
    o.now = kNow;
    o.scene = "Intro";
    o.channel = "none";
    o.login = "ok";  // the stand-in's test switch: these games meet no identity provider
    o.fixedClock = true;
    return o;
  }();
  std::unique_ptr<GameSession> session_;
};

}  // namespace anvil::test

#pragma once
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "platform/AdNetwork.h"
#include "platform/Log.h"
#include "rewards/AdManager.h"
#include "rewards/GiftCardView.h"
#include "rewards/PrefabMove.h"
#include "rewards/SlotMachineView.h"
#include "shop/AdVedioCallBack.h"
#include "ui/BtnAni.h"
#include "upgrades/WarriorUpgrade_OffAddCoin.h"

namespace anvil::test {

// The main scene with handles on the reward layer: the advert manager, the stork and the goblin, the slot
// machine, the scripted channel and ad network, and the button dispatcher.
class RewardsFixture : public ShopFixture {
 protected:
  GameObject& stork() { return Object("Stork"); }
  GameObject& goblin() { return Object("Goblin"); }
  StorkMove& flyer(int index) { return Get<StorkMove>(index == 0 ? "Stork" : "Goblin"); }
  SlotMachineView& slot() { return Get<SlotMachineView>("PopUpCanvas/PopUps/OffLineRewardPopUp/Plate/SlotMachine"); }
  WarriorUpgrade_OffAddCoin& offline() { return *ads()._offAddCoin; }
  ScriptedAdNetwork& network() { return *static_cast<ScriptedAdNetwork*>(engine().Service<IAdNetwork>()); }
  BtnAni& dispatcher() { return Get<BtnAni>("Main/BtnAni"); }
  GameObject* shopButton() { return scene().Find("Canvas/Hud/UpBtnPanel/ShopBtn"); }

  // Runs frames until the advert timer sends a flyer (at most `seconds`); its index, or -1.
  int NextFlyer(float seconds = 61.0f) {
    const int frames = FramesUntil(static_cast<int>(seconds * 60.0f), [this] {
      return stork().ActiveSelf() || goblin().ActiveSelf();
    });
    if (frames < 0) return -1;
    return stork().ActiveSelf() ? 0 : 1;
  }
  // Runs frames until the advert timer sends the stork, sending goblins away unseen meanwhile.
  bool NextStork() {
    for (int tries = 0; tries < 20; ++tries) {
      const int index = NextFlyer();
      if (index == 0) return true;
      if (index < 0) return false;
      goblin().SetActive(false);
    }
    return false;
  }
  // Opens the offline popup with `coins` of earnings, as the offline earnings upgrade does.
  void OpenOffline(double coins) {
    offline()._totalCoin = coins;
    popups().OffLineRewardPopUp("X", coins);
    Frames(1);
  }
  // Runs frames until the slot machine's reels have stopped (at most 20 s).
  bool Spun() { return FramesUntil(60 * 20, [this] { return slot().Stopped; }) > 0; }
  // The answer the channel gives the next advert.
  void NextAdvert(const std::string& result) { sdk().QueueAdvertResult(result); }
  // Runs frames until no advert waits for its answer (at most two seconds).
  bool AdvertAnswered() {
    auto* receiver = AdVedioCallBack::GetInstanceCallBack();
    return FramesUntil(120, [receiver] { return !receiver->AdvertPending(); }) >= 0;
  }
  // Names of the popups asked for since the last call.
  std::vector<std::string> Asked() {
    std::vector<std::string> names;
    for (const PopupRequest& r : popups().TakeRequests()) names.push_back(r.name);
    return names;
  }
  static bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  // The channel events logged since the start, by name.
  std::vector<std::string> Logged() { return Calls(ChannelLogKind::Event); }
  // The game goes to the background and back, which writes the whole state; then a frame flushes it.
  void SaveNow() {
    engine().SetPaused(true);
    engine().SetPaused(false);
    Frames(1);
  }
  // "Save.txt" holds the integer `value` under `tag`.
  void ExpectSaved(const std::string& tag, int value) {
    const SaveData disk = OnDisk();
    ASSERT_TRUE(disk.Exists(tag)) << tag;
    EXPECT_EQ(disk.GetInt(tag).value_or(-1), value) << tag;
  }
};

}  // namespace anvil::test

#pragma once
#include <string>
#include <utility>
#include <vector>

#include "BoardHelpers.h"
#include "board/MainPanels.h"
#include "platform/ChannelSdk.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "upgrades/ArtifactManager.h"
#include "upgrades/Artifacts.h"
#include "upgrades/CheckPriceColor.h"
#include "upgrades/SkillOnOff.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil::test {

// The main scene with handles on the upgrade rows, artifacts and skills, what the channel logged and which
// popups were asked for.
class UpgradeFixture : public BoardFixture {
 protected:
  // The row component of a save key.
  template <typename T = WarriorUpgrade>
  T& Row(const std::string& key) {
    GameObject* o = scene().Find("Main/Upgrades/" + key + "Row");
    T* row = o ? o->GetComponent<T>() : nullptr;
    if (!row) throw std::runtime_error("no upgrade row " + key);
    return *row;
  }
  template <typename T = Artifact_03>
  T& Artifact(const std::string& key) {
    GameObject* o = scene().Find("Main/Upgrades/" + key + "Artifact");
    T* a = o ? o->GetComponent<T>() : nullptr;
    if (!a) throw std::runtime_error("no artifact " + key);
    return *a;
  }
  ArtifactManager& Chest() { return Get<ArtifactManager>("Main/Upgrades/ArtifactManager"); }
  // A scene object by name, anywhere; a missing one fails the test.
  GameObject& Object(const std::string& name) {
    GameObject* o = name.find('/') != std::string::npos ? scene().Find(name) : scene().FindAnywhere(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
  }
  Text& TextOf(const std::string& path) {
    GameObject* o = scene().Find(path);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    if (!t) throw std::runtime_error("no text at " + path);
    return *t;
  }
  // Opens the panel a row stands on.
  void OpenPanelOf(const std::string& key) {
    for (int panel : {PANEL_WARRIOR_UPGRADE, PANEL_FORGE_UPGRADE, PANEL_SKILL}) {
      GameObject* p = gm()._panel[static_cast<size_t>(panel)];
      if (p && p->Find("Rows/" + key)) {
        gm().ClickMainBtn(panel);
        return;
      }
    }
    throw std::runtime_error("no panel holds row " + key);
  }
  // Opens the row's panel and presses its buy button; false when the button cannot be pressed.
  bool Buy(const std::string& key) {
    OpenPanelOf(key);
    return Press(key + "BuyBtn");
  }
  // Presses a button as a finger would; false when it is hidden or not interactable.
  bool Press(const std::string& name) {
    Button* b = Object(name).GetComponent<Button>();
    return b && b->Click();
  }
  // The events logged through the channel since the last call: name and parameter.
  std::vector<std::pair<std::string, std::string>> Events() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const ChannelLogEntry& e : engine().Service<IChannelSdk>()->KeptLog().TakeEntries()) {
      if (e.kind == ChannelLogKind::Event) out.emplace_back(e.name, e.value);
    }
    return out;
  }
  // Forgets what was logged and asked for so far.
  void Forget() {
    Events();
    Requests();
  }
  CheckPriceColor& Colours() { return Get<CheckPriceColor>("Main"); }
  Color BuyColour(const std::string& key) {
    return Object(key + "BuyBtn").GetComponent<Image>()->GetColor();
  }
  // A fresh game past the first-play guide, started with these coins and diamonds.
  void StartWith(double coins, double diamonds, std::vector<std::pair<std::string, SaveValue>> tags = {}) {
    tags.emplace_back("PFir", true);
    tags.emplace_back("Coin", coins);
    tags.emplace_back("Dia", diamonds);
    SeedSave(tags);
    StartPlay();
    Forget();
  }
};

}  // namespace anvil::test

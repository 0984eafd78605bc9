// The upgrades in the driver: every row with its level, price and texts (`upgrades`), their levels in
// `state`, and the helper that puts a row or an artifact at a level.
#include <cmath>

#include "app/cli/CliParts.h"
#include "platform/UiText.h"
#include "upgrades/ArtifactManager.h"
#include "upgrades/Artifacts.h"
#include "upgrades/SkillOnOff.h"
#include "upgrades/Upgrade_Auto.h"
#include "upgrades/WarriorUpgrade_CrazyMode.h"
#include "upgrades/WarriorUpgrade_Level.h"
#include "upgrades/WarriorUpgrade_SpeedMakeStar.h"

namespace anvil {
namespace {

using nlohmann::json;

// The holder of every row, artifact and the chest.
GameObject* Holders(CliContext& cli) { return cli.FindObject("Main/Upgrades"); }

// Calls f with the live component of each direct child of the holder that is a WarriorUpgrade, in
// child order. Rows and artifacts share that holder, so the component type is what separates them.
// In a scene without the holder f never runs, and a caller that must tell "no holder" from "no
// rows" has to check Holders itself.
template <typename F>
void ForEachRow(CliContext& cli, F&& f) {
  GameObject* holders = Holders(cli);
  if (!holders) return;
  for (size_t i = 0; i < holders->ChildCount(); ++i) {
    if (auto* row = holders->Child(i).GetComponent<WarriorUpgrade>()) f(*row);
  }
}

template <typename F>
void ForEachArtifact(CliContext& cli, F&& f) {
  GameObject* holders = Holders(cli);
  if (!holders) return;
  for (size_t i = 0; i < holders->ChildCount(); ++i) {
    if (auto* artifact = holders->Child(i).GetComponent<Artifact_03>()) f(*artifact);
  }
}

// Text widgets are optional on a row or artifact, and a null one reads as an empty string so the
// JSON keeps the key.
std::string TextOf(const Text* text) { return text ? text->GetText() : std::string(); }

// A price as JSON: a price that overflowed is null (its text says "Infinity").
json Price(double price) { return std::isfinite(price) ? json(price) : json(nullptr); }

// Builds the fields every row shares, then lets the dynamic casts below add or overwrite keys for
// particular row classes. A reader of the JSON has to expect those extra keys to be absent on
// other rows.
json RowJson(WarriorUpgrade& row) {
  const bool coins = row.Currency() == UpgradeCurrency::Coin;
  json r = {{"key", row.SaveKey()},
            {"kind", "upgrade"},
            {"level", row._curLevel},
            {"maxLevel", row.MaxLevel()},
            {"price", Price(row._price)},
            {"priceText", row.PriceText()},
            {"currency", coins ? "coin" : "diamond"},
            {"cur", TextOf(row._curInfoText)},
            {"next", TextOf(row._nextInfoText)},
            {"mark", row._isMark},
            {"max", row._isMax}};
  if (auto* level = dynamic_cast<WarriorUpgrade_Level*>(&row)) {
    r["root"] = level->_curRoot;
    r["claim"] = level->ClaimPending();
  }
  // Skill rows replace the "upgrade" kind set above. Automatic rows keep it and are recognised by
  // their `on` key instead.
  if (auto* skill = dynamic_cast<WarriorUpgrade_CrazyMode*>(&row)) {
    r["kind"] = "skill";
    r["locked"] = skill->_curLevel == 0;
    // Without a button the three timing keys are left out rather than written as zero, which would
    // read as a skill that is ready.
    if (SkillOnOff* button = skill->Skill()) {
      r["ready"] = button->Ready();
      r["cooldown"] = button->Delay();
      r["readyIn"] = button->SecondsToReady();
    }
  } else if (auto* automatic = dynamic_cast<Upgrade_Auto*>(&row)) {
    r["on"] = automatic->_on;
    if (automatic->_autoMakeOnOff) {
      r["delay"] = automatic->_autoMakeOnOff->Delay();
      r["remain"] = automatic->_autoMakeOnOff->Remaining();
    }
  }
  if (auto* shower = dynamic_cast<WarriorUpgrade_SpeedMakeStar*>(&row)) {
    r["locked"] = shower->Locked();
    r["lockLeft"] = shower->_delayTime;
  }
  return r;
}

// Artifacts have no price of their own here: each one reports the chest's single price and price
// text. With no chest the price is 0, the text is empty and `admitted` is false.
json ArtifactJson(Artifact_03& artifact, const ArtifactManager* chest) {
  // An artifact is admitted when its position in the chest's list is at or above LowestIndex. With
  // a lowest index of 3, the artifact at position 2 gives false and the one at position 3 gives
  // true. The match is by address, so an artifact that is not in the list is not admitted.
  const bool admitted = [&] {
    if (!chest) return false;
    for (size_t i = 0; i < chest->_artifacts.size(); ++i) {
      if (chest->_artifacts[i] == &artifact) return static_cast<int>(i) >= chest->LowestIndex();
    }
    return false;
  }();
  return {{"key", artifact.SaveKey()},
          {"kind", "artifact"},
          {"level", artifact._curLevel},
          {"maxLevel", artifact._maxLevel},
          {"price", chest ? chest->_initPrice : 0.0},
          {"priceText", TextOf(chest ? chest->_priceText : nullptr)},
          {"currency", "diamond"},
          {"cur", TextOf(artifact._curInfoText)},
          {"next", TextOf(artifact._nextInfoText)},
          {"mark", false},
          {"max", artifact.AtMax()},
          {"admitted", admitted}};
}

json Upgrades(CliContext& cli, const std::vector<std::string>& words, const std::string&) {
  // The command's own name is the first word, so a call without arguments has exactly one.
  if (words.size() != 1) return CliFail("upgrades takes no arguments");
  if (!Holders(cli)) return CliFail("no upgrades in this scene");
  json rows = json::array();
  ForEachRow(cli, [&](WarriorUpgrade& row) { rows.push_back(RowJson(row)); });
  // Rows come first in the list and artifacts after them. The chest may be missing, in which case
  // the artifacts are still listed and the `chest` key is left out.
  auto* chest = cli.Find<ArtifactManager>();
  ForEachArtifact(cli, [&](Artifact_03& a) { rows.push_back(ArtifactJson(a, chest)); });
  json out = CliOk();
  out["rows"] = rows;
  if (chest) {
    out["chest"] = {{"price", chest->_initPrice},
                    {"lowestIndex", chest->LowestIndex()},
                    {"candidates", chest->Candidates().size()},
                    {"max", chest->AllMax()}};
  }
  return out;
}

void UpgradeState(CliContext& cli, json& out) {
  if (!Holders(cli)) return;
  json upgrades = json::object();
  ForEachRow(cli, [&](WarriorUpgrade& row) { upgrades[row.SaveKey()] = row._curLevel; });
  json artifacts = json::object();
  ForEachArtifact(cli, [&](Artifact_03& a) { artifacts[a.SaveKey()] = a._curLevel; });
  out["upgrades"] = upgrades;
  out["artifacts"] = artifacts;
}

// `set level KEY N`: the row or artifact KEY at level N (brought within 0..its maximum), applied as a save
// would restore it, and saved.
std::optional<json> SetLevel(CliContext& cli, const std::vector<std::string>& words) {
  // The words are "set", "level", KEY and N. Another count gives nullopt, which is distinct from
  // the failure answers below.
  if (words.size() != 4) return std::nullopt;
  const auto level = CliCount(words[3]);
  // The upper bound keeps the cast to int further down in range: 1000000000 fits in a 32-bit int
  // and is accepted, 1000000001 is refused.
  if (!level || *level < 0 || *level > 1000000000) return CliFail("set level takes a level, a whole number 0 or more");
  WarriorUpgrade* row = nullptr;
  Artifact_03* artifact = nullptr;
  ForEachRow(cli, [&](WarriorUpgrade& r) {
    if (r.SaveKey() == words[2]) row = &r;
  });
  ForEachArtifact(cli, [&](Artifact_03& a) {
    if (a.SaveKey() == words[2]) artifact = &a;
  });
  json out = CliOk();
  if (row) {
    row->SetLevel(static_cast<int>(*level));
    // The level is read back after the call, so the answer shows what the row settled on. For a
    // row whose maximum is 50, asking for 80 answers 50.
    out["level"] = row->_curLevel;
  } else if (artifact) {
    artifact->SetLevel(static_cast<int>(*level));
    out["level"] = artifact->_curLevel;
  } else {
    return CliFail("no upgrade row or artifact \"" + words[2] + "\"");
  }
  return out;
}

}  // namespace

void AddUpgradeCliPart(CliCommands& commands) {
  commands.AddState(UpgradeState);
  commands.AddCommand("upgrades", "upgrades", Upgrades);
  commands.AddSetter("level", "set level KEY N", SetLevel);
}

}  // namespace anvil

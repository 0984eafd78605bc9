// The forge board in the driver: currencies, makes, tabs and pockets, the pieces, the equipment tiers, and
// the helpers that set an amount.
#include <algorithm>

#include "app/cli/CliParts.h"
#include "board/EquipStar.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"

namespace anvil {
namespace {

using nlohmann::json;

// Lists the active children of each kind's folder; a missing folder counts as empty. Asking for
// PieceId here is what gives a piece the id that `drag` accepts.
json Pieces(CliContext& cli, GameManager& gm) {
  json pieces = json::array();
  for (int kind = 0; kind < KIND_COUNT; ++kind) {
    GameObject* folder = gm._tapForder[static_cast<size_t>(kind)];
    for (size_t i = 0; folder && i < folder->ChildCount(); ++i) {
      GameObject& child = folder->Child(i);
      if (!child.ActiveSelf()) continue;
      const Vec2 p = child.Position();
      // Looked at before the ObjPool tag, so a bag is listed whatever its tag, while a piece with
      // that tag is left out. A bag never counts as a star, even at tier 0; a piece at tier 0
      // does.
      if (auto* bag = child.GetComponent<MouseEventGobline>()) {
        pieces.push_back({{"id", cli.PieceId(child)}, {"kind", kind}, {"tier", bag->tearLevel}, {"pocket", nullptr},
                          {"x", p.x}, {"y", p.y}, {"star", false}, {"bag", true}});
        continue;
      }
      if (child.CompareTag("ObjPool")) continue;
      if (auto* piece = child.GetComponent<MouseEventEquip>()) {
        pieces.push_back({{"id", cli.PieceId(child)}, {"kind", kind}, {"tier", piece->tearLevel},
                          {"pocket", piece->pocketNum}, {"x", p.x}, {"y", p.y}, {"star", piece->tearLevel == 0},
                          {"bag", false}});
      }
    }
  }
  return pieces;
}

// In a scene without a GameManager none of these keys appear in the answer.
void BoardState(CliContext& cli, json& out) {
  auto* gm = cli.Find<GameManager>();
  if (!gm) return;
  out["coin"] = gm->Coin();
  out["diamond"] = gm->Diamond();
  out["diamondReserve"] = gm->DiamondReserve();
  out["makeNum"] = gm->_makeNum;
  out["curMakeNum"] = gm->CurMakeNum();
  out["maxPutNum"] = gm->_maxPutNum;
  out["curPutNum"] = gm->PutNums();
  out["curTap"] = gm->_curTap;
  out["curPocket"] = gm->_curPocket;
  out["firstBossKill"] = gm->_firstBossKill;
  out["pieces"] = Pieces(cli, *gm);
  json reserve = json::array();
  for (int kind = 0; kind < KIND_COUNT; ++kind) reserve.push_back(gm->_equipStar ? gm->_equipStar->Reserve(kind) : 0);
  out["starReserve"] = reserve;
  json equip = json::array();
  // Without _equipStar the loop runs over an array of null pointers and the list stays empty. Null
  // entries are skipped, so a position in `equip` need not be the kind, unlike in `starReserve`,
  // which has one number for each kind.
  for (EquipWeapon* e : gm->_equipStar ? gm->_equipStar->_equipWeapon : std::array<EquipWeapon*, KIND_COUNT>{}) {
    if (!e) continue;
    equip.push_back({{"maxMakeTearLevel", e->_maxMakeTearLevel},
                     {"defaultTearLevel", e->_defaultTearLevel},
                     {"maxTearLevel", e->_maxTearLevel}});
  }
  out["equip"] = equip;
  out["makeTime"] = gm->_makeTime;
  out["anvilSkill"] = gm->_anvilSkill;
}

// `set coin V`, `set diamond V`, `set makes V`. An amount is cut to its cap and saved as the game saves it,
// so a restart keeps it.
std::optional<json> SetAmount(CliContext& cli, const std::vector<std::string>& words) {
  if (words.size() != 3) return std::nullopt;
  auto* gm = cli.Find<GameManager>();
  if (!gm) return CliFail("no game manager in this scene");
  auto value = CliNumber(words[2]);
  if (!value || *value < 0) return CliFail("set " + words[1] + " takes a number, 0 or more");
  if (words[1] == "coin") {
    gm->SetCoin(std::min(*value, gm->_coinMax));
    gm->SaveCoin();
  } else if (words[1] == "diamond") {
    gm->SetDiamond(std::min(*value, gm->_diaMax));
    gm->SaveDiamond();
  } else {
    // Cut before the cast, because converting a double that does not fit an int is undefined. `set
    // makes 5e12` sets 1000000000, and `set makes 2.9` sets 2.
    gm->SetMakeCount(static_cast<int>(std::min(*value, 1e9)));
  }
  return CliOk();
}

}  // namespace

void AddBoardCliPart(CliCommands& commands) {
  commands.AddState(BoardState);
  // SetAmount tells the names apart by words[1] and treats whatever is not "coin" or "diamond" as
  // makes, so a further name here needs a branch of its own there.
  for (const char* what : {"coin", "diamond", "makes"}) commands.AddSetter(what, "set coin|diamond|makes V", SetAmount);
}

}  // namespace anvil

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BoardHelpers.h"
#include "board/AutoMakeOnOff.h"
#include "board/EquipPet.h"
#include "board/EquipStar.h"
#include "board/WeaponBook.h"
#include "combat/Pet.h"
#include "combat/StageManager.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "ui/SoundManager.h"

// The boards in the local and the cloud save: what is written, what comes back, what a damaged tag does.
namespace anvil::test {
namespace {

class BoardSaves : public BoardFixture {};

TEST_F(BoardSaves, TheCloudPayloadCarriesEveryBoardAndBringsItBack) {
  StartPastGuide({{KIND_WEAPON, 12}, {KIND_SHIELD, 6}, {KIND_HELM, 1}, {KIND_PET, 1}}, {{"ID", 0}});
  Spawn(0, 3, {-2.0f, 0.0f});
  Spawn(0, 7, {0.0f, 0.0f});
  Spawn(0, 7, {2.0f, 0.0f});
  Spawn(1, 2, {0.0f, -2.0f});
  // A star is saved among the tab's objects as tier 0, so kind 0 ends with LC0 at 4 while CurPN0
  // counts just the 3 pieces.
  stars().CreateDefultEquip(0, 0);
  PlaceBag(2, 5, {-1.0f, -3.0f});
  PlaceBag(2, 9, {1.0f, -3.0f});
  // Tier 13 passes the starting highest of 12. That one call accounts for MMTLv0 being 13 and for
  // the single waiting reward in the book.
  equip(0).CheckPopUp(13, 4096.0, nullptr, "x");
  Settle();
  SaveNow();
  const std::string payload = orvik().JsonSave();
  auto dic = OrvikManager::ParsePayload(payload);
  ASSERT_TRUE(dic);
  auto value = [&](const std::string& key) {
    auto it = dic->find(key);
    // A missing key gets its own text, so it can't be mistaken for a saved "0".
    return it == dic->end() ? std::string("<absent>") : it->second;
  };
  EXPECT_EQ(value("MMTLv0"), "13");
  EXPECT_EQ(value("MMTLv1"), "6");
  EXPECT_EQ(value("LC0"), "4");
  EXPECT_EQ(value("CurPN0"), "3");
  std::multiset<std::string> tab0;
  for (int i = 0; i < 4; ++i) tab0.insert(value("0FLv" + std::to_string(i)));
  EXPECT_EQ(tab0, (std::multiset<std::string>{"0", "3", "7", "7"}));
  // A count of 4 covers the numbers 0 to 3, so a fifth tier tag would be a leftover.
  EXPECT_EQ(value("0FLv4"), "<absent>");
  EXPECT_EQ(value("LC1"), "1");
  EXPECT_EQ(value("1FLv0"), "2");
  EXPECT_EQ(value("CurGo2"), "2");
  EXPECT_EQ((std::multiset<std::string>{value("2GoFLv0"), value("2GoFLv1")}), (std::multiset<std::string>{"5", "9"}));
  // Bags have their own count and tier tags: kind 2 holds two bags and still reports no objects.
  EXPECT_EQ(value("LC2"), "0");
  EXPECT_EQ(value("ID"), std::to_string(player()._warriorId));
  EXPECT_EQ(value("BookC0"), "1");
  EXPECT_EQ(value("Book0_0"), "12");

  // Applied on another device: the tags are written, and the next start rebuilds the same boards.
  std::multiset<int> tiers[4];
  // The tiers are read while the first session still has its boards; FreshGame comes after.
  for (int k = 0; k < 4; ++k) tiers[k] = Tiers(k);
  FreshGame("cloud-target");
  StartPlay();
  ASSERT_TRUE(orvik().JsonLoad(payload));
  SaveData disk = OnDisk();
  EXPECT_EQ(disk.GetInt("LC0"), 4);
  EXPECT_EQ(disk.GetInt("CurGo2"), 2);
  EXPECT_EQ(disk.GetInt("MMTLv0"), 13);
  EXPECT_EQ(disk.GetInt("BookC0"), 1);
  // No SaveNow comes before this, since it would write the running game's boards over the tags
  // just loaded.
  session_.reset();
  StartPlay();
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Tiers(k), tiers[k]) << "kind " << k;
    EXPECT_EQ(gm().PutNum(k), PieceCount(k)) << "kind " << k;
  }
  std::multiset<int> bagTiers;
  for (GameObject* bag : Bags(2)) bagTiers.insert(bag->GetComponent<MouseEventGobline>()->tearLevel);
  EXPECT_EQ(bagTiers, (std::multiset<int>{5, 9}));
  EXPECT_EQ(equip(0)._maxMakeTearLevel, 13);
  // Reward states count from 0, so tier 13 sits at index 12, the same number as Book0_0 in the
  // payload.
  EXPECT_EQ(book(0)._rewardState[12], WeaponBook::REWARD_WAITING);
  EXPECT_FALSE(guide().Running());
}

// A day of busy play leaves more than a thousand stars on a tab: every piece comes back, the stars a board
// shows stand on it and the others wait in the reserve, and a save and a restart keep all of them.
TEST_F(BoardSaves, ATabOfMoreThanAThousandObjectsComesBackWhole) {
  constexpr int kStars = 1120;
  const std::multiset<int> pieces = {3, 3, 4, 5, 6, 7};
  std::vector<std::pair<std::string, SaveValue>> tags = {{"PFir", true}, {"MMTLv0", 9}, {"LC0", kStars + 6},
                                                          {"CurPN0", 6}};
  // The pieces are saved last, as a board that filled with stars first would save them.
  for (int i = 0; i < kStars; ++i) tags.emplace_back("0FLv" + std::to_string(i), 0);
  int at = kStars;
  for (int tier : pieces) tags.emplace_back("0FLv" + std::to_string(at++), tier);
  SeedSave(tags);
  StartPlay();
  auto tiers = [&] {
    std::multiset<int> out = Tiers(0);
    out.erase(0);
    return out;
  };
  EXPECT_EQ(tiers(), pieces);
  EXPECT_EQ(gm().PutNum(0), 6);
  const int shown = stars()._maxBoardStars;
  EXPECT_EQ(TierCount(0, 0), shown);
  EXPECT_EQ(stars().Reserve(0), kStars - shown);
  SaveNow();
  session_.reset();
  StartPlay();
  EXPECT_EQ(tiers(), pieces);
  EXPECT_EQ(TierCount(0, 0) + stars().Reserve(0), kStars);
  EXPECT_EQ(OnDisk().GetInt("LC0"), shown + 6) << "the save holds the board, not every star as an object";
}

// Stars made beyond what a board shows go to the reserve, and each star used brings one back: the board
// stays at its bound, none is lost, and the reserve travels through the cloud.
TEST_F(BoardSaves, StarsBeyondTheBoardWaitInTheReserveAndComeBackWhenStarsAreUsed) {
  StartPastGuide({{KIND_WEAPON, 9}});
  NoStars();
  stars()._maxBoardStars = 4;
  for (int i = 0; i < 7; ++i) stars().CreateDefultEquip(0, 0);
  Settle();
  EXPECT_EQ(TierCount(0, 0), 4);
  EXPECT_EQ(stars().Reserve(0), 3);

  // Two stars merged: both go, a piece comes, and two from the reserve take their place.
  std::vector<MouseEventEquip*> shown;
  for (auto* p : Pieces(0))
    if (p->tearLevel == 0) shown.push_back(p);
  const Vec2 where = shown[1]->gameObject().Position();
  stars().DeleteObject(0, 0, &shown[0]->gameObject(), &shown[1]->gameObject(), where.x, where.y, true);
  Settle();
  EXPECT_EQ(TierCount(0, 0), 4);
  EXPECT_EQ(stars().Reserve(0), 1);

  SaveNow();
  EXPECT_EQ(OnDisk().GetInt("StB0"), 1);
  auto dic = OrvikManager::ParsePayload(orvik().JsonSave());
  ASSERT_TRUE(dic);
  EXPECT_EQ(dic->at("StB0"), "1");
  FreshGame("reserve-cloud");
  StartPlay();
  ASSERT_TRUE(orvik().JsonLoad(nlohmann::json(*dic).dump()));
  session_.reset();
  StartPlay();
  EXPECT_EQ(TierCount(0, 0) + stars().Reserve(0), 5);
}

// Without LC0 the two local tiers must not be exported. The payload then promises two bags for
// kind 0 and one for kind 2 but gives no tiers, so no bag may be made up from a count alone.
TEST_F(BoardSaves, CloudKeysWithoutTheirTiersRestoreNothing) {
  // A bag count without bag tiers, and a local tier tag without a count.
  SeedSave({{"PFir", true}, {"MMTLv0", 5}, {"0FLv0", 3}, {"0FLv1", 4}});
  StartPlay();
  auto dic = OrvikManager::ParsePayload(orvik().JsonSave());
  ASSERT_TRUE(dic);
  EXPECT_EQ(dic->count("LC0"), 0u);
  EXPECT_EQ(dic->count("0FLv0"), 0u);
  EXPECT_EQ(dic->count("0FLv1"), 0u);

  ASSERT_TRUE(orvik().JsonLoad(R"({"MMTLv0":"5","LC0":"0","CurPN0":"0","CurGo0":"2","MMTLv2":"3","CurGo2":"1"})"));
  session_.reset();
  StartPlay();
  EXPECT_TRUE(Bags(0).empty());
  EXPECT_TRUE(Bags(2).empty());
  EXPECT_EQ(gm().PutNum(0), PieceCount(0));
}

TEST_F(BoardSaves, ASavedTabCountsStarsInTheObjectsButNotInThePieces) {
  StartPastGuide({{KIND_WEAPON, 10}});
  Spawn(0, 2, {-2.0f, 0.0f});
  Spawn(0, 3, {0.0f, 0.0f});
  Spawn(0, 4, {2.0f, 0.0f});
  stars().CreateDefultEquip(0, 0);
  stars().CreateDefultEquip(0, 1);
  PlaceBag(0, 6, {0.0f, -4.0f});
  Settle();
  SaveNow();
  SaveData disk = OnDisk();
  // Three pieces and two stars make 5, and the bag is counted in CurGo0 instead.
  EXPECT_EQ(disk.GetInt("LC0"), 5);
  EXPECT_EQ(disk.GetInt("CurPN0"), 3);
  EXPECT_EQ(disk.GetInt("CurGo0"), 1);
  EXPECT_EQ(disk.GetInt("0GoFLv0"), 6);
  std::multiset<int> saved;
  // A missing tag becomes -1, because a default of 0 would pass for a star.
  for (int i = 0; i < 5; ++i) saved.insert(disk.GetInt("0FLv" + std::to_string(i)).value_or(-1));
  EXPECT_EQ(saved, (std::multiset<int>{0, 0, 2, 3, 4}));
}

TEST_F(BoardSaves, ASavedTierAboveTheHighestRaisesItAtLoad) {
  SeedSave({{"PFir", true}, {"MMTLv0", 4}, {"LC0", 2}, {"0FLv0", 9}, {"0FLv1", 2}});
  StartPlay();
  EXPECT_EQ(equip(0)._maxMakeTearLevel, 9);
  // 256 is 2 to the power of 8, one doubling for each tier above the first, so the power has to
  // follow the raised tier and not the saved 4.
  EXPECT_DOUBLE_EQ(equip(0)._maxMakeTearPower, 256.0);
  // The corrected highest tier reaches the disk with the next frame, without an explicit save.
  Frames(1);
  EXPECT_EQ(OnDisk().GetInt("MMTLv0"), 9);
  SpriteRenderer* worn = equip(0)._objectSprite[static_cast<size_t>(player()._warriorId)];
  ASSERT_NE(worn, nullptr);
  EXPECT_EQ(worn->Sprite(), EquipWeapon::WornSprite(equip(0).TierPrefab(9)->name));
}

TEST_F(BoardSaves, TheWarriorKeepsTheHighestTierAfterThePiecesAreGone) {
  StartPastGuide({{KIND_WEAPON, 3}});
  // Both rates are zeroed so that the drag has one result: two pieces of tier 3 become one of tier
  // 4.
  equip(0)._makeSaveRate = 0;
  equip(0)._combineStarRate = 0;
  MouseEventEquip* a = Spawn(0, 3, {-2.0f, -1.0f});
  MouseEventEquip* b = Spawn(0, 3, {2.0f, -1.0f});
  Drag(a->gameObject(), b->gameObject().Position());
  Settle();
  ASSERT_EQ(TierCount(0, 4), 1);
  SpriteRenderer* worn = equip(0)._objectSprite[static_cast<size_t>(player()._warriorId)];
  ASSERT_NE(worn, nullptr);
  const std::string best = EquipWeapon::WornSprite(equip(0).TierPrefab(4)->name);
  // The popup opens and, at its middle, the warrior changes.
  EXPECT_GT(FramesUntil(600, [&] { return worn->Sprite() == best; }), 0);
  // The tier-4 piece goes (as when the lowest tier is raised past it); the warrior still wears tier 4.
  for (auto* p : Pieces(0)) {
    // Pooling the object and lowering the piece counter are separate steps, and both are needed to
    // keep PutNum equal to the pieces on the board.
    EquipObjectPool::current->PoolObject(p->gameObject());
    gm().RemovePieces(0);
  }
  Frames(30);
  EXPECT_EQ(worn->Sprite(), best);
  EXPECT_EQ(equip(0)._maxMakeTearLevel, 4);
  Restart();
  EXPECT_EQ(PieceCount(0), 0);
  EXPECT_EQ(equip(0)._maxMakeTearLevel, 4);
  // The restart builds new objects, so the sprite renderer has to be looked up again.
  worn = equip(0)._objectSprite[static_cast<size_t>(player()._warriorId)];
  EXPECT_EQ(worn->Sprite(), best);
}

TEST_F(BoardSaves, CombatPetsAreTheBestPetPiecesAndFollowANewOne) {
  SeedSave({{"PFir", true}, {"MMTLv3", 9}, {"LC3", 4}, {"3FLv0", 2}, {"3FLv1", 9}, {"3FLv2", 7}, {"3FLv3", 7}});
  StartPlay();
  ASSERT_EQ(dynamic_cast<EquipPet&>(equip(3))._maxPutPetNum, 3);
  // A vector is compared here because the order counts, best first. With three places, the tier 2
  // pet stays out.
  EXPECT_EQ(CombatPets(), (std::vector<int>{9, 7, 7}));
  gm().ClickEquipBtn(3);
  Frames(1);
  // Tier 8 is below the highest of 9, so it pushes out one of the 7s without becoming a new best.
  OpenBag(8);
  EXPECT_EQ(TierCount(3, 8), 1);
  EXPECT_EQ(CombatPets(), (std::vector<int>{9, 8, 7}));
  EXPECT_EQ(gm().PutNum(3), PieceCount(3));
  EXPECT_EQ(equip(3)._maxMakeTearLevel, 9);
  // A new best pet is hidden while its popup opens and joins the others after the change.
  OpenBag(10);
  Frames(60);
  EXPECT_EQ(equip(3)._maxMakeTearLevel, 10);
  EXPECT_EQ(CombatPets(), (std::vector<int>{10, 9, 8}));
  auto& manager = dynamic_cast<EquipPet&>(equip(3));
  int pets = 0;
  for (size_t i = 0; i < manager._petForder->ChildCount(); ++i) {
    GameObject& c = manager._petForder->Child(i);
    // The pool's own child under the folder is skipped, so that only pets in use are counted.
    if (!c.CompareTag("ObjPool") && c.GetComponent<Pet>()) ++pets;
  }
  EXPECT_EQ(pets, 3) << "every combat pet shown, none left hidden";
}

}  // namespace
}  // namespace anvil::test

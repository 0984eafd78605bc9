#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardHelpers.h"
#include "board/ObjectPool.h"
#include "combat/AniEvent.h"
#include "combat/BackgroundMove.h"
#include "combat/CombatLimits.h"
#include "combat/Pet.h"
#include "platform/Canvas.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"

// What the battle strip shows: the warrior wears his pieces at body scale, on his body; combat pets are
// drawn without their board badges; the ground covers the strip whatever its scroll; a critical hit's
// figure reads as critical.
namespace anvil::test {
namespace {

class StripLook : public BoardFixture {};

TEST_F(StripLook, TheWarriorWearsHisPiecesOnHisBody) {
  StartPastGuide({{KIND_WEAPON, 12}, {KIND_SHIELD, 12}, {KIND_HELM, 12}});
  GameObject& body = Object("Strip/Warrior/Warrior0");
  // The body's own sprite is both checked and used as the measure for the pieces below.
  SpriteRenderer* own = body.Find("NormalBody")->GetComponent<SpriteRenderer>();
  EXPECT_EQ(own->Sprite(), "warrior_0_bare") << "no weapon of his own beside the one he wears";
  const Vec2 bodySize = own->Size();
  for (const char* slot : {"WeaponSprite", "ShieldSprite", "HelmSprite"}) {
    SCOPED_TRACE(slot);
    GameObject* worn = body.Find(slot);
    ASSERT_NE(worn, nullptr);
    auto* sprite = worn->GetComponent<SpriteRenderer>();
    EXPECT_FALSE(sprite->Sprite().empty()) << "the piece is worn";
    // The width limit rules out a piece drawn at board size. The two offsets, each at most half
    // the body's size, keep the piece's centre within the body.
    EXPECT_LE(sprite->Size().x, 0.65f * bodySize.x) << "at body scale, not at board size";
    const Vec2 at = worn->LocalPosition();
    EXPECT_LE(std::abs(at.x), 0.5f * bodySize.x);
    EXPECT_LE(std::abs(at.y), 0.5f * bodySize.y);
  }
  EXPECT_GT(body.Find("HelmSprite")->LocalPosition().y, 0.15f) << "the helm on his head";
  EXPECT_LT(body.Find("ShieldSprite")->LocalPosition().x, 0.0f) << "the shield on his other arm";
}

// From the first start every warrior's body holds the best weapon, shield and helm, so a warrior chosen
// later is never empty-handed.
TEST_F(StripLook, EveryWarriorWearsTheBestPiecesFromTheFirstStart) {
  // StartPlay is used with no pieces handed out, because the claim is about a first start.
  StartPlay();
  for (int id = 0; id < WARRIOR_COUNT; ++id) {
    GameObject& body = Object("Strip/Warrior/Warrior" + std::to_string(id));
    for (const char* slot : {"WeaponSprite", "ShieldSprite", "HelmSprite"}) {
      EXPECT_FALSE(body.Find(slot)->GetComponent<SpriteRenderer>()->Sprite().empty()) << "warrior " << id << " " << slot;
    }
  }
  // One sprite is also checked by name, since the loop above would accept a wrong piece as long as
  // it is not empty.
  EXPECT_EQ(Object("Strip/Warrior/Warrior3/WeaponSprite").GetComponent<SpriteRenderer>()->Sprite(), "weapon_1_worn");
}

TEST_F(StripLook, CombatPetsHaveNoBoardBadge) {
  StartPastGuide();
  std::vector<Pet*> pets;
  GameObject& field = Object("Strip/Pets");
  for (size_t i = 0; i < field.ChildCount(); ++i) {
    // Inactive children and those without a Pet are left out, as they are not on show.
    if (auto* pet = field.Child(i).GetComponent<Pet>(); pet && field.Child(i).ActiveSelf()) pets.push_back(pet);
  }
  // With no pets the loop below would check nothing and still pass.
  ASSERT_FALSE(pets.empty());
  for (Pet* pet : pets) {
    // Object 0 is the idle picture. Its name is built from the pet's level, so level 3 must show
    // "pet_3_worn".
    const std::string idle = pet->_petAniObject[0]->GetComponent<SpriteRenderer>()->Sprite();
    EXPECT_EQ(idle, "pet_" + std::to_string(pet->_tearLevel) + "_worn");
  }
}

TEST_F(StripLook, TheGroundCoversTheStripWhateverItsScroll) {
  StartPastGuide();
  GameObject& front = Object("Strip/FrontLayer");
  auto& scroll = *front.GetComponent<BackgroundMove>();
  const float left = -5.4f, right = 5.4f;  // the camera's width
  // The layer is placed by hand at quarter steps from its start position down to its turning
  // point, so no frames need to run.
  for (float x = scroll._oriPos.x; x >= scroll._movePos; x -= 0.25f) {
    front.SetLocalPosition({x, front.LocalPosition().y});
    float covered = left;
    std::vector<std::pair<float, float>> tiles;
    for (size_t i = 0; i < front.ChildCount(); ++i) {
      GameObject& tile = front.Child(i);
      const float w = tile.GetComponent<SpriteRenderer>()->Size().x;
      tiles.push_back({tile.Position().x - w / 2, tile.Position().x + w / 2});
    }
    // The sweep below needs the tiles from left to right: one met too early would be skipped as
    // lying beyond a gap.
    std::sort(tiles.begin(), tiles.end());
    for (const auto& [a, b] : tiles) {
      // A tile counts only if it starts at or before the edge reached so far, give or take a
      // rounding error. Tiles -6..0 and 0..6 take the edge from -5.4 to 0 and then 6; if the
      // second began at 0.5, the edge would stay at 0 and the check would fail.
      if (a <= covered + 1e-3f) covered = std::max(covered, b);
    }
    EXPECT_GE(covered, right) << "a gap in the ground at scroll " << x;
  }
}

TEST_F(StripLook, ACriticalHitsFigureReadsAsCritical) {
  StartPastGuide();
  // The return type is spelled out because a lambda would otherwise return a copy of the Text
  // instead of the pooled object's own.
  auto figure = [&](const char* name) -> Text& {
    const PrefabRef* prefab = nullptr;
    for (const PrefabRef& p : CObjectPool::current->prefabs) {
      if (p && p->name == name) prefab = &p;
    }
    EXPECT_NE(prefab, nullptr) << name;
    GameObject* o = CObjectPool::current->GetObject(**prefab);
    return *o->GetComponent<AniEvent>()->_dmgText;
  };
  Text& normal = figure("DmgText");
  Text& critical = figure("CriDmgText");
  EXPECT_GT(critical.FontSize(), normal.FontSize());
  EXPECT_NE(critical.GetColor(), normal.GetColor());
  // A higher sorting order is drawn later, and so on top.
  EXPECT_GT(normal.SortingOrder(), normal.gameObject().GetComponent<SpriteRenderer>()->SortingOrder())
      << "the figure is drawn over its burst";
}


// Whatever the strip draws (monsters, effects, damage numbers, flyers, flying coins, the curtain) lies
// under every panel and every popup, so none of it covers an upgrade figure, a buy button or a title.
TEST_F(StripLook, PanelsAndPopupsCoverTheStripAndEverythingOnIt) {
  StartPastGuide();
  Frames(75 * 60);  // a fight with its effects and coins, and a flyer
  int lowest = INT32_MAX;
  std::string lowestName;
  GameObject& panels = Object("Canvas/Panels");
  for (size_t i = 0; i < panels.ChildCount(); ++i) {
    if (auto* plate = panels.Child(i).GetComponent<Image>(); plate && plate->SortingOrder() < lowest) {
      lowest = plate->SortingOrder();
      lowestName = panels.Child(i).Name();
    }
  }
  const int popup = Get<Image>("PopUpCanvas/PopUps/StagePopUp/Plate").SortingOrder();
  ASSERT_LE(lowest, popup);
  int checked = 0;
  scene().ForEachObject([&](GameObject& o) {
    if (Canvas::Of(o)) return;
    for (const auto& c : o.Components()) {
      int order = 0;
      if (auto* sprite = dynamic_cast<SpriteRenderer*>(c.get())) {
        order = sprite->SortingOrder();
      } else if (auto* text = dynamic_cast<Text*>(c.get())) {
        order = text->SortingOrder();
      } else {
        continue;
      }
      ++checked;
      EXPECT_LT(order, lowest) << o.Name() << " draws over " << lowestName;
    }
  });
  EXPECT_GT(checked, 50);
}

}  // namespace
}  // namespace anvil::test

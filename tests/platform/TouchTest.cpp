/*
 * Plays finger input into a real engine and checks which object hears it, when, and whether a
 * button clicks. A test builds a small scene through Load, passes Down, Move and Up to the
 * engine's touch input and runs Step so the moments are delivered. Colliders report through
 * Recorder into heard_, buttons through their click handler into clicks_, and the tests compare
 * those two lists. Both lists outlive a scene reload, so the tests that load a scene several times
 * clear the list they check before each load.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/CircleCollider.h"
#include "platform/Engine.h"
#include "platform/RectTransform.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"

namespace anvil {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One moment as a handler received it. The name is a copied string, so an entry stays readable
// after its object was destroyed or its scene replaced.
struct Heard {
  std::string who;
  std::string what;
  Vec2 at;
  uint64_t frame;
};

// Writes every touch moment its object hears into a shared list.
class Recorder : public Component {
 public:
  // The component overrides touch handlers alone, so it passes 0 phases.
  explicit Recorder(std::vector<Heard>* heard) : heard_(heard) { SetPhases(0); }
  void OnTouchDown(Vec2 world) override { Note("down", world); }
  void OnTouchDrag(Vec2 world) override { Note("drag", world); }
  void OnTouchUp(Vec2 world) override { Note("up", world); }

 private:
  void Note(const char* what, Vec2 world) {
    // The frame is read while the handler runs, which lets a test check in which step a moment was
    // delivered as well as its order.
    heard_->push_back({gameObject().Name(), what, world, GetEngine().FrameCount()});
  }
  // Not owned: this is the fixture's list, shared by the recorders of a scene, so the order of
  // entries holds across objects.
  std::vector<Heard>* heard_;
};

// The default camera: 100 pixels per world unit. Canvases here have no scaler, so one canvas unit is one
// pixel and element sizes below are world units times 100.
class TouchTest : public ::testing::Test {
 protected:
  // Registers under the same name on every call, so the tests that loop over cases depend on the
  // newest builder being the one that is loaded. A failed ASSERT_TRUE leaves this helper but not
  // the test that called it.
  void Load(const std::function<void(Scene&)>& build) {
    engine_.RegisterScene("Touch", build);
    ASSERT_TRUE(engine_.LoadSceneNow("Touch"));
    // Gives the new scene one frame before a test sends its first touch.
    engine_.Step(kFrame);
  }

  // A touchable object with a sprite, a circle collider and a recorder. The order goes to the
  // sprite and decides which of two overlapping pieces is on top; the radius is in world units.
  GameObject& Piece(Scene& scene, const std::string& name, Vec2 at, int order = 0, float radius = 0.5f) {
    GameObject& o = scene.CreateObject(name);
    o.SetLocalPosition(at);
    o.AddComponent<SpriteRenderer>("piece", order);
    o.AddComponent<CircleCollider>(radius);
    o.AddComponent<Recorder>(&heard_);
    return o;
  }

  static GameObject& MakeCanvas(Scene& scene, const std::string& name, int order = 0) {
    GameObject& o = scene.CreateObject(name);
    o.AddComponent<RectTransform>();
    o.AddComponent<Canvas>(order);
    return o;
  }

  // An element centred at a world point with a world size.
  static GameObject& Element(GameObject& parent, const std::string& name, Vec2 center, Vec2 size) {
    GameObject& o = parent.CreateChild(name);
    auto& rt = o.AddComponent<RectTransform>();
    // The anchored position is relative to the parent, so the centre is a world point as long as
    // the parent sits at the world origin, as the parents used here do. A centre of {0, 4.5}
    // becomes {0, 450}, and a size of {2, 1} becomes 200 by 100.
    rt.SetAnchoredPosition(center * 100.0f);
    rt.SetSizeDelta(size * 100.0f);
    return o;
  }

  Button& MakeButton(GameObject& parent, const std::string& name, Vec2 center, Vec2 size = {2, 2}) {
    GameObject& o = Element(parent, name, center, size);
    o.AddComponent<Image>("button");
    auto& button = o.AddComponent<Button>();
    // The name is captured by value because the click comes long after this helper has returned.
    // One entry is added per click, so the list shows both the order and the number of clicks.
    button.AddClickHandler(nullptr, [this, name] { clicks_.push_back(name); });
    return button;
  }

  // Down and up get a step each, at the same point, so the press and the release are delivered in
  // different frames.
  void Tap(Vec2 at) {
    engine_.Touch().Down(at);
    engine_.Step(kFrame);
    engine_.Touch().Up(at);
    engine_.Step(kFrame);
  }

  std::vector<std::string> Who() const {
    std::vector<std::string> out;
    for (const Heard& h : heard_) out.push_back(h.who + " " + h.what);
    return out;
  }

  // Members are destroyed in reverse order, so the engine goes last, after both lists. Recorders
  // and click handlers write to those lists, so nothing that runs while the engine is torn down
  // may call them.
  Engine engine_{11};
  std::vector<Heard> heard_;
  std::vector<std::string> clicks_;
};

using Names = std::vector<std::string>;

TEST_F(TouchTest, ButtonOverAColliderTakesTheTouchFirst) {
  Load([&](Scene& scene) {
    Piece(scene, "Piece", {0, 0}, 50, 3.0f);  // drawn above the interface: the button still wins
    MakeButton(MakeCanvas(scene, "Canvas"), "Anvil", {0, 0});
  });
  Tap({0.5f, 0.5f});
  EXPECT_EQ(clicks_, Names{"Anvil"});
  EXPECT_TRUE(heard_.empty());

  // The button reaches 1 unit from the centre and the collider 3, so a point 2.5 below is on the
  // collider alone.
  Tap({0.0f, -2.5f});  // on the collider, beside the button
  EXPECT_EQ(clicks_, Names{"Anvil"});
  ASSERT_FALSE(heard_.empty());
  EXPECT_EQ(heard_.front().who + " " + heard_.front().what, "Piece down");
  EXPECT_EQ(heard_.back().what, "up");
}

// Loads two overlapping pieces per case and checks that the first moment heard, and the touch
// target, belong to the expected one.
TEST_F(TouchTest, TopmostColliderGetsTheTouchDown) {
  struct Case {
    int first, second;
    bool secondActive;
    const char* expected;
  };
  const Case cases[] = {
      {0, 0, true, "Second"},   // a tie goes to the later one in hierarchy order
      {5, 0, true, "First"},    // a higher sorting order wins
      {-1, 2, true, "Second"},  //
      {0, 9, false, "First"},   // an inactive object takes nothing
  };
  for (const Case& c : cases) {
    heard_.clear();
    Load([&](Scene& scene) {
      Piece(scene, "First", {0, 0}, c.first);
      Piece(scene, "Second", {0.3f, 0}, c.second).SetActive(c.secondActive);
    });
    // The point lies 0.15 from both centres and inside both radii of 0.5, so distance cannot
    // decide and the order has to.
    engine_.Touch().Down({0.15f, 0});
    engine_.Step(kFrame);
    ASSERT_FALSE(heard_.empty());
    EXPECT_EQ(heard_.front().who, c.expected) << c.first << " " << c.second;
    EXPECT_EQ(heard_.front().what, "down");
    EXPECT_EQ(engine_.Touch().Target(), engine_.ActiveScene()->Find(c.expected));
    // Releases the finger before the next case; while one is held, a new down would be ignored.
    engine_.Touch().Up({0.15f, 0});
    engine_.Step(kFrame);
  }
}

TEST_F(TouchTest, DragAndUpStayWithTheObjectTouchedDown) {
  Load([&](Scene& scene) {
    Piece(scene, "Sword", {0, 0});
    Piece(scene, "Shield", {3, 0});
  });
  engine_.Touch().Down({0, 0});
  engine_.Step(kFrame);
  // Read after the step that delivered the down, so the next step counts as down + 1. Clearing the
  // list afterwards leaves just the moments that follow the press.
  const uint64_t down = engine_.FrameCount();
  heard_.clear();

  // The sword's radius is 0.5, so the finger is now far outside it and right on the shield, yet
  // the sword must go on hearing the touch.
  engine_.Touch().Move({3, 0});  // over the shield
  engine_.Step(kFrame);
  engine_.Step(kFrame);  // no move: the drag still comes, at the last position
  engine_.Touch().Up({3, 0});
  engine_.Step(kFrame);

  ASSERT_EQ(heard_.size(), 3u) << ::testing::PrintToString(Who());
  const char* what[] = {"drag", "drag", "up"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(heard_[i].who, "Sword") << i;
    EXPECT_EQ(heard_[i].what, what[i]) << i;
    EXPECT_EQ(heard_[i].at, (Vec2{3, 0})) << i;
    // One moment per step with no gap: if the down came in frame 2, the two drags and the up come
    // in frames 3, 4 and 5.
    EXPECT_EQ(heard_[i].frame, down + 1 + i) << i;
  }
  EXPECT_FALSE(engine_.Touch().Held());
  EXPECT_EQ(engine_.Touch().Target(), nullptr);
}

TEST_F(TouchTest, SecondFingerIsIgnoredWhileOneIsHeld) {
  Load([&](Scene& scene) {
    Piece(scene, "Sword", {0, 0});
    Piece(scene, "Shield", {3, 0});
  });
  engine_.Touch().Down({0, 0});
  engine_.Step(kFrame);
  // A second down without an up in between. The target must stay the sword, and the shield must
  // hear neither this down nor the release.
  engine_.Touch().Down({3, 0});
  engine_.Step(kFrame);
  EXPECT_EQ(engine_.Touch().Target()->Name(), "Sword");
  engine_.Touch().Up({0, 0});
  engine_.Step(kFrame);
  for (const Heard& h : heard_) EXPECT_EQ(h.who, "Sword") << h.what;

  // Once released, the next finger is heard again.
  heard_.clear();
  engine_.Touch().Down({3, 0});
  engine_.Step(kFrame);
  ASSERT_FALSE(heard_.empty());
  EXPECT_EQ(heard_.front().who + " " + heard_.front().what, "Shield down");
}

TEST_F(TouchTest, ButtonClicksOnlyWhenReleasedOverItAndInteractable) {
  struct Case {
    const char* name;
    bool interactable;
    // The button covers -1 to 1 on both axes, so {0.9, 0.9} and {-0.5, 0.5} are over it and {2.5,
    // 0} is not.
    std::vector<Vec2> path;  // finger positions after the down at (0, 0); the last is the release
    bool pressedAfterPath;
    int clicks;
  };
  const Case cases[] = {
      {"released over it", true, {{0.9f, 0.9f}}, true, 1},
      {"dragged off", true, {{2.5f, 0}}, false, 0},
      {"dragged off and back", true, {{2.5f, 0}, {-0.5f, 0.5f}}, true, 1},
      {"not interactable", false, {{0, 0}}, false, 0},
  };
  for (const Case& c : cases) {
    clicks_.clear();
    heard_.clear();
    Load([&](Scene& scene) {
      // A radius of 3 puts every point of the paths over this collider, even {2.5, 0} beside the
      // button. It staying silent shows that the button keeps the touch after the finger has left
      // it.
      Piece(scene, "Behind", {0, 0}, 0, 3.0f);
      MakeButton(MakeCanvas(scene, "Canvas"), "Buy", {0, 0}).SetInteractable(c.interactable);
    });
    // Looked up again for every case, because each load builds a new scene with a new button.
    auto& button = *engine_.ActiveScene()->Find("Canvas/Buy")->GetComponent<Button>();
    engine_.Touch().Down({0, 0});
    engine_.Step(kFrame);
    EXPECT_EQ(button.Pressed(), c.interactable) << c.name;
    for (Vec2 p : c.path) {
      engine_.Touch().Move(p);
      engine_.Step(kFrame);
    }
    // Checked before the release: the pressed state follows the finger off the button and back on,
    // and the click depends on where the finger is at the up.
    EXPECT_EQ(button.Pressed(), c.pressedAfterPath) << c.name;
    engine_.Touch().Up(c.path.back());
    engine_.Step(kFrame);
    EXPECT_FALSE(button.Pressed()) << c.name;
    EXPECT_EQ(clicks_.size(), static_cast<size_t>(c.clicks)) << c.name;
    // Interactable or not, the button took the touch: the collider behind heard nothing.
    EXPECT_TRUE(heard_.empty()) << c.name;
  }
}

TEST_F(TouchTest, ButtonClosedWhileHeldDoesNotClick) {
  Load([&](Scene& scene) {
    GameObject& popup = MakeCanvas(scene, "Popup");
    MakeButton(popup, "Close", {0, 0});
  });
  engine_.Touch().Down({0, 0});
  engine_.Step(kFrame);
  // The release comes at the point of the press, so closing the popup in between is the one thing
  // that can stop the click.
  engine_.ActiveScene()->Find("Popup")->SetActive(false);
  engine_.Touch().Up({0, 0});
  engine_.Step(kFrame);
  EXPECT_TRUE(clicks_.empty());
}

TEST_F(TouchTest, ImagesThatAreRaycastTargetsBlockCollidersBehind) {
  for (bool raycast : {true, false}) {
    heard_.clear();
    Load([&](Scene& scene) {
      Piece(scene, "Piece", {0, 0});
      GameObject& panel = Element(MakeCanvas(scene, "Canvas"), "Panel", {0, 0}, {4, 4});
      panel.AddComponent<Image>("panel").SetRaycastTarget(raycast);
    });
    Tap({0, 0});
    // A raycast target keeps the touch from the piece although the panel has no button; with the
    // setting off, the touch passes through and the piece hears it.
    EXPECT_EQ(heard_.empty(), raycast) << raycast;
  }
}

TEST_F(TouchTest, IconsOnAButtonPressItButImagesOverItBlockIt) {
  Load([&](Scene& scene) {
    GameObject& canvas = MakeCanvas(scene, "Canvas");
    Button& shop = MakeButton(canvas, "Shop", {0, 0});
    // The icon is a child of the button, so a touch on it presses Shop. The cover further down is
    // a sibling of Book, so it blocks instead.
    Element(shop.gameObject(), "Icon", {0, 0}, {1, 1}).AddComponent<Image>("coin");
    MakeButton(canvas, "Book", {0, 4});
    // Book spans 3 to 5 in height and the cover 4 to 5. That leaves 3.25 on the open half and 4.75
    // under the cover.
    Element(canvas, "Cover", {0, 4.5f}, {2, 1}).AddComponent<Image>("cover");  // drawn over Book's top half
  });
  Tap({0, 0});  // on the icon
  EXPECT_EQ(clicks_, Names{"Shop"});
  Tap({0, 4.75f});  // on the cover
  EXPECT_EQ(clicks_, Names{"Shop"});
  Tap({0, 3.25f});  // on the uncovered half
  EXPECT_EQ(clicks_, (Names{"Shop", "Book"}));

  // Pressed on the open half, released under the cover: not over the button any more.
  engine_.Touch().Down({0, 3.25f});
  engine_.Step(kFrame);
  engine_.Touch().Up({0, 4.75f});
  engine_.Step(kFrame);
  EXPECT_EQ(clicks_, (Names{"Shop", "Book"}));
}

TEST_F(TouchTest, CanvasOrderThenHierarchyPicksTheTopElement) {
  struct Case {
    int firstCanvas, secondCanvas, firstOwn, secondOwn;
    const char* expected;
  };
  const Case cases[] = {
      {0, 0, 0, 0, "Later"},   // a tie goes to the later one
      {5, 0, 0, 0, "Earlier"}, // the higher canvas wins
      {0, 0, 1, 0, "Earlier"}, // the element's own order counts too
      {0, 3, 4, 0, "Earlier"}, // canvas plus own: 4 against 3
  };
  for (const Case& c : cases) {
    clicks_.clear();
    Load([&](Scene& scene) {
      MakeButton(MakeCanvas(scene, "A", c.firstCanvas), "Earlier", {0, 0})
          .gameObject().GetComponent<Image>()->SetSortingOrder(c.firstOwn);
      MakeButton(MakeCanvas(scene, "B", c.secondCanvas), "Later", {0.5f, 0})
          .gameObject().GetComponent<Image>()->SetSortingOrder(c.secondOwn);
    });
    // The buttons are 2 wide and centred at 0 and 0.5, so this point is inside both and the
    // drawing order alone picks one.
    Tap({0.25f, 0});
    EXPECT_EQ(clicks_, Names{c.expected}) << c.firstCanvas << c.secondCanvas << c.firstOwn << c.secondOwn;
  }
}

TEST_F(TouchTest, ClickFromCodeNeedsInteractableAndActive) {
  Load([&](Scene& scene) { MakeButton(MakeCanvas(scene, "Canvas"), "Start", {0, 0}); });
  Button& button = *engine_.ActiveScene()->Find("Canvas/Start")->GetComponent<Button>();
  std::vector<int> order;
  // Added after the handler from MakeButton. One Click must run both, so clicks_ and this list
  // each get one entry.
  button.AddClickHandler(nullptr, [&] { order.push_back(2); });
  EXPECT_TRUE(button.Click());
  EXPECT_EQ(clicks_, Names{"Start"});
  EXPECT_EQ(order, std::vector<int>{2});

  button.SetInteractable(false);
  EXPECT_FALSE(button.Click());
  button.SetInteractable(true);
  button.gameObject().SetActive(false);
  EXPECT_FALSE(button.Click());
  // Still the one click from before: the two refused calls ran no handler.
  EXPECT_EQ(clicks_.size(), 1u);
}

TEST_F(TouchTest, OverlapReturnsCollidersNearestFirstTiesInHierarchyOrder) {
  Load([&](Scene& scene) {
    Piece(scene, "Far", {10, 0});
    Piece(scene, "Edge", {2, 0}, 0, 1.2f);  // 2 away, reaches 0.8 from the centre: inside radius 1
    Piece(scene, "Up", {0, 1});
    GameObject& group = scene.CreateObject("Group");
    // Its place in the hierarchy is that of Group, which was created after Up.
    Piece(scene, "Right", {1, 0}).SetParent(&group);  // same distance as Up, later in hierarchy
    Piece(scene, "Hidden", {0.5f, 0}).SetActive(false);
    Piece(scene, "Off", {0.2f, 0}).GetComponent<CircleCollider>()->SetEnabled(false);
    Piece(scene, "Touching", {0, -1.5f});  // exactly touching: 1.5 = 1 + 0.5
  });
  std::vector<std::string> names;
  for (CircleCollider* c : TouchInput::OverlapCircle(engine_, {0, 0}, 1.0f)) names.push_back(c->gameObject().Name());
  // The order goes by the distance to the centres: 1, 1, 1.5 and 2. Edge comes last although its
  // rim, 0.8 away, is nearer than that of Touching at 1. Far is out of reach, and inactive objects
  // and disabled colliders are left out.
  EXPECT_EQ(names, (Names{"Up", "Right", "Touching", "Edge"}));

  // Reordering the hierarchy reorders the tie.
  engine_.ActiveScene()->Find("Up")->SetAsLastSibling();
  names.clear();
  for (CircleCollider* c : TouchInput::OverlapCircle(engine_, {0, 0}, 1.0f)) names.push_back(c->gameObject().Name());
  // Up now follows Group and therefore Right. Touching and Edge stay where they were, because
  // hierarchy order matters between equal distances alone.
  EXPECT_EQ(names, (Names{"Right", "Up", "Touching", "Edge"}));
}

TEST_F(TouchTest, TouchesReachCollidersAddedEnabledAgainAndNotDestroyedOnes) {
  Load([&](Scene& scene) { Piece(scene, "Old", {0, 0}); });
  // Taps a point 0.1 from the centres of both Old and New and tells who heard it first. The scene
  // is not reloaded between calls, so every change has to show in the very next touch.
  auto touched = [&] {
    heard_.clear();
    Tap({0.1f, 0});
    return heard_.empty() ? std::string("none") : heard_.front().who;
  };
  EXPECT_EQ(touched(), "Old");
  GameObject& added = Piece(*engine_.ActiveScene(), "New", {0.2f, 0});  // later in hierarchy: on top
  EXPECT_EQ(touched(), "New");
  added.GetComponent<CircleCollider>()->SetEnabled(false);
  EXPECT_EQ(touched(), "Old");
  added.GetComponent<CircleCollider>()->SetEnabled(true);
  EXPECT_EQ(touched(), "New");
  // The reference must not be used after this. A step runs before the next tap so that the removal
  // has taken effect.
  engine_.Destroy(added);
  engine_.Step(kFrame);
  EXPECT_EQ(touched(), "Old");
  engine_.Destroy(*engine_.ActiveScene()->Find("Old"));
  engine_.Step(kFrame);
  EXPECT_EQ(touched(), "none");
  EXPECT_TRUE(TouchInput::OverlapCircle(engine_, {0, 0}, 5.0f).empty());
}

}  // namespace
}  // namespace anvil

/*
 * Checks how an object pool fills itself, hands out instances and takes them back, and which pool
 * counts as the current one. LoadPools registers a scene whose builder creates the pools, then
 * loads it; the tests use GetObject and PoolObject and compare IdleCount, which sees only waiting
 * instances, with CountNamed, which sees the whole scene. The current pool is static state kept
 * per pool type, so it outlives a single pool and has to follow scene loads. Tests about pools
 * that remove themselves run one engine step before they look.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/ObjectPool.h"
#include "platform/Engine.h"

namespace anvil {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// A scene holding pools built by a test; each pool sits on its own object with a child as its container.
class ObjectPoolTest : public ::testing::Test {
 protected:
  // Describes one pool. The amounts belong to the prefabs by index, and the list may be shorter
  // than the prefabs.
  struct PoolSetup {
    std::string object;
    std::vector<PrefabRef> prefabs;
    std::vector<int> amountToBuffer;
    bool canGrow = true;
  };

  void SetUp() override { engine = std::make_unique<Engine>(31337); }
  // Drops the engine, and with it the scene, while the prefabs and the pool list of the fixture
  // still exist.
  void TearDown() override { engine.reset(); }

  // Registers a scene of general pools and loads it.
  void LoadPools(const std::string& sceneName, std::vector<PoolSetup> setups) {
    // The builder keeps its own copy of the setups because it runs again whenever the scene is
    // loaded again, long after LoadPools has returned.
    engine->RegisterScene(sceneName, [this, setups](Scene& scene) {
      // Pointers from an earlier load would name pools of a scene that is gone, so the list starts
      // over and pools[0] is the first pool of the latest load.
      pools.clear();
      for (const PoolSetup& setup : setups) {
        GameObject& object = scene.CreateObject(setup.object);
        auto& pool = object.AddComponent<CObjectPool>();
        // The fields are set after AddComponent, so a pool can fill itself only once the builder
        // has set them. Tests read idle counts right after the load without a step, so filling
        // must be done by the time LoadSceneNow returns.
        pool.containerObject = &object.CreateChild("Container");
        pool.prefabs = setup.prefabs;
        pool.amountToBuffer = setup.amountToBuffer;
        pool.canGrow = setup.canGrow;
        pools.push_back(&pool);
      }
    });
    ASSERT_TRUE(engine->LoadSceneNow(sceneName));
  }

  // Objects named `name` anywhere in the active scene.
  size_t CountNamed(const std::string& name) const {
    size_t n = 0;
    // Counts inactive objects and those handed out without a parent too, which lets a test tell
    // whether a new copy was made.
    engine->ActiveScene()->ForEachObject([&](GameObject& o) { n += o.Name() == name ? 1 : 0; });
    return n;
  }

  std::unique_ptr<Engine> engine;
  std::vector<CObjectPool*> pools;
  const PrefabRef sword = MakePrefab("Sword", nullptr);
  const PrefabRef shield = MakePrefab("Shield", nullptr);
  const PrefabRef helm = MakePrefab("Helm", nullptr);
};

TEST_F(ObjectPoolTest, TemplatesPastTheBufferCountsGetTheDefaultAmount) {
  // Three templates but two amounts: Sword gets 2, Shield 3, and Helm, which has no amount, gets
  // the default of 10.
  LoadPools("Play", {{"Pool", {sword, shield, helm}, {2, 3}}});
  CObjectPool& pool = *pools[0];
  EXPECT_EQ(pool.IdleCount("Sword"), 2u);
  EXPECT_EQ(pool.IdleCount("Shield"), 3u);
  EXPECT_EQ(pool.IdleCount("Helm"), 10u);
  // There is one idle list per template, in the order of the prefabs, so index 2 below is Helm.
  for (const auto& list : pool.pooledObjects) {
    for (GameObject* idle : list) {
      EXPECT_FALSE(idle->ActiveSelf());
      EXPECT_EQ(idle->Parent(), pool.containerObject);
    }
  }
  EXPECT_EQ(pool.pooledObjects[2].front()->Name(), "Helm");
  EXPECT_EQ(CountNamed("Helm"), 10u);
}

TEST_F(ObjectPoolTest, GetObjectHandsOutAnIdleInstanceInactiveAndWithoutParent) {
  LoadPools("Play", {{"Pool", {sword, shield}, {3, 1}}});
  CObjectPool& pool = *pools[0];
  // Instances are taken from the front of the list, so the first one is remembered to compare with
  // what GetObject returns.
  GameObject* first = pool.pooledObjects[0].front();
  GameObject* object = pool.GetObject(*sword);
  ASSERT_EQ(object, first);
  EXPECT_EQ(object->Name(), "Sword");
  EXPECT_FALSE(object->ActiveSelf());
  EXPECT_EQ(object->Parent(), nullptr);
  EXPECT_EQ(pool.IdleCount("Sword"), 2u);
  EXPECT_EQ(pool.IdleCount("Shield"), 1u);
  // A template is found by name: another template object with the same name serves as well.
  const PrefabRef twin = MakePrefab("Shield", nullptr);
  EXPECT_EQ(pool.GetObject(*twin)->Name(), "Shield");
}

TEST_F(ObjectPoolTest, AnUnknownTemplateGivesNothingAndCreatesNothing) {
  LoadPools("Play", {{"Pool", {sword}, {1}}});
  const PrefabRef axe = MakePrefab("Axe", nullptr);
  // This pool may grow, yet growing applies only to templates it was set up with; another name
  // gives null.
  EXPECT_EQ(pools[0]->GetObject(*axe), nullptr);
  EXPECT_EQ(CountNamed("Axe"), 0u);
  EXPECT_EQ(pools[0]->IdleCount("Sword"), 1u);
}

TEST_F(ObjectPoolTest, AnEmptyListGrowsWithAFreshCopyThatCanBeGivenBack) {
  // An amount of 0 is taken as given and does not turn into the default.
  LoadPools("Play", {{"Pool", {sword}, {0}}});
  CObjectPool& pool = *pools[0];
  ASSERT_EQ(pool.IdleCount("Sword"), 0u);
  GameObject* fresh = pool.GetObject(*sword);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Name(), "Sword");
  EXPECT_FALSE(fresh->ActiveSelf());
  EXPECT_EQ(fresh->Parent(), nullptr);
  EXPECT_EQ(pool.IdleCount("Sword"), 0u);  // not listed until it is given back

  // Activated as a user would do, so that the checks below show PoolObject switching it off and
  // moving it under the container.
  fresh->SetActive(true);
  pool.PoolObject(*fresh);
  EXPECT_EQ(pool.IdleCount("Sword"), 1u);
  EXPECT_FALSE(fresh->ActiveSelf());
  EXPECT_EQ(fresh->Parent(), pool.containerObject);
  EXPECT_EQ(pool.GetObject(*sword), fresh);
}

TEST_F(ObjectPoolTest, APoolThatMayNotGrowGivesNothingWhenEmpty) {
  LoadPools("Play", {{"Pool", {sword}, {1}, false}});
  CObjectPool& pool = *pools[0];
  ASSERT_NE(pool.GetObject(*sword), nullptr);
  EXPECT_EQ(pool.GetObject(*sword), nullptr);
  // The one instance is still counted while it is out, so a count of 1 shows that the refused call
  // made no copy.
  EXPECT_EQ(CountNamed("Sword"), 1u);
}

TEST_F(ObjectPoolTest, AStrangerGivenBackIsLeftAlone) {
  LoadPools("Play", {{"Pool", {sword}, {1}}});
  CObjectPool& pool = *pools[0];
  GameObject& holder = engine->ActiveScene()->CreateObject("Holder");
  // Active and under a parent of its own, so that any change PoolObject made to it would show.
  GameObject& stranger = holder.CreateChild("Stranger");
  pool.PoolObject(stranger);
  EXPECT_TRUE(stranger.ActiveSelf());
  EXPECT_EQ(stranger.Parent(), &holder);
  EXPECT_EQ(pool.IdleCount("Sword"), 1u);
  EXPECT_EQ(pool.IdleCount("Stranger"), 0u);
}

TEST_F(ObjectPoolTest, AnInstanceGivenBackTwiceIsListedOnce) {
  LoadPools("Play", {{"Pool", {sword}, {1}}});
  CObjectPool& pool = *pools[0];
  GameObject* object = pool.GetObject(*sword);
  ASSERT_NE(object, nullptr);
  pool.PoolObject(*object);
  pool.PoolObject(*object);
  // A second entry for the same instance would let two later calls hand it to two users at once.
  EXPECT_EQ(pool.IdleCount("Sword"), 1u);
  // Handed out once, then a fresh copy: never the same object to two users.
  EXPECT_EQ(pool.GetObject(*sword), object);
  GameObject* second = pool.GetObject(*sword);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, object);
  // One buffered instance and one grown copy.
  EXPECT_EQ(CountNamed("Sword"), 2u);
}

TEST_F(ObjectPoolTest, ASecondPoolOfTheFamilyRemovesItselfAndTheFirstStaysCurrent) {
  LoadPools("Play", {{"First", {sword}, {2}}, {"Second", {shield}, {4}}});
  EXPECT_EQ(CObjectPool::current, pools[0]);
  // The second pool's object is looked for only after a frame has run. From then on pools[1] must
  // not be used, since its object has left the scene.
  engine->Step(kStep);
  EXPECT_EQ(engine->ActiveScene()->Find("Second"), nullptr);
  EXPECT_NE(engine->ActiveScene()->Find("First"), nullptr);
  EXPECT_EQ(CObjectPool::current, pools[0]);
  EXPECT_EQ(CountNamed("Shield"), 0u);  // the second pool filled nothing
  EXPECT_EQ(CountNamed("Sword"), 2u);
}

TEST_F(ObjectPoolTest, TheFamiliesKeepTheirOwnCurrentPool) {
  // These pools get no prefabs or container, as only the current pool of each type matters here. A
  // shared current pointer would make the later two look like duplicates and remove them.
  engine->RegisterScene("Play", [](Scene& scene) {
    scene.CreateObject("Equip").AddComponent<EquipObjectPool>();
    scene.CreateObject("General").AddComponent<CObjectPool>();
    scene.CreateObject("Monsters").AddComponent<MonObjectPool>();
  });
  ASSERT_TRUE(engine->LoadSceneNow("Play"));
  engine->Step(kStep);
  Scene& scene = *engine->ActiveScene();
  ASSERT_NE(EquipObjectPool::current, nullptr);
  ASSERT_NE(CObjectPool::current, nullptr);
  ASSERT_NE(MonObjectPool::current, nullptr);
  EXPECT_EQ(&EquipObjectPool::current->gameObject(), scene.Find("Equip"));
  EXPECT_EQ(&CObjectPool::current->gameObject(), scene.Find("General"));
  EXPECT_EQ(&MonObjectPool::current->gameObject(), scene.Find("Monsters"));
}

TEST_F(ObjectPoolTest, TheCurrentPoolGoesWithItsSceneAndTheNextSceneFillsItsOwn) {
  LoadPools("Play", {{"Pool", {sword}, {2}}});
  // Compared before the scene changes and not used afterwards, because the pool goes with its
  // scene.
  CObjectPool* old = pools[0];
  ASSERT_EQ(CObjectPool::current, old);

  engine->RegisterScene("Empty", [](Scene&) {});
  ASSERT_TRUE(engine->LoadSceneNow("Empty"));
  // The pointer must be cleared with the scene; otherwise the pool of the next load would take
  // itself for a second one.
  EXPECT_EQ(CObjectPool::current, nullptr);

  // Loading the pool's scene again gives a new pool that becomes current and fills itself.
  ASSERT_TRUE(engine->LoadSceneNow("Play"));
  ASSERT_NE(CObjectPool::current, nullptr);
  // The builder ran again and refilled the list, so pools[0] is the new pool here.
  EXPECT_EQ(CObjectPool::current, pools[0]);
  // Gives the new pool the frame in which a duplicate would have been removed, so finding it
  // afterwards shows that it stayed.
  engine->Step(kStep);
  EXPECT_NE(engine->ActiveScene()->Find("Pool"), nullptr);
  EXPECT_EQ(CObjectPool::current->IdleCount("Sword"), 2u);
}

}  // namespace
}  // namespace anvil

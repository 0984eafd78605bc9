/*
 * Checks the builders that turn a class name into an upgrade row or artifact component. Listed
 * names must build a component that reports the same name, and unknown names must throw and leave
 * the object bare; both are tried on inactive probe objects. The last test instead compares the
 * components already standing in the started scene with the class column of the shipped tables.
 * Every test starts play first, because probes and lookups both use that scene.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "UpgradeHelpers.h"
#include "upgrades/UpgradeClasses.h"
#include "upgrades/UpgradeTables.h"

namespace anvil::test {
namespace {

class UpgradeClasses : public UpgradeFixture {
 protected:
  // An object outside the play, on which a component is built without running any of its moments.
  GameObject& Probe(const std::string& name) {
    GameObject& probe = scene().CreateObject(name);
    probe.SetActive(false);
    return probe;
  }
};

TEST_F(UpgradeClasses, EachListedNameBuildsTheClassOfThatName) {
  StartWith(0, 0);
  for (std::string_view name : UpgradeClassNames()) {
    EXPECT_EQ(AddUpgradeRow(Probe("Row"), name).TypeName(), name);
  }
  for (std::string_view name : ArtifactClassNames()) {
    EXPECT_EQ(AddArtifact(Probe("Artifact"), name).TypeName(), name);
  }
  // The loops above would also pass on a shortened or empty list, so the fixed counts catch a
  // class that drops out.
  EXPECT_EQ(UpgradeClassNames().size(), 26u);
  EXPECT_EQ(ArtifactClassNames().size(), 18u);
}

TEST_F(UpgradeClasses, AnUnknownNameIsRefusedAndBuildsNothing) {
  StartWith(0, 0);
  struct Case {
    // Picks the builder. The last case is a real row class handed to the artifact builder, which
    // must refuse it.
    bool artifact;
    std::string name;
  };
  // Near misses of real names too: the old builder made its last class of any name it did not know.
  const std::vector<Case> cases = {{false, "WarriorUpgrade_Hat"},   {false, "Upgrade_Maxput"}, {false, ""},
                                   {false, "Artifact_00"},          {true, "Artifact_07"},    {true, "Artifact_3"},
                                   {true, "WarriorUpgrade_Level"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& probe = Probe("Unknown");
    try {
      if (c.artifact) {
        AddArtifact(probe, c.name);
      } else {
        AddUpgradeRow(probe, c.name);
      }
      ADD_FAILURE() << "built a component for an unknown name";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + c.name + "\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(probe.GetComponent<Component>(), nullptr);
    EXPECT_FALSE(c.artifact ? IsArtifactClass(c.name) : IsUpgradeClass(c.name));
  }
}

TEST_F(UpgradeClasses, EveryShippedRowAndArtifactIsBuiltAsItsClassColumnSays) {
  StartWith(0, 0);
  const UpgradeTables tables = UpgradeTables::Load(TextResources(ANVIL_SOURCE_DATA_DIR));
  // An empty table would let the loop pass without comparing anything.
  ASSERT_FALSE(tables.rows.empty());
  for (const UpgradeRowData& data : tables.rows) {
    EXPECT_EQ(Row(data.key).TypeName(), data.className) << data.key;
  }
  ASSERT_FALSE(tables.artifacts.empty());
  for (const ArtifactData& data : tables.artifacts) {
    EXPECT_EQ(Artifact(data.key).TypeName(), data.className) << data.key;
  }
}

}  // namespace
}  // namespace anvil::test

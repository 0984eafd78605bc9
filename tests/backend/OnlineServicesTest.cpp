/*
 * Checks the online features' text, layout, ranking and service-record rules by direct calls, with
 * no network involved. Most tests walk a table of inputs and expected values. The two ranking
 * tests that need objects register a scene whose callback builds the rows, load it, fill the
 * manager's tables and then call RankingView. The service tests feed a JSON record to Apply and
 * read the outcome through the getters.
 */
#include <gtest/gtest.h>

#include "board/EquipWeapon.h"
#include "online/Mail.h"
#include "online/ORVIKGames.h"
#include "online/OrvikManager.h"
#include "online/RankingManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "platform/Random.h"

namespace anvil {
namespace {

TEST(PostboxEntry, TimeLeftAndAmountLines) {
  // 97200 s is 27 hours, hence one day and three hours. Whole days keep the trailing space, and
  // anything under an hour, such as 3000 s, gives an empty text, as do zero and negative times.
  const std::vector<std::pair<double, std::string>> times = {
      {97200, "1d 3h"}, {3000, ""}, {86400, "1d "}, {3600, "1h"}, {0, ""}, {-5, ""}, {1e30, ""}};
  for (const auto& [seconds, text] : times) {
    // The huge value is left out of the exact comparison and only checked for a non-empty text
    // below.
    if (seconds < 1e20) {
      EXPECT_EQ(Mail::LimitTimeText(seconds), text) << seconds;
    }
  }
  EXPECT_FALSE(Mail::LimitTimeText(1e30).empty());  // huge but finite: no crash, some days
  // The first argument picks the layout: 0 shows the name alone, 1 puts the amount in front, 2 and
  // 4 add minutes in brackets and 3 adds a level. Amounts of 1 are shortened with a letter once
  // large enough: 1234 becomes 1.23 A, while 500 stays whole.
  EXPECT_EQ(Mail::CountLine(0, "Starter pack", 1), "Starter pack");
  EXPECT_EQ(Mail::CountLine(1, "Coins", 1234), "1.23 A Coins");
  EXPECT_EQ(Mail::CountLine(1, "Diamonds", 500), "500 Diamonds");
  EXPECT_EQ(Mail::CountLine(2, "Forge boost x2", 30), "Forge boost x2 (30m)");
  EXPECT_EQ(Mail::CountLine(4, "VIP stork time", 60), "VIP stork time (60m)");
  EXPECT_EQ(Mail::CountLine(3, "Weapon bag", 12), "Weapon bag (12Lv)");
}

TEST(PostboxEntry, ListHeightByEntryCount) {
  // The height per entry grows by 10 with each further group of five: 5 entries take 110 each
  // (550), 6 take 120 each (720), and 26 take 160 each (4160). The cases sit at the group edges,
  // where an off-by-one would show. Heights are negative.
  const std::vector<std::pair<int, float>> cases = {{0, 0}, {5, -550}, {6, -720}, {11, -1430}, {16, -2240},
                                                    {21, -3150}, {26, -4160}};
  for (const auto& [count, height] : cases) {
    RectOffset sizer;
    sizer.MailCount(count);
    EXPECT_FLOAT_EQ(sizer._height, height) << count;
  }
}

TEST(RankingRecordTest, ScoreFromTheBestStages) {
  EXPECT_DOUBLE_EQ(RankingManager::Score({12, 0, 0, 0, 0, 0, 0, 0}), 12.0);
  // The expected value equals 30^6 + 12: the second stage, 3, is multiplied by ten and raised to a
  // power, while the first is added as it is. The next check shows the same form, with 2 and 11
  // giving 20^11.
  EXPECT_DOUBLE_EQ(RankingManager::Score({12, 3, 0, 0, 0, 0, 0, 0}), 729000012.0);
  EXPECT_DOUBLE_EQ(RankingManager::RootCalculate(2, 11), std::pow(20.0, 11));
  EXPECT_DOUBLE_EQ(RankingManager::Score({}), 0.0);
  RankingManager ranking;
  // These comparisons are exact, so the scales must be the same float values, not results that
  // merely come close.
  EXPECT_EQ(ranking.PetScale(7).x, 1.7f);
  EXPECT_EQ(ranking.PetScale(64).x, 0.8f);
  EXPECT_EQ(ranking.PetScale(53).x, 1.3f);
  EXPECT_EQ(ranking.PetScale(2).x, 1.0f);
}

TEST(RankingRecordTest, HostileDescriptionsAreHeldWithinTheTables) {
  Engine engine(1);
  RankingManager* rankingPtr = nullptr;
  // The callback fills rankingPtr only when the scene is loaded; until LoadSceneNow has run the
  // pointer is null.
  engine.RegisterScene("Ranking", [&](Scene& scene) {
    GameObject& holder = scene.CreateObject("RankingManager");
    rankingPtr = &holder.AddComponent<RankingManager>();
    // Three rows against four names below, so the last entry has no row to go to.
    for (int r = 0; r < 3; ++r) {
      GameObject& row = holder.CreateChild("Row" + std::to_string(r));
      auto& info = row.AddComponent<RankInfo>();
      info._nickNameText = &row.CreateChild("Name").AddComponent<Text>();
      info._idImage = &row.CreateChild("Portrait").AddComponent<Image>();
      rankingPtr->_rankInfo.push_back(&info);
    }
  });
  engine.LoadSceneNow("Ranking");
  RankingManager& ranking = *rankingPtr;
  // With two portraits the highest usable ID is 1.
  ranking._idImage = {"warrior_0", "warrior_1"};
  // Rows without objects, texts or pictures, with descriptions that index far out of every table: nothing
  // breaks, and a reply of more rows than the panel has fills only the panel.
  const std::vector<std::string> names = {"A", "B", "C", "D"};
  const std::vector<std::string> data = {R"({"ID":"99999","Chap":"-5","Lv0":"1000000","PetCount":"50","Pet0":"-1"})",
                                         "not json", R"({"ID":["x"]})", "{}"};
  EXPECT_NO_THROW(ranking.RankingView(names, data, 80));
  EXPECT_EQ(ranking._rankInfo[0]->_nickNameText->GetText(), "A");
  EXPECT_EQ(ranking._rankInfo[0]->_idImage->Sprite(), "warrior_1");  // an id past the portraits takes the last
  // A description that does not parse is treated as ID 0 and shows the first portrait.
  EXPECT_EQ(ranking._rankInfo[1]->_idImage->Sprite(), "warrior_0");
  EXPECT_EQ(ranking._rankInfo[2]->_nickNameText->GetText(), "C");
}

TEST(RankingRecordTest, PiecePicturesTakeThePlaceAndSizeOfTheirTierFromTheTables) {
  Engine engine(1);
  RankingManager* rankingPtr = nullptr;
  engine.RegisterScene("Ranking", [&](Scene& scene) {
    GameObject& holder = scene.CreateObject("RankingManager");
    rankingPtr = &holder.AddComponent<RankingManager>();
    for (int kind = 0; kind < 3; ++kind) {
      auto& equip = holder.CreateChild("Equip" + std::to_string(kind)).AddComponent<EquipWeapon>();
      // Four names per kind make 4 the highest tier, which is what an excessive level is held to.
      equip._objectsName = {"t1", "t2", "t3", "t4"};
      rankingPtr->_equipWeapon[static_cast<std::size_t>(kind)] = &equip;
    }
    for (int r = 0; r < 3; ++r) {
      GameObject& row = holder.CreateChild("Row" + std::to_string(r));
      auto& info = row.AddComponent<RankInfo>();
      // The addresses of the three pointers let one loop create the pictures and store each in its
      // own member.
      Image** pieces[] = {&info.wp, &info.sd, &info.hm};
      for (Image** piece : pieces) {
        GameObject& picture = row.CreateChild("Piece");
        auto& rect = picture.AddComponent<RectTransform>();
        // This place and size occur in none of the tables, so a piece that was left alone can be
        // told from one that was moved.
        rect.SetAnchoredPosition({-1, -1});
        rect.SetSizeDelta({7, 7});
        *piece = &picture.AddComponent<Image>();
      }
      rankingPtr->_rankInfo.push_back(&info);
    }
  });
  engine.LoadSceneNow("Ranking");
  RankingManager& ranking = *rankingPtr;
  // Tier t sits at x = kind * 100 + t and is 10 * t wide; the female helm table sits 50 higher. Tables of
  // three tiers: the fourth tier keeps the row's own place.
  for (int t = 1; t <= 3; ++t) {
    const float f = static_cast<float>(t);
    // Tier t is stored at index t - 1, so tier 2 reads the second entry.
    ranking.wpPos.push_back({f, 0});
    ranking.sdPos.push_back({100 + f, 0});
    ranking._hmPos_Man.push_back({200 + f, 0});
    ranking._hmPos_Girl.push_back({200 + f, 50});
    ranking.wpScale.push_back({10 * f, 10 * f});
    ranking.sdScale.push_back({10 * f, 10 * f});
    ranking.hmScale.push_back({10 * f, 10 * f});
  }
  // Lv0, Lv1 and Lv2 are the tiers of wp, sd and hm. Row A has 2, 3 and 1, which gives x = 2, 103
  // and 201.
  ranking.RankingView({"A", "B", "C"},
                      {R"({"ID":"0","Lv0":"2","Lv1":"3","Lv2":"1"})", R"({"ID":"4","Lv0":"1","Lv1":"1","Lv2":"3"})",
                       R"({"ID":"1","Lv0":"4","Lv1":"99","Lv2":"2"})"},
                      3);
  auto place = [](Image* image) { return image->gameObject().GetComponent<RectTransform>()->AnchoredPosition(); };
  auto size = [](Image* image) { return image->gameObject().GetComponent<RectTransform>()->SizeDelta().x; };
  const RankInfo& a = *ranking._rankInfo[0];
  EXPECT_EQ(place(a.wp).x, 2);
  EXPECT_EQ(place(a.sd).x, 103);
  EXPECT_EQ(place(a.hm).x, 201);
  EXPECT_EQ(place(a.hm).y, 0);  // a male warrior's helm table
  EXPECT_EQ(size(a.wp), 20);
  EXPECT_EQ(size(a.sd), 30);
  const RankInfo& b = *ranking._rankInfo[1];
  EXPECT_EQ(place(b.hm).x, 203);
  EXPECT_EQ(place(b.hm).y, 50);  // warriors 1 and 4 take the female helm table
  EXPECT_EQ(size(b.hm), 30);
  const RankInfo& c = *ranking._rankInfo[2];
  EXPECT_EQ(place(c.wp).x, -1);  // tier 4 is past the tables: the row's place and size stay
  EXPECT_EQ(size(c.wp), 7);
  EXPECT_EQ(place(c.sd).x, -1);  // 99 is held at the last tier, 4, also past the tables
  // ID 1 with tier 2 reads the second female entry; the other two pieces staying put does not stop
  // this one from being placed.
  EXPECT_EQ(place(c.hm).y, 50);
}

TEST(ServiceInfoPlugin, RecordTable) {
  struct Case {
    const char* name;
    std::string record;
    int version;
    bool update, block;
    int interstitial;
  };
  // With version 3, a block_version of "3" blocks, and an update needs a latest_version above 3,
  // so an equal one gives none. The types matter: block_version counts as text and latest_version
  // as a number, and a value of the wrong type is ignored, leaving the default.
  const std::vector<Case> cases = {
      {"block without update", R"({"service":{"aos":{"block_version":"3","update":false}}})", 3, false, true, 0},
      {"update to a newer one", R"({"service":{"aos":{"update":true,"latest_version":4}}})", 3, true, false, 0},
      {"already the latest", R"({"service":{"aos":{"update":true,"latest_version":3}}})", 3, false, false, 0},
      {"ads on and off", R"({"ad":[{"service":true,"ad":"inter","probability":35},{"service":false,"ad":"other","probability":9}]})",
       3, false, false, 35},
      {"wrong types kept defaults", R"({"service":{"aos":{"block_version":3,"update":"yes"}},"ad":{"x":1}})", 3, false, false, 0},
      {"not an object", R"([1,2,3])", 3, false, false, 0},
      {"not JSON", "{", 3, false, false, 0},
  };
  for (const Case& c : cases) {
    ORVIKGames::Plugin plugin;
    // The version must be set before Apply, because the update and block results depend on it.
    plugin.versionCode = c.version;
    Random random(1);
    ScopedLogCapture log;
    plugin.Apply(c.record, random);
    EXPECT_EQ(plugin.GetUpdate(), c.update) << c.name;
    EXPECT_EQ(plugin.GetBlock(), c.block) << c.name;
    EXPECT_EQ(plugin.GetADPercent("inter"), c.interstitial) << c.name;
    // An entry whose service is false reads as 0 in spite of its probability of 9, the same as an
    // entry that is absent.
    EXPECT_EQ(plugin.GetADPercent("other"), 0) << c.name;
  }
}

TEST(ServiceInfoPlugin, CrossPromotionDrawsAndBannersFallBackToEnglish) {
  // The second argument is a draw from 0 to 1, read as a percentage against the running sum, with
  // the edge included. So 0.5 is 50, past the first 30 but within 30 + 70, and picks index 1. With
  // weights of zero only a draw of exactly 0 picks something; the sum is not scaled up to 100.
  EXPECT_EQ(ORVIKGames::Plugin::WeightedPick({100, 0}, 1.0), std::size_t{0});
  EXPECT_EQ(ORVIKGames::Plugin::WeightedPick({0, 0}, 0.0), std::size_t{0});
  EXPECT_EQ(ORVIKGames::Plugin::WeightedPick({0, 0}, 0.001), std::nullopt);
  EXPECT_EQ(ORVIKGames::Plugin::WeightedPick({30, 70}, 0.5), std::size_t{1});
  const std::string record =
      R"({"crosspromotion":{"probability":100,"en_US":[{"probability":100,"package":"com.example.other","image":"https://x"}]},)"
      R"("banner":{"en_US":[{"title":"Sale","url":"https://x","image":"https://y","image_width":"10","image_height":"5"}]}})";
  ORVIKGames::Plugin plugin;
  // The record has no list for this language, so both the promotion and the banner must come from
  // en_US.
  plugin._gameLanguage = "ko_KR";
  Random random(4);
  plugin.Apply(record, random);
  ASSERT_TRUE(plugin.GetCrossPromotion());
  EXPECT_EQ(plugin.GetCrossPromotion()->at("package"), "com.example.other");
  ASSERT_EQ(plugin.GetBanner().size(), 1u);
  EXPECT_EQ(plugin.GetBanner()[0].at("title"), "Sale");
  ORVIKGames::Plugin never;
  // The outer probability is a gate of its own: at 0 nothing is shown, even though the entry
  // inside has 100.
  never.Apply(R"({"crosspromotion":{"probability":0,"en_US":[{"probability":100,"package":"p"}]}})", random);
  EXPECT_FALSE(never.GetCrossPromotion());
}

TEST(ServiceManagerLanguages, LanguageAndNationCodes) {
  EXPECT_EQ(OrvikManager::LanguageCodes(6), (std::pair<std::string, std::string>{"JP", "ja_JP"}));
  EXPECT_EQ(OrvikManager::LanguageCodes(14), (std::pair<std::string, std::string>{"VN", "vi_VN"}));
  // Index 0 and an index outside the known languages give the same pair, so the result cannot tell
  // them apart.
  EXPECT_EQ(OrvikManager::LanguageCodes(0), (std::pair<std::string, std::string>{"US", "en_US"}));
  EXPECT_EQ(OrvikManager::LanguageCodes(99), (std::pair<std::string, std::string>{"US", "en_US"}));
}

}  // namespace
}  // namespace anvil

#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/EventHandler.h"
#include "backend/Plugin.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Prefab.h"
#include "persistence/CloudDictionary.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class AdManager;
struct CloudRecordSummary;
class GameManager;
class GameObject;
class Image;
class InputField;
class Mail;
class PopUpManager;
class RankingManager;
class RectOffset;
class SaveLoadData;
class ShopManager;
class Text;
class WarriorUpgrade_OffAddCoin;
namespace ORVIKGames {
class Plugin;
}


// The one component of the main scene through which the game uses the backend, on the "PlayORVIK" object
// beside the client's Plugin and EventHandler. It holds the player's backend identity, runs the cloud save
// and load, and owns the static events through which other components take part in them.
class OrvikManager : public Component {
 public:
  // Raised while a cloud save is built: each handler adds its keys to the dictionary from the local save.
  static inline Event<const SaveData&, CloudDictionary&> OrvikSaveEvent;
  // Raised while a cloud save is applied: each handler writes its keys back into the local save.
  static inline Event<const CloudDictionary&> OrvikLoadEvent;
  // Raised when a postbox entry's get button is pressed, and after a used entry was removed.
  static inline Event<> OrvikMailEventStart;
  static inline Event<> OrvikMailEventEnd;

  OrvikManager() { SetPhases(0); }

  // Keeps the loaded save, reads the identity tags ("UUID", "NickName", "StID", "LangNum"), takes the test
  // identity in test mode, then runs Init. Run by the save hub's manager-load event.
  void Load(const SaveData& data);
  // The start-up steps that need no backend: the offline earnings' first offer.
  void Init();

  // The cloud save: failure 4 without an identity, else the save with the social login's user id as key.
  void StorageSave();
  // Shows the save popup, writes the end-time tags, builds the payload and sends it.
  void StorageSaveCheck();
  // The save reply: hides the save popup; the save-success popup, or failure 1 (no connection) or 4.
  void OnStorageSave(const PlayORVIK::ResultDictionary& dic);

  // Button 48, the cloud load: signs in when needed, then loads the record of the social login's user id.
  // (Button 47 signs in through the dispatcher and then runs StorageSave.)
  void StorageLoad();
  // Shows the load popup and asks for the record.
  void StorageLoadCheck();
  // The load reply: on success restores the payload and empties the postbox; else failure 1 or 4.
  void OnStorageLoad(const PlayORVIK::ResultDictionary& dic);
  // After a cloud load: the game id and nickname of the loaded save become the identity of requests.
  void TakeRestoredIdentity();
  // Restores a fetched payload into the local save file; false (logged, the file untouched) when the text is
  // not a JSON object of texts.
  bool StorageLoadCheck(const std::string& data);
  // Button 100, the load's last question answered: applies the fetched record (StorageLoadCheck(data)),
  // then empties the postbox, whose reply shows the load-success popup. Nothing without a fetched record.
  void ConfirmLoad();
  // The coins, stage and time a cloud record holds.
  static CloudRecordSummary Summarize(const CloudDictionary& record);

  // Empties the player's postbox at the backend; the reply ends a cloud load.
  void PostboxClear();
  // The postbox-clear reply: hides the load popup and shows the load-success popup (failure 1 or 4).
  void OnPostboxClear(const PlayORVIK::ResultDictionary& dic);

  // Builds the cloud payload from the save file as it is on disk now: a flat JSON object of texts.
  std::string JsonSave();
  // Applies a payload without the backend (the save hub's reset step) and shows the load-success popup.
  // False (logged, nothing changed) when the text is not a JSON object of texts.
  bool JsonLoad(const std::string& data);
  // Reads a payload; nullopt when it is not a JSON object whose members are all texts.
  static std::optional<CloudDictionary> ParsePayload(const std::string& data);

  // Puts the game id on the clipboard and shows the copy popup.
  void CopyId();

  // The access reply handler: on success lists the postbox, starts the service-info plugin, turns on the
  // VIP days the backend knows of and refreshes the own rank.
  void OnInit(const PlayORVIK::ResultDictionary& dic);
  // Starts the access request at start with OnInit as its handler, when the backend is reachable.
  void StartAccess();
  // The plugin's language code for a language number (and the nation code it sets).
  static std::pair<std::string, std::string> LanguageCodes(int langNum);

  // Postbox (button 4 with `click`): lists the items; `click` opens the postbox panel first.
  void PostboxItem(bool click);
  // The list reply: rebuilds the entries from their templates and sizes the list.
  void OnPostboxItem(const PlayORVIK::ResultDictionary& dic);
  // Uses one item for an entry.
  void PostboxItemUse(const std::string& itemUID, Mail* entry);
  // The use reply: grants the item and removes its entry, or shows failure 1 or 4.
  void OnPostboxItemUse(const PlayORVIK::ResultDictionary& dic);
  // Removes the used entry, lists the postbox again and shows every entry's get button.
  void DelPostboxItem();
  // Raises OrvikMailEventStart.
  void MailEventStart();
  // Grants an item of the postbox table; an unknown code shows failure 4 and grants nothing. True when granted.
  bool Reward(const std::string& code, double count);
  // Places a goblin bag of tier `lv` in tab `typeNum` at a random spot of the hammer area.
  void StartObjPool(int typeNum, int lv);

  // Coupon (button 55): redeems the code in the coupon box.
  void CouponCheck();
  // The coupon reply: acknowledges the gift the backend put in the postbox, or failure 1 or 3.
  void OnCouponCheck(const PlayORVIK::ResultDictionary& dic);
  // Tells the backend the coupon's gift was received (the server accepts it only for a redemption).
  void PostboxItemSend(const std::string& itemCode, std::int32_t itemCount, std::int32_t itemExpireDay,
                       const std::optional<std::string>& itemMessage);
  // The send reply: the coupon-gift popup, or failure 1 or 4.
  void OnPostboxItemSend(const PlayORVIK::ResultDictionary& dic);

  // News (button 5 with `click`, 53 and the service-info steps without): the pinned threads of the forum.
  void ForumThread(bool click);
  // The forum reply: fills and opens the news popup.
  void OnForumThread(const PlayORVIK::ResultDictionary& dic);
  // Forum, thread and help views (buttons 51, the news entries, 44); on this platform they open nothing.
  // The forum: the access token is made sure of, then the forum page opens through the address opener.
  void OpenForum();
  // The fan pages of the two social networks: the service-info plugin opens them, a frame is waited.
  void FacebookFanPage();
  void TwitterFanPage();
  void OpenForumView(int num);
  void OpenHelp();
  // The VIP period after the VIP pack: 30 days, 0.2 s later; no request is sent.
  void PostboxSubscriptionRegister(const std::string& productUID);
  // Button 91: the daily VIP gift (200 diamonds and an hour of each shop boost).
  void GetVipReward();

  // Ranking: records a score, refreshes the own rank (`num` 0 both ranks, 1 the new one, 2 the own line),
  // and opens the ranking panel with the top 50 (button 57).
  // Sends the ranking record; `answered` runs once its reply is in (at once when nothing is sent).
  void RankingRecord(double score, const std::string& jsonData, std::function<void()> answered = {});
  void RankingMy(int num);
  void ViewRanking();

  // The service-info steps: the update popup, or the blocked menu, or the cross promotion, then the news.
  void ORVIKGamesInfo();
  void CheckCrossPromotion();
  void ClickCrossPromotion();
  // The event banner's picture: when it arrives it replaces the shown one and the loading mark goes; a
  // failed download changes nothing (the mark stays).
  void GetTextureEvent(const std::string& address);
  // The offer's picture: when it arrives the offer popup opens with it; without it the news step runs.
  void GetTexturePromotion(const std::string& address);

  // The request convention's identity step: failure 4 (and false) without a game id or nickname, else the
  // identity handed to the client.
  bool PrepareRequest();

  std::string userID;
  std::optional<std::string> gameUUID;
  std::optional<std::string> gameNickname;
  std::int32_t versionCode = 1;
  std::int32_t _langNum = 0;
  bool _test = false;
  // The identity test mode uses in place of the save file's (scene values).
  std::string _testUserID;
  std::string _testUUID;
  std::string _testNickname;
  SaveData _loadData;

  SaveLoadData* _saveLoadData = nullptr;
  PopUpManager* _popUpManager = nullptr;
  GameManager* _gameManager = nullptr;
  // The cloud record fetched by a load, kept until the player answers the load's last question.
  std::optional<std::string> _fetchedRecord;
  ShopManager* _shopManager = nullptr;
  AdManager* _adManager = nullptr;
  RankingManager* _rankingManager = nullptr;
  // The offline earnings upgrade, whose first offer waits for Init (scene).
  WarriorUpgrade_OffAddCoin* _offAddCoin = nullptr;
  ORVIKGames::Plugin* _orvikGames = nullptr;
  // The ranking table and the country sent with records.
  std::string _ranking_uid;
  // The forum's page (scene).
  std::string _forumPage;
  std::string _nationCode = "US";
  // The percentage gate of interstitial adverts, set from the service-info record.
  int _interstitialRate = 100;
  // The news popup's three titles and the links of the three threads and of the event banner.
  std::array<Text*, 3> _newsTitleText{};
  GameObject* _newsEmptyLine = nullptr;  // the news popup's general line, shown when no thread is listed
  std::array<std::string, 4> url{};
  // Loading marks of the offer picture [0] and the event banner [1], and the two pictures (scene).
  std::array<GameObject*, 2> _imageLoading{};
  Image* _crossProImg = nullptr;
  Image* _eventImg = nullptr;
  // The help popup and its lines (the service's help threads).
  GameObject* _helpPopUp = nullptr;
  std::array<Text*, 5> _helpText{};
  // The coupon box and its text.
  InputField* _couponInputField = nullptr;
  // The postbox panel, where its entries are made, the list sizer, and the entry being used.
  GameObject* _postboxPanel = nullptr;
  // A tap on Mail waits for its list: the panel opens with the reply, never before it.
  bool _openPostboxOnReply = false;
  GameObject* _mailTr = nullptr;
  RectOffset* _rectOffset = nullptr;
  // The height each entry takes in the list, top down (scene).
  float _mailSpacing = 0.0f;
  Mail* _delMail = nullptr;
  // Entry templates by item code (scene).
  std::array<PrefabRef, 4> _packMail{};
  std::array<PrefabRef, 6> _buffMail{};
  PrefabRef _storkMail, _noAdsMail, _coinMail, _diaMail;
  std::array<PrefabRef, 4> _goblinMail{};
  std::array<PrefabRef, 4> _achMail{};
  // Menu buttons rearranged when this version is blocked (scene).
  std::array<GameObject*, 3> _bts{};
  // The service-info record's key of the interstitial network (a setting).
  std::string _interstitialNetwork;
  PlayORVIK::Plugin* _playORVIK = nullptr;
  PlayORVIK::EventHandler* _playORVIKHandler = nullptr;
  Text* _uuidText = nullptr;
  std::string _saveFileName = "Save.txt?tag=";

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  // Shows or hides one of the plain waiting popups (save, load, loading), recording a show.
  void ShowWaiting(GameObject* popup, const char* name, bool show);
  // The failure popup of a reply that did not succeed: 1 for INTERNET, `otherwise` for the rest.
  void FailReply(const PlayORVIK::ResultDictionary& dic, int otherwise);
  // Signs in at the social login service when needed, then runs `then` (true: signed in).
  void EnsureSignedIn(std::function<void(bool)> then);
  // True when the platform reports a connection; else failure 1.
  bool Reachable();
  // The entry template of an item code, or nullptr.
  const PrefabRef* MailTemplate(const std::string& code) const;
  Routine FanPage(int page);
  Routine VipAfterPack();
  Routine Vip30AfterBack();
};

}  // namespace anvil

#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/EventHandler.h"
#include "backend/Protocol.h"
#include "platform/Component.h"
#include "platform/HttpClient.h"

namespace anvil::PlayORVIK {

struct BackendConfig;

// The request side of the backend client, on the "PlayORVIK" object. Every operation builds a signed form,
// posts it off the game thread and returns at once; the one result arrives later, on the game thread, in the
// callback given or, without one, in the routed slot of the `EventHandler` as it was when the request was
// sent. A request that cannot be built (no identity) is written to the log and sends and delivers nothing.
// If the object goes away before the reply, nothing is delivered.
class Plugin : public Component {
 public:
  Plugin() { SetPhases(0); }

  // The player's game id, display name and the game's build version; every request reads them when it is
  // built. The platform code is set with them.
  void SetInfo(std::string uuid, std::string nickname, std::int32_t versionCode);
  std::optional<std::string> gameUUID;
  std::optional<std::string> gameNickname;
  std::string platform;
  std::int32_t versionCode = 0;

  // This installation's device id, made once and kept in the preferences.
  std::string deviceUniqueID;
  // Columns collected for the next column save, in the order added.
  NameValues storageData;
  // The reply side on the same object.
  EventHandler* playORVIKHandler = nullptr;

  // Reads the device id from the preferences, making and storing a new one when there is none.
  void UniqueDeviceID();
  // Starts the access request when no token is stored (once at a time); always true, never waits.
  bool AccessTokenValidation();
  // True when an access token is stored (it is reused until the service refuses it).
  bool HasAccessToken() const;
  // Drops the stored access token (the game id changed); the next request asks for a new one.
  void ForgetAccessToken();
  // The access request; its result goes to `callback`, or to the access slot without one. `isSaveID` has no
  // effect.
  void Init(bool isSaveID, PlayORVIKDelegate callback = {});
  // The request signature (see Protocol.h).
  static std::string HashMessage(std::string_view message, std::string_view secret);

  // A coupon code to redeem.
  void CouponCheck(const std::string& code, PlayORVIKDelegate callback = {});
  // The player's postbox items.
  void PostboxItem(PlayORVIKDelegate callback = {});
  // Takes one postbox item by its id.
  void PostboxItemUse(const std::string& itemID, PlayORVIKDelegate callback = {});
  // Acknowledges a gift to the player's own postbox; `itemMessage` is left out of the form when absent.
  void PostboxItemSend(const std::string& itemCode, std::int32_t itemCount, std::int16_t itemExpireDay,
                       const std::optional<std::string>& itemMessage, PlayORVIKDelegate callback = {});
  // A gift to a friend's postbox.
  void PostboxFriendItemSend(const std::string& friendUUID, const std::string& itemCode, std::int32_t itemCount,
                             std::int16_t itemExpireDay, const std::optional<std::string>& itemMessage,
                             PlayORVIKDelegate callback = {});
  // Empties the player's postbox.
  void PostboxClear(PlayORVIKDelegate callback = {});
  // Registers a subscription product, with the local zone's offset from UTC.
  void PostboxSubscriptionRegister(const std::string& product, PlayORVIKDelegate callback = {});
  // Cancels a subscription product.
  void PostboxSubscriptionCancel(const std::string& product, PlayORVIKDelegate callback);
  // News threads of a section in a language.
  void ForumThread(const std::string& language, const std::string& section, std::int16_t limit,
                   PlayORVIKDelegate callback = {});

  // Adds a column for the next column save; false (logged) when the column was already added.
  bool SetStorageData(const std::string& column, const std::string& value);
  // Saves the collected columns under `key` and empties them; with none, logs "Please check data" and
  // posts nothing.
  void StorageSave(const std::string& key, bool isPrivate);
  // Saves one value under `key` (and empties the collected columns).
  void StorageSave(const std::string& key, const std::string& value, bool isPrivate, PlayORVIKDelegate callback = {});
  // Loads the record under `key`.
  void StorageLoad(const std::string& key, PlayORVIKDelegate callback = {});
  // Loads one column of the record under `key`.
  void StorageLoad(const std::string& key, const std::string& column);

  // The current season of a ranking table.
  void RankingSeasonInfo(const std::string& uid, PlayORVIKDelegate callback);
  // Records a score with the player's data in a ranking table.
  void RankingRecord(const std::string& uid, const std::string& country, double score, const std::string& data,
                     PlayORVIKDelegate callback);
  // The order of a ranking table: total, one season, or one season in one country.
  void Ranking(const std::string& uid, std::int32_t limit, PlayORVIKDelegate callback);
  void Ranking(const std::string& uid, std::int32_t season, std::int32_t limit, PlayORVIKDelegate callback);
  void Ranking(const std::string& uid, std::int32_t season, const std::string& country, std::int32_t limit,
               PlayORVIKDelegate callback);
  // The player's own rank: total, one season, or one season in one country.
  void RankingMy(const std::string& uid, PlayORVIKDelegate callback);
  void RankingMy(const std::string& uid, std::int32_t season, PlayORVIKDelegate callback);
  void RankingMy(const std::string& uid, std::int32_t season, const std::string& country, PlayORVIKDelegate callback);
  // The best records of past seasons.
  void RankingTopRecord(const std::string& uid, std::int32_t limit, PlayORVIKDelegate callback);
  // Reports another player; `blockReason` is left out of the form when absent.
  void UserBlock(const std::string& blockUUID, const std::string& blockNickname,
                 const std::optional<std::string>& blockReason, PlayORVIKDelegate callback);
  // Reports the advertising id, unsigned; the reply is only logged.
  void OnADIDReceive(const std::string& result);
  // The web views of this platform only make sure a token exists.
  void OpenForum();
  void OpenForumView(const std::string& url);
  void OpenHelp();
  // Captures the screen at the end of this frame and hands it to OpenScreenshot(bytes).
  void OpenScreenshot();
  // The receiver of a screen capture: on this platform it only makes sure a token exists.
  void OpenScreenshot(const std::vector<std::uint8_t>& result);

  // The picture at `url` (an event banner, an offer): the kept copy when there is one, else downloaded,
  // checked and kept by the PictureCache service. `done` gets the picture's sprite name, or nullopt when
  // there is no picture (no connection, a refused reply, an address that is not http or https); it runs on
  // a later frame and not at all if this object goes first.
  void GetPicture(const std::string& url, std::function<void(std::optional<std::string>)> done);

  // The decimal text of a number as forms and signed messages carry it (shortest text that reads back).
  static std::string NumberText(double value);
  // The time stamp of the next request: the clock's UTC seconds, at least one more than the last one used
  // (kept in the preferences), so no two requests of an installation are ever signed alike.
  std::int32_t NextTimestamp();
  // False when the platform reports no network: then no request leaves the device.
  static bool NetworkReachable(Engine& engine);

 protected:
  void OnCreate() override;

 private:
  // Builds, signs and posts one request; the reply goes through `kind`'s reader to the target.
  void Send(Endpoint endpoint, NameValues form, ReplyKind kind, PlayORVIKDelegate callback, RoutedSlot slot);
  // Form fields shared by most requests: "uuid", "nickname"; throws when the identity is missing.
  const std::string& RequireUuid() const;
  const std::string& RequireNickname() const;
  Routine HTTPPost(Endpoint endpoint, NameValues form, bool isAccessToken, bool isWait, ReplyKind kind,
                   PlayORVIKDelegate target, std::string uuid);
  const BackendConfig* Config() const;
  Routine FetchPicture(std::string url, std::function<void(std::optional<std::string>)> done);

  bool initInFlight_ = false;
};

}  // namespace anvil::PlayORVIK

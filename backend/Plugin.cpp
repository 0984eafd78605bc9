/*
 * Turns game calls such as coupon, postbox, storage and ranking requests into posted forms and
 * brings their results back. An operation first calls AccessTokenValidation, then builds its
 * fields from the identity given to SetInfo and hands them to Send, which stamps, signs and starts
 * the HTTPPost coroutine; that coroutine posts the form and passes the reply to the EventHandler.
 * SetInfo has to run before the first operation, otherwise the identity check throws and the
 * operation ends in a log line. The preference store holds what outlives a run: device id, access
 * token and last timestamp. Pictures take their own path through FetchPicture, with no form or
 * signature.
 */
#include "backend/Plugin.h"

#include <charconv>
#include <stdexcept>

#include "backend/BackendActivity.h"
#include "backend/Configure.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/NetworkReachability.h"
#include "platform/NumberText.h"
#include "platform/PictureCache.h"
#include "platform/PreferenceStore.h"
#include "platform/SocialLogin.h"

namespace anvil::PlayORVIK {
namespace {

// A request that cannot be built; written to the log, nothing is sent.
struct BuildFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Whole-number form fields take this path and doubles take NumberText. The 16-bit and 32-bit
// arguments widen to 64 bits without loss.
std::string Decimal(std::int64_t value) { return std::to_string(value); }

}  // namespace

// The handler is looked for on this object first, but only if the object has the expected name,
// and then across the engine. It may still be null afterwards, so each later use tests it.
void Plugin::OnCreate() {
  UniqueDeviceID();
  if (GameObject* self = &gameObject(); self->Name() == "PlayORVIK") {
    playORVIKHandler = self->GetComponent<EventHandler>();
  }
  if (!playORVIKHandler) {
    // The first object with the right name and an EventHandler wins. A matching name without the
    // component leaves the pointer null, so the search goes on to later objects.
    GetEngine().ForEachObject([this](GameObject& object) {
      if (!playORVIKHandler && object.Name() == "PlayORVIK") playORVIKHandler = object.GetComponent<EventHandler>();
    });
  }
}

// Looked up afresh on each call and may be null. HTTPPost treats a null config as offline, and
// Send signs with empty keys in that case.
const BackendConfig* Plugin::Config() const { return GetEngine().Service<BackendConfig>(); }

void Plugin::UniqueDeviceID() {
  PreferenceStore* prefs = GetEngine().Service<PreferenceStore>();
  if (prefs) {
    // An empty stored id counts as none, so it is replaced below rather than sent as the device
    // header.
    if (auto stored = prefs->GetString(Configure::DEVICE_UID); stored && !stored->empty()) {
      deviceUniqueID = *stored;
      return;
    }
  }
  deviceUniqueID = Crypto::NewGuid();
  if (prefs) {
    // A failed write is only logged: the new id serves for this run, and the next run, finding
    // nothing stored, makes another.
    if (IoStatus s = prefs->SetString(Configure::DEVICE_UID, deviceUniqueID); !s.ok()) Log::Warning(s.message);
  }
}

// Both texts are stored even when empty. RequireUuid later refuses an empty game id, while
// RequireNickname accepts an empty nickname and refuses only one that was never set.
void Plugin::SetInfo(std::string uuid, std::string nickname, std::int32_t version) {
  gameUUID = std::move(uuid);
  gameNickname = std::move(nickname);
  versionCode = version;
  platform = std::string(Configure::PLATFORM);
}

std::string Plugin::HashMessage(std::string_view message, std::string_view secret) {
  // The namespace qualifier is needed: an unqualified HashMessage here would find this member and
  // call itself without end.
  return PlayORVIK::HashMessage(message, secret);
}

std::string Plugin::NumberText(double value) { return ShortestText(value); }

bool Plugin::NetworkReachable(Engine& engine) {
  const auto* network = engine.Service<INetworkReachability>();
  // A missing reachability service counts as reachable, so a platform that offers none can still
  // send.
  return !network || network->Reachable();
}

// Takes the clock's UTC seconds and moves past the kept stamp when that one is equal or slightly
// ahead. With the clock at 1000, a kept 999 gives 1000 and a kept 1000 gives 1001, so two requests
// in the same second differ. Without a preference store the clock alone decides.
std::int32_t Plugin::NextTimestamp() {
  const IClock* clock = GetEngine().Service<IClock>();
  const std::int64_t seconds = clock ? clock->UtcNow().Seconds() : SystemClock().UtcNow().Seconds();
  std::int32_t ts = static_cast<std::int32_t>(seconds);
  PreferenceStore* prefs = GetEngine().Service<PreferenceStore>();
  if (prefs) {
    // One past the kept stamp while that is at most a little ahead of the clock; a kept stamp further ahead
    // (a run with the clock set ahead, since put right) gives way to the clock.
    if (auto last = prefs->GetInt(Configure::LAST_TIMESTAMP);
        last && *last >= ts && *last < INT32_MAX && *last - ts < Configure::TIMESTAMP_LEAD_MAX) {
      // The INT32_MAX test in the condition keeps this addition from overflowing.
      ts = *last + 1;
    }
    // Stored before the caller uses it, so a stamp is spent even if its request later fails. The
    // value also replaces a kept stamp that was too far ahead, which lets later calls follow the
    // clock again.
    if (IoStatus s = prefs->SetInt(Configure::LAST_TIMESTAMP, ts); !s.ok()) Log::Warning(s.message);
  }
  return ts;
}

// Called while a form is being built. The exception leaves the braces before Send is reached, and
// the operation's own catch turns it into a log line, so game code does not see it.
const std::string& Plugin::RequireUuid() const {
  if (!gameUUID || gameUUID->empty()) throw BuildFailure("no game id");
  return *gameUUID;
}

const std::string& Plugin::RequireNickname() const {
  if (!gameNickname) throw BuildFailure("no nickname");
  return *gameNickname;
}

// Does nothing when a token is stored or an access request is already running. The result says
// nothing about the token: true also comes back offline and right after Init has started, so use
// HasAccessToken to learn whether one is there.
bool Plugin::AccessTokenValidation() {
  PreferenceStore* prefs = GetEngine().Service<PreferenceStore>();
  const BackendConfig* config = Config();
  if (!config || !config->Online()) return true;  // offline: no token to fetch
  if (!initInFlight_ && !(prefs && prefs->HasKey(Configure::ACCESS_TOKEN))) {
    // Passing a callback makes Init ask for the InitWithForum reply kind; a call without one uses
    // Init. The lambda reads playORVIKHandler when the reply arrives, not when the request leaves.
    Init(false, [this](const ResultDictionary& result) {
      // The routed access slot still hears of the token fetched on the game's behalf.
      if (playORVIKHandler) playORVIKHandler->OnAccessDelegate(result);
    });
  }
  return true;
}

// Tests the same key that AccessTokenValidation and HTTPPost test. Without a preference store the
// answer is false.
bool Plugin::HasAccessToken() const {
  PreferenceStore* prefs = GetEngine().Service<PreferenceStore>();
  return prefs && prefs->HasKey(Configure::ACCESS_TOKEN);
}

// Only the stored value goes. An access request already in flight is not cancelled, and its reply
// is still handled when it comes.
void Plugin::ForgetAccessToken() {
  PreferenceStore* prefs = GetEngine().Service<PreferenceStore>();
  if (!prefs || !prefs->HasKey(Configure::ACCESS_TOKEN)) return;
  if (IoStatus s = prefs->DeleteKey(Configure::ACCESS_TOKEN); !s.ok()) Log::Warning(s.message);
}

void Plugin::Init(bool /*isSaveID*/, PlayORVIKDelegate callback) {
  try {
    // Has to be read before `callback` is moved from below, since it picks both the target and the
    // reply kind.
    const bool routed = !callback;
    // Built before the in-flight flag is set, so a missing identity throws without an access
    // request ever being marked as running.
    NameValues form = {{"uuid", RequireUuid()},
                       {"nickname", RequireNickname()},
                       {"version", Decimal(versionCode)},
                       {"platform", platform}};
    PlayORVIKDelegate target =
        routed ? (playORVIKHandler ? playORVIKHandler->SlotHandler(RoutedSlot::Access) : PlayORVIKDelegate{})
               : std::move(callback);
    // Whoever asked, one access request at a time: a request sent meanwhile waits for this token.
    initInFlight_ = true;
    // Send receives a wrapper that is never empty, so its own fallback to a routed slot does not
    // apply here. That is why the slot was resolved into `target` above.
    Send(Endpoint::AccessInit, std::move(form), routed ? ReplyKind::Init : ReplyKind::InitWithForum,
         [this, target = std::move(target)](const ResultDictionary& result) {
           // Cleared before the target runs, so a handler that calls another operation can start a
           // new access request if there is still no token. Cleared after it, that call would find
           // the flag set and skip the request.
           initInFlight_ = false;
           if (target) target(result);
         },
         RoutedSlot::Access);
  } catch (const std::exception& e) {
    // Without this reset, a failure after the flag was set would keep AccessTokenValidation from
    // asking for a token again.
    initInFlight_ = false;
    Log::Warning(std::string("the access request was not sent: ") + e.what());
  }
}

// Completes the form and starts the coroutine. It works synchronously on its own copy of the form,
// so callers may change or clear their state, storageData included, as soon as it returns.
void Plugin::Send(Endpoint endpoint, NameValues form, ReplyKind kind, PlayORVIKDelegate callback, RoutedSlot slot) {
  const EndpointInfo& info = Info(endpoint);
  const BackendConfig* config = Config();
  // The slot is resolved now and not when the reply comes, so a later change of the slot does not
  // redirect this request. With neither a callback nor a handler the target stays empty and the
  // request still goes ahead.
  PlayORVIKDelegate target = callback ? std::move(callback)
                                      : (playORVIKHandler ? playORVIKHandler->SlotHandler(slot) : PlayORVIKDelegate{});
  // Endpoints that are not signed get neither "ts" nor "hash" and use up no timestamp.
  if (info.isSigned) {
    const std::string ts = Decimal(NextTimestamp());
    form.emplace_back("ts", ts);
    const Keys keys = config ? config->keys : Keys{};
    // Order matters here: "ts" is already in the form when the message is composed, and "hash" is
    // appended only once its value is known. Fields added after this point are not part of what
    // was signed.
    form.emplace_back("hash", HashMessage(SignedMessage(keys, endpoint, form), keys.secretKey));
  }
  // The column fields of a column save follow the signature.
  if (endpoint == Endpoint::StorageSave && !storageData.empty()) {
    // Two passes put the values first and then the list of names. Columns a=1 and b=2 give
    // _pns_a=1, _pns_b=2, column[]=a, column[]=b.
    for (const auto& [column, value] : storageData) form.emplace_back("_pns_" + column, value);
    for (const auto& [column, value] : storageData) form.emplace_back("column[]", column);
  }
  // Read before the form is moved into the coroutine on the next line.
  const std::string uuid = FieldValue(form, "uuid").value_or("");
  StartRoutine(HTTPPost(endpoint, std::move(form), info.bearer, info.bearer, kind, std::move(target), uuid));
}

// Carries one request from start to reply. The parameters are taken by value because the coroutine
// goes on after Send has returned and its locals are gone. `isAccessToken` adds the bearer header
// and `isWait` allows a pause for a missing token; Send sets both from the endpoint's bearer flag.
Routine Plugin::HTTPPost(Endpoint endpoint, NameValues form, bool isAccessToken, bool isWait, ReplyKind kind,
                         PlayORVIKDelegate target, std::string uuid) {
  Engine& engine = GetEngine();
  const BackendConfig* config = Config();
  IHttpClient* http = engine.Service<IHttpClient>();
  BackendActivity* activity = engine.Service<BackendActivity>();
  PreferenceStore* prefs = engine.Service<PreferenceStore>();
  // Both exits report through this, so the activity service hears of a request's end whether or
  // not anything was posted. Capturing by reference holds across the waits because these locals
  // live in the coroutine's frame.
  auto finish = [&](ResultType status) {
    if (activity) activity->Finished(endpoint, status, engine.FrameCount());
  };
  // Tested before the token wait, so an offline request is answered after one frame and does not
  // sit out TOKEN_WAIT first.
  if (!config || !config->Online() || !http || !NetworkReachable(engine)) {
    // Offline, or no network: nothing leaves; the request is answered on the next frame as if there were
    // no connection.
    co_await NextFrame();
    const ResultDictionary result = OnInternetConnection();
    // The offline answer goes straight to the target without passing through Receive, so it
    // reaches a callback even when there is no EventHandler. Exceptions are caught here so that
    // finish still runs.
    if (target) {
      try {
        target(result);
      } catch (const std::exception& e) {
        Log::Warning(std::string("a backend result handler failed: ") + e.what());
      }
    }
    finish(ResultType::INTERNET);
    co_return;
  }
  // A single wait of fixed length, not a loop until the token arrives. The request goes on
  // afterwards either way.
  if (isWait && prefs && !prefs->HasKey(Configure::ACCESS_TOKEN)) co_await Wait(Configure::TOKEN_WAIT);

  const EndpointInfo& info = Info(endpoint);
  HttpRequest request;
  request.url = EndpointUrl(info.storage ? config->storageBase : config->apiBase, endpoint);
  request.timeoutSeconds = static_cast<int>(Configure::WWW_TIMEOUT);
  if (isAccessToken) {
    // Read after the wait, so a token stored in the meantime is picked up. If there is still none,
    // the header carries "Bearer " with nothing behind it.
    const std::string token = prefs ? prefs->GetString(Configure::ACCESS_TOKEN).value_or("") : std::string();
    request.headers.emplace_back(std::string(HEADER_AUTHORIZATION), "Bearer " + token);
  }
  request.headers.emplace_back(std::string(HEADER_KEY), config->keys.serviceKey);
  request.headers.emplace_back(std::string(HEADER_DEVICE), deviceUniqueID);
  request.headers.emplace_back(std::string(HEADER_ID), config->keys.channelId);
  // Only storage endpoints carry the player's login identity, and only while signed in; otherwise
  // the header is left out and not sent empty.
  if (info.storage) {
    if (auto* login = engine.Service<ISocialLogin>(); login && login->IsSignedIn()) {
      request.headers.emplace_back(std::string(HEADER_IDENTITY), login->IdentityToken());
    }
  }
  request.body = EncodeForm(form);
  std::shared_ptr<const HttpCall> call = http->Send(std::move(request));
  // The reply is handed over on a later frame than the request left, however fast it came: a reply that
  // came back before the first look would otherwise run its handler inside the sender's own call, and
  // in the same frame only on a fast enough machine.
  do {
    co_await NextFrame();
  } while (!call->Done());

  const HttpResponse& response = call->Response();
  if (!response.error.empty()) {
    Log::Info(std::string("backend request ") + std::string(info.name) + " got no reply: " + response.error);
  }
  // A transport error is replaced by the fixed MSG_ERROR text and goes through the same Receive
  // call as a real reply, so the target has one path for both outcomes.
  const std::string_view text = response.error.empty() ? std::string_view(response.body) : Configure::MSG_ERROR;
  // Holds the uuid this request was sent with. SetInfo may have changed gameUUID while the reply
  // was on its way.
  const ReplyContext context{config->keys, uuid};
  // Stays ERROR when there is no handler to read the reply; the target is not called in that case.
  ResultType status = ResultType::ERROR;
  if (playORVIKHandler) {
    status = playORVIKHandler->Receive(kind, text, context, target);
  } else {
    Log::Warning("the backend client has no reply handler; a reply was dropped");
  }
  finish(status);
}

// The address is copied into the coroutine, so the caller's string need not outlive this call.
void Plugin::GetPicture(const std::string& url, std::function<void(std::optional<std::string>)> done) {
  StartRoutine(FetchPicture(url, std::move(done)));
}

Routine Plugin::FetchPicture(std::string url, std::function<void(std::optional<std::string>)> done) {
  // Waiting first means `done` never runs inside GetPicture, even when the picture is already
  // cached or the address is refused.
  co_await NextFrame();
  Engine& engine = GetEngine();
  PictureCache* cache = engine.Service<PictureCache>();
  IHttpClient* http = engine.Service<IHttpClient>();
  const BackendConfig* config = Config();
  std::optional<std::string> sprite;
  // The cases run from cheapest to dearest: refuse the address, use the kept copy, then download.
  // A kept copy therefore works offline too. If no case applies, `sprite` stays empty and `done`
  // gets nullopt.
  if (!cache || !PictureCache::FetchableAddress(url)) {
    Log::Info("a picture address that is not fetched was skipped");
  } else if (auto kept = cache->Cached(url)) {
    sprite = std::move(kept);
  } else if (config && config->Online() && http && NetworkReachable(engine)) {
    // The picture address need not belong to the backend, so none of the headers HTTPPost adds,
    // such as token, service key or device id, are set here.
    HttpRequest request;
    // Copied and not moved, because Store needs the address again once the reply is in.
    request.url = url;
    request.method = HttpMethod::Get;
    request.maxReplyBytes = PictureCache::MAX_BYTES;
    request.timeoutSeconds = static_cast<int>(Configure::WWW_TIMEOUT);
    std::shared_ptr<const HttpCall> call = http->Send(std::move(request));
    while (!call->Done()) co_await NextFrame();
    std::string why;
    // Store is handed the whole response, failed ones included, and decides whether it is kept; an
    // empty result comes with the reason in `why`.
    sprite = cache->Store(url, call->Response(), &why);
    if (!sprite) Log::Info("a picture download was not kept: " + why);
  }
  // Tested only after the download, so a call without a handler still fills the cache for later.
  if (!done) co_return;
  try {
    done(sprite);
  } catch (const std::exception& e) {
    Log::Warning(std::string("a picture handler failed: ") + e.what());
  }
}

// The pattern the other operations follow: start the access request if a token is missing, build
// the form, then send. The access request goes first so that its token may arrive while this
// request waits in HTTPPost. If the identity is missing, the callback is not called.
void Plugin::CouponCheck(const std::string& code, PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"code", code},
                       {"version", Decimal(versionCode)}, {"platform", platform}};
    Send(Endpoint::CouponUse, std::move(form), ReplyKind::Coupon, std::move(callback), RoutedSlot::Coupon);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the coupon request was not sent: ") + e.what());
  }
}

void Plugin::PostboxItem(PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"version", Decimal(versionCode)},
                       {"platform", platform}};
    Send(Endpoint::PostboxItem, std::move(form), ReplyKind::PostboxList, std::move(callback), RoutedSlot::Postbox);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the postbox request was not sent: ") + e.what());
  }
}

// The item's id travels as "uid"; the player's own id is the separate "uuid" field.
void Plugin::PostboxItemUse(const std::string& itemID, PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"uid", itemID},
                       {"version", Decimal(versionCode)}, {"platform", platform}};
    Send(Endpoint::PostboxItemUse, std::move(form), ReplyKind::PostboxUse, std::move(callback), RoutedSlot::Postbox);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the postbox use request was not sent: ") + e.what());
  }
}

void Plugin::PostboxItemSend(const std::string& itemCode, std::int32_t itemCount, std::int16_t itemExpireDay,
                             const std::optional<std::string>& itemMessage, PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"item_code", itemCode},
                       {"item_count", Decimal(itemCount)}};
    // Absent and empty differ: no value leaves the field out, while an empty string is sent as an
    // empty field.
    if (itemMessage) form.emplace_back("item_message", *itemMessage);
    form.emplace_back("item_expire_day", Decimal(itemExpireDay));
    form.emplace_back("version", Decimal(versionCode));
    form.emplace_back("platform", platform);
    Send(Endpoint::PostboxItemSend, std::move(form), ReplyKind::Plain, std::move(callback), RoutedSlot::Postbox);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the postbox send request was not sent: ") + e.what());
  }
}

void Plugin::PostboxFriendItemSend(const std::string& friendUUID, const std::string& itemCode, std::int32_t itemCount,
                                   std::int16_t itemExpireDay, const std::optional<std::string>& itemMessage,
                                   PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    // "uuid" names the sender and "friend_uuid" the receiver; otherwise the fields match those of
    // PostboxItemSend.
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"friend_uuid", friendUUID},
                       {"item_code", itemCode}, {"item_count", Decimal(itemCount)}};
    if (itemMessage) form.emplace_back("item_message", *itemMessage);
    form.emplace_back("item_expire_day", Decimal(itemExpireDay));
    form.emplace_back("version", Decimal(versionCode));
    form.emplace_back("platform", platform);
    Send(Endpoint::PostboxFriendItemSend, std::move(form), ReplyKind::Plain, std::move(callback), RoutedSlot::Postbox);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the friend gift request was not sent: ") + e.what());
  }
}

void Plugin::PostboxClear(PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"version", Decimal(versionCode)},
                       {"platform", platform}};
    Send(Endpoint::PostboxClear, std::move(form), ReplyKind::Plain, std::move(callback), RoutedSlot::Postbox);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the postbox clear request was not sent: ") + e.what());
  }
}

void Plugin::PostboxSubscriptionRegister(const std::string& product, PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    const IClock* clock = GetEngine().Service<IClock>();
    // Local time minus UTC in seconds, so a zone nine hours ahead gives 32400 and a zone behind
    // UTC gives a negative number. Without a clock service the offset is 0, the same as for UTC
    // itself.
    const double offset = clock ? clock->Now().SecondsSince(clock->UtcNow()) : 0.0;
    NameValues form = {{"uuid", RequireUuid()},        {"nickname", RequireNickname()},
                       {"product_uid", product},       {"offset", NumberText(offset)},
                       {"version", Decimal(versionCode)}, {"platform", platform}};
    Send(Endpoint::PostboxSubscriptionRegister, std::move(form), ReplyKind::Plain, std::move(callback),
         RoutedSlot::Postbox);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the subscription request was not sent: ") + e.what());
  }
}

void Plugin::PostboxSubscriptionCancel(const std::string& product, PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"product_uid", product},
                       {"version", Decimal(versionCode)}, {"platform", platform}};
    // Unlike the other postbox operations, this one passes RoutedSlot::None instead of the postbox
    // slot, which is why its callback has no default in the declaration.
    Send(Endpoint::PostboxSubscriptionCancel, std::move(form), ReplyKind::Plain, std::move(callback),
         RoutedSlot::None);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the subscription cancel request was not sent: ") + e.what());
  }
}

// Needs only the game id; no nickname is required or sent.
void Plugin::ForumThread(const std::string& language, const std::string& section, std::int16_t limit,
                         PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"language", language}, {"section", section},
                       {"limit", Decimal(limit)}, {"version", Decimal(versionCode)}, {"platform", platform}};
    Send(Endpoint::ForumThread, std::move(form), ReplyKind::Forum, std::move(callback), RoutedSlot::Forum);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the forum request was not sent: ") + e.what());
  }
}

// The first value wins: adding "gold" as 1 and then as 2 keeps 1 and returns false. To change a
// column, the collected set has to be emptied by a save first.
bool Plugin::SetStorageData(const std::string& column, const std::string& value) {
  if (FieldValue(storageData, column)) {
    Log::Warning("the storage column \"" + column + "\" was added twice; the second value is ignored");
    return false;
  }
  storageData.emplace_back(column, value);
  return true;
}

void Plugin::StorageSave(const std::string& key, bool isPrivate) {
  try {
    // Thrown and not returned so that the empty case shares the log line below. It comes before
    // the token check, so an empty save starts no access request either.
    if (storageData.empty()) throw BuildFailure(std::string(Configure::MSG_NO_DATA));
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"skey", key}};
    if (isPrivate) form.emplace_back("private", "on");
    // The columns are not in this form; Send appends them from storageData after signing. With no
    // callback given, the answer goes to the storage slot.
    Send(Endpoint::StorageSave, std::move(form), ReplyKind::Plain, {}, RoutedSlot::Storage);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the column save was not sent: ") + e.what());
  }
  // Outside the try block, so the columns are dropped even when the request could not be built.
  // They have to be collected again before another attempt.
  storageData.clear();
}

void Plugin::StorageSave(const std::string& key, const std::string& value, bool isPrivate, PlayORVIKDelegate callback) {
  // Has to happen before Send, which appends whatever storageData holds to a StorageSave request.
  // Columns left over from an unfinished collection would otherwise travel with this single value.
  storageData.clear();
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"skey", key}, {"svalue", value}};
    // The field's presence is the signal: a save that is not private leaves it out and sends no
    // "off".
    if (isPrivate) form.emplace_back("private", "on");
    Send(Endpoint::StorageSave, std::move(form), ReplyKind::Plain, std::move(callback), RoutedSlot::Storage);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the storage save was not sent: ") + e.what());
  }
}

void Plugin::StorageLoad(const std::string& key, PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"skey", key}};
    Send(Endpoint::StorageLoad, std::move(form), ReplyKind::StorageLoad, std::move(callback), RoutedSlot::Storage);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the storage load was not sent: ") + e.what());
  }
}

// Same endpoint and reply kind as the whole-record load, narrowed by the "column" field. It takes
// no callback, so the answer goes to the storage slot.
void Plugin::StorageLoad(const std::string& key, const std::string& column) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"skey", key}, {"column", column}};
    Send(Endpoint::StorageLoad, std::move(form), ReplyKind::StorageLoad, {}, RoutedSlot::Storage);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the storage load was not sent: ") + e.what());
  }
}

void Plugin::RankingSeasonInfo(const std::string& uid, PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"uid", uid}};
    Send(Endpoint::RankingSeasonInfo, std::move(form), ReplyKind::RankingSeasonInfo, std::move(callback),
         RoutedSlot::None);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the season request was not sent: ") + e.what());
  }
}

// The score is turned into text once, when the form is built, so signing and posting work from the
// same digits.
void Plugin::RankingRecord(const std::string& uid, const std::string& country, double score, const std::string& data,
                           PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"uid", uid},
                       {"country", country},   {"score", NumberText(score)},     {"player_data", data}};
    Send(Endpoint::RankingRecord, std::move(form), ReplyKind::Plain, std::move(callback), RoutedSlot::None);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the ranking record was not sent: ") + e.what());
  }
}

// The total order sends no "request" field. The single number here is the limit, while in the
// overload with two numbers the season comes first: (uid, 10, cb) asks for 10 entries, (uid, 3,
// 10, cb) for 10 entries of season 3.
void Plugin::Ranking(const std::string& uid, std::int32_t limit, PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"uid", uid}, {"limit", Decimal(limit)}};
    Send(Endpoint::RankingOrder, std::move(form), ReplyKind::RankingList, std::move(callback), RoutedSlot::None);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the ranking request was not sent: ") + e.what());
  }
}

// "request" tells the service which variant is meant, since the three overloads share one
// endpoint.
void Plugin::Ranking(const std::string& uid, std::int32_t season, std::int32_t limit, PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()},     {"nickname", RequireNickname()}, {"uid", uid},
                       {"season", Decimal(season)}, {"limit", Decimal(limit)},       {"request", "season"}};
    Send(Endpoint::RankingOrder, std::move(form), ReplyKind::RankingList, std::move(callback), RoutedSlot::None);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the ranking request was not sent: ") + e.what());
  }
}

void Plugin::Ranking(const std::string& uid, std::int32_t season, const std::string& country, std::int32_t limit,
                     PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()},     {"nickname", RequireNickname()}, {"uid", uid},
                       {"season", Decimal(season)}, {"country", country},            {"limit", Decimal(limit)},
                       {"request", "season_country"}};
    Send(Endpoint::RankingOrder, std::move(form), ReplyKind::RankingList, std::move(callback), RoutedSlot::None);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the ranking request was not sent: ") + e.what());
  }
}

void Plugin::RankingMy(const std::string& uid, PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"uid", uid}};
    Send(Endpoint::RankingMy, std::move(form), ReplyKind::RankingMy, std::move(callback), RoutedSlot::None);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the own-rank request was not sent: ") + e.what());
  }
}

// The number here is a season, not a limit as in the Ranking overload of the same shape.
void Plugin::RankingMy(const std::string& uid, std::int32_t season, PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"uid", uid},
                       {"season", Decimal(season)}, {"request", "season"}};
    Send(Endpoint::RankingMy, std::move(form), ReplyKind::RankingMy, std::move(callback), RoutedSlot::None);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the own-rank request was not sent: ") + e.what());
  }
}

// As with Ranking, the country is sent only together with a season, and "request" becomes
// "season_country".
void Plugin::RankingMy(const std::string& uid, std::int32_t season, const std::string& country,
                       PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()},     {"nickname", RequireNickname()}, {"uid", uid},
                       {"season", Decimal(season)}, {"country", country},            {"request", "season_country"}};
    Send(Endpoint::RankingMy, std::move(form), ReplyKind::RankingMy, std::move(callback), RoutedSlot::None);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the own-rank request was not sent: ") + e.what());
  }
}

// Shares its field names with the total Ranking call; the endpoint and the reply kind set the two
// apart.
void Plugin::RankingTopRecord(const std::string& uid, std::int32_t limit, PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"uid", uid}, {"limit", Decimal(limit)}};
    Send(Endpoint::RankingTopRecord, std::move(form), ReplyKind::RankingTopRecord, std::move(callback),
         RoutedSlot::None);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the top-record request was not sent: ") + e.what());
  }
}

void Plugin::UserBlock(const std::string& blockUUID, const std::string& blockNickname,
                       const std::optional<std::string>& blockReason, PlayORVIKDelegate callback) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()}, {"nickname", RequireNickname()}, {"block_uuid", blockUUID},
                       {"block_nickname", blockNickname}};
    // Left out when absent, by the same rule as the postbox messages.
    if (blockReason) form.emplace_back("block_reason", *blockReason);
    Send(Endpoint::UserBlock, std::move(form), ReplyKind::Plain, std::move(callback), RoutedSlot::None);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the block request was not sent: ") + e.what());
  }
}

void Plugin::OnADIDReceive(const std::string& result) {
  try {
    AccessTokenValidation();
    NameValues form = {{"uuid", RequireUuid()},
                       {"nickname", RequireNickname()},
                       {"version", Decimal(versionCode)},
                       {"platform", platform},
                       {"adid", result}};
    // The lambda fills the callback, so no routed slot hears of this reply. It captures nothing
    // and does not depend on this object.
    Send(Endpoint::Adid, std::move(form), ReplyKind::Plain,
         [](const ResultDictionary& reply) {
           Log::Info("advertising id report answered with status " + std::to_string(static_cast<int>(StatusOf(reply))));
         },
         RoutedSlot::None);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the advertising id report was not sent: ") + e.what());
  }
}

// Nothing is opened by these three calls, and the address given to OpenForumView is ignored.
void Plugin::OpenForum() { AccessTokenValidation(); }
void Plugin::OpenForumView(const std::string&) { AccessTokenValidation(); }
void Plugin::OpenHelp() { AccessTokenValidation(); }

void Plugin::OpenScreenshot() {
  if (!playORVIKHandler) {
    Log::Warning("the screen capture has no reply handler");
    return;
  }
  // Set before Screenshot is called so that the capture finds its receiver. This replaces whatever
  // delegate was there and stays in place after the capture.
  playORVIKHandler->OnScreenshotDelegate = [this](const std::vector<std::uint8_t>& bytes) { OpenScreenshot(bytes); };
  playORVIKHandler->Screenshot();
}

// The captured bytes are not used; the capture ends here.
void Plugin::OpenScreenshot(const std::vector<std::uint8_t>&) { AccessTokenValidation(); }

}  // namespace anvil::PlayORVIK

// The backend in the driver: the `online` state, the finished requests in `log`, `net wait` and the
// `set identity` helper.
#include <chrono>
#include <regex>

#include "app/cli/CliParts.h"

#include "backend/BackendActivity.h"
#include "backend/Configure.h"
#include "backend/Plugin.h"
#include "online/Mail.h"
#include "online/ORVIKGames.h"
#include "online/OrvikManager.h"
#include "online/RankingManager.h"
#include "platform/UiImage.h"
#include "platform/UiInputField.h"
#include "platform/UiText.h"
#include "platform/GameObject.h"
#include "platform/HttpClient.h"
#include "platform/PreferenceStore.h"
#include "platform/SaveFileStore.h"
#include "platform/SocialLogin.h"

namespace anvil {
namespace {

using json = nlohmann::json;

// Posting routines of the backend client still running.
int RequestsUnderWay(CliContext& cli) {
  auto* plugin = cli.Find<PlayORVIK::Plugin>();
  auto* login = cli.GetEngine().Service<ISocialLogin>();
  return (plugin ? static_cast<int>(cli.GetEngine().Routines().RunningCount(plugin)) : 0) +
         (login && login->SignInUnderWay() ? 1 : 0);
}

// Only a missing value becomes null. An empty string stays "", so the two cases remain distinct in
// the output.
json Optional(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

// The `online` object of `state`: where the backend is, the social login, the backend identity and the
// requests under way. Never a token or a key: only whether a token is stored.
void OnlineState(CliContext& cli, json& out) {
  // The object is built locally and stored at the end. `online` is therefore always written, while
  // the keys from `gameUUID` onwards appear only when the scene has an OrvikManager.
  Engine& engine = cli.GetEngine();
  json online;
  auto* config = engine.Service<PlayORVIK::BackendConfig>();
  // The word "off" covers both a missing configuration and one that is not online; otherwise the
  // value is the base address in use.
  online["backend"] = config && config->Online() ? json(config->apiBase) : json("off");
  auto* login = engine.Service<ISocialLogin>();
  online["signedIn"] = login && login->IsSignedIn();
  // The profile is read only after the sign-in test has passed, so a signed-out session shows null
  // here and in `userName`.
  online["userId"] = login && login->IsSignedIn() ? json(login->Profile().userId) : json(nullptr);
  online["userName"] = login && login->IsSignedIn() ? json(login->Profile().userName) : json(nullptr);
  auto* prefs = engine.Service<PreferenceStore>();
  // Only the key's presence is asked for. The stored value must not be read into this object,
  // which is printed as it is.
  online["hasToken"] = prefs && prefs->HasKey(PlayORVIK::Configure::ACCESS_TOKEN);
  online["requests"] = RequestsUnderWay(cli);
  // Everything in this block hangs on the manager's interface objects. Their pointers may be null,
  // so each is tested before use, and a missing one gives an empty text, null or false.
  if (auto* orvik = cli.Find<OrvikManager>()) {
    online["gameUUID"] = Optional(orvik->gameUUID);
    online["nickname"] = Optional(orvik->gameNickname);
    online["cloudKey"] = orvik->userID;
    online["interstitialRate"] = orvik->_interstitialRate;
    json mails = json::array();
    if (orvik->_mailTr) {
      for (std::size_t i = 0; i < orvik->_mailTr->ChildCount(); ++i) {
        GameObject& entry = orvik->_mailTr->Child(i);
        auto* mail = entry.GetComponent<Mail>();
        // Children without a Mail component and switched-off entries are left out. ActiveSelf
        // looks at the entry's own flag, so the mails are still listed while the panel that holds
        // them is closed.
        if (!mail || !entry.ActiveSelf()) continue;
        // `line` and `time` become "" when their text is missing, but `message` is null when its
        // text is missing or hidden. A null message thus means the player is shown none.
        mails.push_back({{"name", entry.Name()},
                         {"line", mail->_countText ? mail->_countText->GetText() : ""},
                         {"message", mail->_msgText && mail->_msgText->gameObject().ActiveSelf() ? json(mail->_msgText->GetText()) : json(nullptr)},
                         {"time", mail->_limitTimeText ? mail->_limitTimeText->GetText() : ""},
                         {"button", mail->_btn && mail->_btn->ActiveSelf()}});
      }
    }
    online["postbox"] = mails;
    json news = json::array();
    // A null title is kept as "", so position i in `news` still matches entry i of _newsTitleText.
    for (Text* title : orvik->_newsTitleText) news.push_back(title ? title->GetText() : "");
    online["news"] = news;
    // The downloaded pictures by sprite name while shown, and whether their loading marks show.
    auto shown = [](Image* image) {
      // All three conditions are needed for a name: the image exists, is switched on and has a
      // sprite. An image that is on but has no sprite yet counts as not shown.
      return image && image->gameObject().ActiveSelf() && !image->Sprite().empty() ? json(image->Sprite()) : json(nullptr);
    };
    auto marked = [](GameObject* mark) { return mark && mark->ActiveSelf(); };
    // The loading marks are held in the opposite order to the keys here: entry 1 belongs to the
    // event picture and entry 0 to the cross promotion.
    online["pictures"] = {{"event", shown(orvik->_eventImg)}, {"eventLoading", marked(orvik->_imageLoading[1])},
                          {"crossPromotion", shown(orvik->_crossProImg)}, {"crossPromotionLoading", marked(orvik->_imageLoading[0])}};
    online["coupon"] = orvik->_couponInputField ? json(orvik->_couponInputField->GetText()) : json(nullptr);
    if (auto* info = orvik->_orvikGames) {
      // The presence of "package" is checked with count first, because at throws when the key is
      // missing.
      online["serviceInfo"] = {{"update", info->GetUpdate()}, {"block", info->GetBlock()}, {"banners", info->GetBanner().size()},
                               {"crossPromotion", info->crossPromotionItem.count("package") ? json(info->crossPromotionItem.at("package")) : json(nullptr)}};
    }
    if (auto* ranking = orvik->_rankingManager) {
      json rows = json::array();
      for (RankInfo* row : ranking->_rankInfo) {
        // Rows that are null or switched off are skipped, so `rows` can be shorter than _rankInfo
        // and its positions need not match.
        if (!row || !row->gameObject().ActiveSelf()) continue;
        rows.push_back({{"nickname", row->_nickNameText ? row->_nickNameText->GetText() : ""},
                        {"chapter", row->_chapText ? row->_chapText->GetText() : ""},
                        {"stage", row->_stageCountText ? row->_stageCountText->GetText() : ""}});
      }
      online["ranking"] = {{"rank", ranking->_curRanking}, {"newRank", ranking->_newRanking},
                           {"nickname", ranking->_nickNameText ? ranking->_nickNameText->GetText() : ""}, {"rows", rows}};
    }
  }
  out["online"] = online;
}

// `type NAME TEXT`: the text of an entry box, as a player types it (the rest of the line, spaces included).
json Type(CliContext& cli, const std::vector<std::string>& words, const std::string& line) {
  // A name alone is enough: `type NAME` without a text empties the box.
  if (words.size() < 2) return CliFail("type takes an entry box and a text");
  GameObject* object = cli.FindObject(words[1]);
  if (!object) return CliFail("no object \"" + words[1] + "\"");
  auto* field = object->GetComponent<InputField>();
  if (!field) return CliFail("object \"" + words[1] + "\" is not an entry box");
  // A box that is off, or sits under a hidden parent, is refused, since a player could not type
  // into it either.
  if (!object->ActiveInHierarchy()) return CliFail("object \"" + words[1] + "\" is not active");
  const std::size_t at = line.find(words[1]) + words[1].size();
  // The text is cut from the raw line so that its spaces survive. For `type Box hello world`,
  // "Box" starts at 5 and `at` is 8, the space, so the text starts at 9. For `type Box`, `at`
  // equals the line's length, and the test avoids a substr past the end, which would throw.
  field->SetText(at < line.size() ? line.substr(at + 1) : std::string());
  return CliOk();
}

// The backend requests finished since the last `log`: endpoint, status and frame.
void BackendLog(CliContext& cli, json& out) {
  // Starts as an empty array, so `backend` is written even when no BackendActivity service exists.
  json list = json::array();
  if (auto* activity = cli.GetEngine().Service<PlayORVIK::BackendActivity>()) {
    for (const auto& e : activity->TakeEntries()) {
      list.push_back({{"endpoint", e.endpoint}, {"status", e.status}, {"frame", e.frame}});
    }
  }
  out["backend"] = list;
}

// `net wait [S]`: runs frames until no backend request is under way, waiting in real time for replies
// between frames, for at most S real seconds (default 30).
json NetWait(CliContext& cli, const std::vector<std::string>& words, const std::string&) {
  if (words.size() < 2 || words[1] != "wait" || words.size() > 3) return CliFail("net takes: net wait [S]");
  double limit = 30.0;
  if (words.size() == 3) {
    // The one number parser of the driver: decimal only, so "0x10" is refused, not read as 16.
    const auto seconds = CliNumber(words[2]);
    if (!seconds || !(*seconds > 0) || *seconds > 600) {
      return CliFail("net wait takes a number of real seconds, above 0 and at most 600");
    }
    limit = *seconds;
  }
  GameSession& game = cli.Game();
  Engine& engine = game.GetEngine();
  auto* http = engine.Service<IHttpClient>();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  long long frames = 0;
  while (RequestsUnderWay(cli) > 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      json out = CliFail("backend requests still under way after " + words.back() + " s");
      out["frames"] = frames;
      return out;
    }
    if (http && http->InFlight() > 0) http->WaitIdle(std::chrono::milliseconds(50));
    game.Frames(1);
    ++frames;
  }
  json out = CliOk();
  out["frames"] = frames;
  out["time"] = engine.Time();
  return out;
}

// `set identity UUID NICKNAME`: a test helper writing the backend identity the intro would have written.
std::optional<json> SetIdentity(CliContext& cli, const std::vector<std::string>& words) {
  // Static, so the pattern is compiled once, at the first call. regex_match requires the whole
  // word to fit, and the classes hold only a-f, so upper-case digits are refused.
  static const std::regex kGuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  if (words.size() != 4) return std::nullopt;
  if (!std::regex_match(words[2], kGuid)) return CliFail("set identity takes a lower-case GUID as the game id");
  Engine& engine = cli.GetEngine();
  auto* orvik = cli.Find<OrvikManager>();
  if (!orvik) return CliFail("no service manager in this scene");
  // The fields of the running manager are set first, and they are what `state` shows. Without a
  // SaveFileStore the identity lives only there.
  orvik->gameUUID = words[2];
  orvik->gameNickname = words[3];
  if (auto* store = engine.Service<SaveFileStore>()) {
    (void)store->Write(orvik->_saveFileName + "UUID", words[2]);
    (void)store->Write(orvik->_saveFileName + "NickName", words[3]);
  }
  return CliOk();
}

}  // namespace

// NetWait and Type are commands and also receive the raw line, which Type needs for its text.
// SetIdentity is a setter: it gets only the words and may return nullopt.
void AddOnlineCliPart(CliCommands& commands) {
  commands.AddState(OnlineState);
  commands.AddLog(BackendLog);
  commands.AddCommand("net", "net wait [S]", NetWait);
  commands.AddCommand("type", "type NAME TEXT", Type);
  commands.AddSetter("identity", "set identity UUID NICKNAME", SetIdentity);
}

}  // namespace anvil

// The intro, the first-run scenes and the device services in the driver: the language, the intro's steps,
// the loading screen, and in `log` the notifications, the addresses opened and the sounds played.
#include "app/cli/CliParts.h"
#include "platform/AddressOpener.h"
#include "platform/Audio.h"
#include "platform/DateTimeText.h"
#include "platform/LocalNotifier.h"
#include "platform/Localization.h"
#include "ui/IntroManager.h"
#include "ui/Load.h"

namespace anvil {
namespace {

using nlohmann::json;

// Writes three independent groups, each skipped when its service or component is missing:
// `language`, `intro` and `loading`.
void IntroState(CliContext& cli, json& out) {
  Engine& engine = cli.GetEngine();
  if (auto* texts = engine.Service<Localization>()) out["language"] = texts->CurrentLanguage();
  if (auto* intro = cli.Find<IntroManager>()) {
    // Accepts a null object and reports it as not shown. ActiveInHierarchy also takes the parents
    // into account, so a popup that is switched on under a hidden parent still counts as not
    // shown.
    auto shown = [](GameObject* o) { return o && o->ActiveInHierarchy(); };
    out["intro"] = {{"ready", intro->Ready()},
                    {"firstVisit", intro->_firstVisit},
                    {"sceneProccess", intro->_sceneProccess},
                    {"nextScene", intro->NextScene()},
                    {"nickName", intro->_nickName},
                    {"langNum", intro->_langNum},
                    {"consentPopup", shown(intro->_gDRPPopUp)},
                    {"consentOk", intro->_gDRPOk},
                    {"permissionPopup", shown(intro->_permissionPopUp)},
                    {"caution", shown(intro->_caution)}};
  }
  // `loading` has three forms: absent without a Load component, null when there is one that has
  // not started, and an object with its time once it has.
  if (auto* load = cli.Find<Load>()) {
    out["loading"] = load->Started() ? json{{"time", load->_fTime}} : json(nullptr);
  }
}

// The three lists start as empty arrays and are written out at the end whatever was found, so a
// missing service gives [] and a reader can loop over each key without testing for it.
void DeviceLog(CliContext& cli, json& out) {
  Engine& engine = cli.GetEngine();
  json notifications = json::array(), addresses = json::array(), sounds = json::array();
  // The due time goes out as ISO 8601 text, so an entry can be read without knowing how the
  // notifier holds its times.
  if (auto* notifier = engine.Service<LocalNotifier>()) {
    for (const auto& e : notifier->TakeLog()) {
      notifications.push_back({{"kind", e.kind},
                               {"title", e.notification.title},
                               {"message", e.notification.message},
                               {"due", FormatIso8601(e.notification.due)}});
    }
  }
  if (auto* opener = engine.Service<IAddressOpener>()) addresses = opener->TakeOpened();
  if (auto* played = engine.Service<PlayedSounds>()) sounds = played->Take();
  out["notifications"] = notifications;
  out["addresses"] = addresses;
  out["sounds"] = sounds;
}

}  // namespace

// The two functions are registered separately because they answer different commands: IntroState
// describes how things stand now for `state`, DeviceLog hands over collected events for `log`.
void AddIntroCliPart(CliCommands& commands) {
  commands.AddState(IntroState);
  commands.AddLog(DeviceLog);
}

}  // namespace anvil

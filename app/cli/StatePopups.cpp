// Popups and the channel in the driver: the popups open now, and in `log` the popups asked for and the
// channel's calls and results since the last `log`.
#include "app/cli/CliParts.h"
#include "platform/ChannelSdk.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {

using nlohmann::json;

void PopupState(CliContext& cli, json& out) {
  out["popups"] = json::array();
  if (auto* popups = cli.Find<PopUpManager>()) out["popups"] = popups->OpenPopups();
}

void ChannelCalls(CliContext& cli, json& out) {
  json channel = json::array();
  if (auto* sdk = cli.GetEngine().Service<IChannelSdk>()) {
    for (const auto& e : sdk->KeptLog().TakeEntries()) {
      channel.push_back({{"kind", ChannelLogKindName(e.kind)}, {"name", e.name}, {"value", e.value}, {"frame", e.frame}});
    }
  }
  out["channel"] = channel;
}

void PopupLog(CliContext& cli, json& out) {
  json popups = json::array(), cautions = json::array(), failures = json::array();
  if (auto* manager = cli.Find<PopUpManager>()) {
    for (const auto& r : manager->TakeRequests()) {
      popups.push_back({{"name", r.name}, {"number", r.number}});
      if (r.name == "CautionPopUp") cautions.push_back(r.number);
      if (r.name == "FailPopUp") failures.push_back(r.number);
    }
  }
  out["popups"] = popups;
  out["cautions"] = cautions;
  out["failures"] = failures;
}

}  // namespace

void AddPopupCliPart(CliCommands& commands) {
  commands.AddState(PopupState);
  commands.AddLog(ChannelCalls);
  commands.AddLog(PopupLog);
}

}  // namespace anvil

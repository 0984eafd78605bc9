// The options and the button dispatcher in the driver: the option switches and language in `state`, and
// `press N`, which runs dispatcher event N as a button carrying it would.
#include "app/cli/CliParts.h"
#include "app/session/GameSession.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "ui/BtnAni.h"
#include "ui/OptionManager.h"

namespace anvil {
namespace {

using nlohmann::json;

void OptionState(CliContext& cli, json& out) {
  // Written before the check for the OptionManager, so `music` is there in scenes that have no
  // options.
  if (auto* played = cli.GetEngine().Service<PlayedSounds>()) out["music"] = played->Music();
  auto* options = cli.Find<OptionManager>();
  if (!options) return;
  // -1 means that no panel is shown. The loop does not stop at a hit, so if several panels are
  // active the highest index wins.
  int shown = -1;
  for (size_t i = 0; i < options->_optionPanel.size(); ++i) {
    if (options->_optionPanel[i] && options->_optionPanel[i]->ActiveInHierarchy()) shown = static_cast<int>(i);
  }
  // The switches are reported in the negative: true in _xBtnOn means off. Entries 0, 1 and 2 are
  // music, sound and notifications.
  out["options"] = {{"musicOff", options->_xBtnOn[0]},
                    {"soundOff", options->_xBtnOn[1]},
                    {"notificationsOff", options->_xBtnOn[2]},
                    {"langNum", options->_langNum},
                    {"firstVisit", options->_firstVisit},
                    {"panel", shown}};
}

json Press(CliContext& cli, const std::vector<std::string>& words, const std::string&) {
  if (words.size() != 2) return CliFail("press takes one event number");
  const auto event = CliCount(words[1]);
  // The empty result is tested before it is dereferenced, and the bounds keep the later cast to
  // int exact.
  if (!event || *event < 0 || *event > 1000) return CliFail("press takes an event number 0..1000");
  GameObject* object = cli.FindObject("Main/BtnAni");
  auto* dispatcher = object ? object->GetComponent<BtnAni>() : nullptr;
  // One refusal covers both a missing object and an object without the BtnAni component.
  if (!dispatcher) return CliFail("no button dispatcher in this scene");
  // Calls the dispatcher directly, so no button needs to be visible. The frame after it lets the
  // event take effect before the reply.
  dispatcher->Dispatch(static_cast<int>(*event));
  cli.Game().Frames(1);
  return CliOk();
}

}  // namespace

void AddUiCliPart(CliCommands& commands) {
  commands.AddState(OptionState);
  commands.AddCommand("press", "press N", Press);
}

}  // namespace anvil

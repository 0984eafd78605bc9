#pragma once
#include <string>
#include <vector>

namespace anvil {

class Engine;

// Opens a popup of the main scene's catalogue for a script, with the figures a game would give it:
// "caution 3", "fail 5", "stage 2" (chapter 2's popup, as its map button opens it), "special 1", ...; "close"
// puts every open popup away at once. False, with the reason in `error`, when the scene has no popup manager,
// the name is unknown or the number is out of range.
bool OpenScriptPopup(Engine& engine, const std::string& name, int number, std::string& error);
// The popup names OpenScriptPopup knows, in the catalogue's order.
std::vector<std::string> ScriptPopupNames();

}  // namespace anvil

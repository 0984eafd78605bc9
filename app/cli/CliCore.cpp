// The driver's own commands: the state and log answers, time, touches, the app's lifecycle, the scene's
// objects and the number texts.
#include <cmath>
#include <functional>

#include "app/cli/CliParts.h"
#include "app/session/Finger.h"
#include "board/BigNumberText.h"
#include "platform/CircleCollider.h"
#include "platform/Clock.h"
#include "platform/DateTimeText.h"
#include "platform/UiButton.h"

namespace anvil {
namespace {

using nlohmann::json;
using Words = std::vector<std::string>;

// The largest span `advance` and `frames` run in one command: a week of game time.
constexpr long long kMaxFrames = 7LL * 24 * 3600 * GameSession::FRAME_RATE;
// The longest jump of the clock `away` makes in one command: a hundred years of 365 days.
constexpr double kMaxAwaySeconds = 100.0 * 365 * 24 * 3600;

// Splits at the first comma, and each half must be one whole number by itself: "3,-1.5" gives (3,
// -1.5), while "1,2,3" gives nullopt because "2,3" is not a number.
std::optional<Vec2> ParsePoint(const std::string& text) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  auto x = CliNumber(text.substr(0, comma));
  auto y = CliNumber(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return Vec2{static_cast<float>(*x), static_cast<float>(*y)};
}

json State(CliContext& cli, const Words&, const std::string&) {
  Engine& engine = cli.GetEngine();
  json out = CliOk();
  out["scene"] = engine.ActiveScene() ? engine.ActiveScene()->Name() : "";
  out["time"] = engine.Time();
  out["frame"] = engine.FrameCount();
  const auto trouble = cli.Game().SaveTrouble();
  out["saveTrouble"] = trouble ? json(*trouble) : json(nullptr);
  cli.Commands().FillState(cli, out);
  return out;
}

// Serves both `advance` and `frames`, told apart by words[0]. Seconds are turned into a frame
// count first, so the limit and the run below are shared.
json Advance(CliContext& cli, const Words& words, const std::string&) {
  const std::string& command = words[0];
  if (words.size() != 2) return CliFail(command + " takes one number");
  long long frames = 0;
  if (command == "advance") {
    auto seconds = CliNumber(words[1]);
    if (!seconds || *seconds < 0) return CliFail("advance takes a number of seconds, 0 or more");
    // Checked before rounding: a huge number of seconds does not fit in a frame count.
    if (*seconds > static_cast<double>(kMaxFrames + 1) / GameSession::FRAME_RATE) {
      return CliFail("at most a week of game time per command");
    }
    frames = GameSession::FramesIn(*seconds);
  } else {
    auto count = CliCount(words[1]);
    if (!count || *count < 0) return CliFail("frames takes a whole number of frames, 0 or more");
    frames = *count;
  }
  // The exact limit for both commands. The check in seconds above is one frame wider than a week,
  // so `advance 604800`, a week to the second, gets past it and is judged here by its frame count.
  if (frames > kMaxFrames) return CliFail("at most a week of game time per command");
  cli.Game().Frames(frames);
  json out = CliOk();
  out["frames"] = frames;
  out["time"] = cli.GetEngine().Time();
  return out;
}

// A button is clicked directly, without a touch, and wins over a collider on the same object. An
// object that has only a CircleCollider gets a finger tap at the collider's centre. A refused
// click returns before the frame is run.
json Tap(CliContext& cli, const Words& words, const std::string&) {
  if (words.size() != 2) return CliFail("tap takes one object name or path");
  const std::string& name = words[1];
  GameObject* object = cli.FindObject(name);
  if (!object) return CliFail("no object \"" + name + "\"");
  if (!object->ActiveInHierarchy()) return CliFail("object \"" + name + "\" is not active");
  if (auto* button = object->GetComponent<Button>()) {
    if (!button->Click()) return CliFail("button \"" + name + "\" is not interactable");
    cli.Game().Frames(1);
    return CliOk();
  }
  if (auto* collider = object->GetComponent<CircleCollider>()) {
    FingerTap(cli.Game(), collider->WorldCenter());
    return CliOk();
  }
  return CliFail("object \"" + name + "\" is neither a button nor touchable");
}

// Only the source has to be active; the target just lends its position, which is read once, before
// the finger starts.
json Drag(CliContext& cli, const Words& words, const std::string&) {
  if (words.size() != 3) return CliFail("drag takes FROM and TO");
  const std::string& from = words[1];
  const std::string& to = words[2];
  GameObject* source = cli.FindObject(from);
  if (!source) return CliFail("no object \"" + from + "\"");
  if (!source->ActiveInHierarchy()) return CliFail("object \"" + from + "\" is not active");
  Vec2 target;
  // A point is tried before an object: in `drag 3 5,2` the target is the point (5, 2), while in
  // `drag 3 5` the "5" has no comma and is looked up as a piece id.
  if (auto point = ParsePoint(to)) {
    target = *point;
  } else if (GameObject* dest = cli.FindObject(to)) {
    target = dest->Position();
  } else {
    return CliFail("drag target \"" + to + "\" is neither an object nor a point x,y");
  }
  FingerDrag(cli.Game(), source->Position(), target);
  return CliOk();
}

// One phase of a gesture per command, with a point needed for `up` too. A whole gesture takes
// several lines, such as `touch down 0,0`, `touch move 1,0` and `touch up 1,0`, and one frame runs
// after each.
json Touch(CliContext& cli, const Words& words, const std::string&) {
  if (words.size() != 3) return CliFail("touch takes down|move|up and x,y");
  auto point = ParsePoint(words[2]);
  if (!point) return CliFail("touch needs a point x,y in world units");
  TouchInput& touch = cli.GetEngine().Touch();
  if (words[1] == "down") {
    touch.Down(*point);
  } else if (words[1] == "move") {
    touch.Move(*point);
  } else if (words[1] == "up") {
    touch.Up(*point);
  } else {
    return CliFail("touch takes down, move or up");
  }
  cli.Game().Frames(1);
  json out = CliOk();
  GameObject* target = touch.Target();
  out["target"] = target ? json(CliPathOf(*target)) : json(nullptr);
  return out;
}

json Key(CliContext& cli, const Words& words, const std::string&) {
  if (words.size() != 2 || words[1] != "back") return CliFail("the only key is: key back");
  // The frame belongs to the same command, so an exit the game requests during it is noticed by
  // CliSession::Execute and reported in this very answer.
  cli.GetEngine().Touch().Back();
  cli.Game().Frames(1);
  return CliOk();
}

// Without a path the list holds what ForEachObject visits; with one, the named object and its
// whole subtree, parents before their children, inactive ones included.
json Objects(CliContext& cli, const Words& words, const std::string&) {
  if (words.size() > 2) return CliFail("objects takes at most one path");
  const std::string path = words.size() == 2 ? words[1] : std::string();
  json list = json::array();
  auto describe = [&](GameObject& o) {
    json components = json::array();
    for (const auto& c : o.Components()) components.push_back(c->TypeName());
    const Vec2 p = o.Position();
    list.push_back({{"path", CliPathOf(o)},
                    {"name", o.Name()},
                    {"tag", o.Tag()},
                    {"active", o.ActiveSelf()},
                    {"activeInHierarchy", o.ActiveInHierarchy()},
                    {"position", {p.x, p.y}},
                    {"components", components}});
  };
  if (path.empty()) {
    cli.GetEngine().ForEachObject(describe);
  } else {
    GameObject* root = cli.FindObject(path);
    if (!root) return CliFail("no object \"" + path + "\"");
    // A std::function, because the lambda calls itself for the children.
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
      describe(o);
      for (size_t i = 0; i < o.ChildCount(); ++i) visit(o.Child(i));
    };
    visit(*root);
  }
  json out = CliOk();
  out["objects"] = list;
  return out;
}

json Format(CliContext&, const Words& words, const std::string&) {
  if (words.size() != 2) return CliFail("format takes one number");
  auto value = CliNumber(words[1]);
  if (!value) return CliFail("format takes a finite number");
  json out = CliOk();
  out["text"] = FormatBigNumber(*value);
  return out;
}

// The text is cut out of the line instead of joined from the words. In `parse new 1.5 A` the word
// "new" starts at 6, so the text starts at 6 + 3 + 1 = 10 and is "1.5 A". One separator is
// skipped; a second space would belong to the text.
json Parse(CliContext&, const Words& words, const std::string& line) {
  if (words.size() < 3 || (words[1] != "new" && words[1] != "old")) return CliFail("parse takes new|old and a text");
  // The text is the rest of the line, spaces included.
  const size_t at = line.find(words[1], line.find("parse") + 5) + words[1].size() + 1;
  json out = CliOk();
  out["value"] = ParseCloudAmount(line.substr(std::min(at, line.size())), words[1] == "new");
  return out;
}

json Log(CliContext& cli, const Words&, const std::string&) {
  json out = CliOk();
  cli.Commands().FillLog(cli, out);
  return out;
}

json Set(CliContext& cli, const Words& words, const std::string&) { return cli.Commands().RunSet(cli, words); }

// Asking for the state the engine is already in is an error: while it runs, `resume` makes pausing
// false, which equals Paused(), and the answer is "not paused".
json PauseOrResume(CliContext& cli, const Words& words, const std::string&) {
  const std::string& command = words[0];
  if (words.size() != 1) return CliFail(command + " takes no argument");
  Engine& engine = cli.GetEngine();
  const bool pausing = command == "pause";
  if (engine.Paused() == pausing) return CliFail(pausing ? "already paused" : "not paused");
  engine.SetPaused(pausing);
  return CliOk();
}

json Away(CliContext& cli, const Words& words, const std::string&) {
  if (words.size() != 2) return CliFail("away takes a number of seconds");
  auto seconds = CliNumber(words[1]);
  // The message spells out kMaxAwaySeconds, 100 * 365 * 86400 = 3153600000, so the two must change
  // together.
  if (!seconds || *seconds < 0 || *seconds > kMaxAwaySeconds) {
    return CliFail("away takes a number of seconds, 0 to 3153600000 (a hundred years)");
  }
  FakeClock* clock = cli.Game().Clock();
  if (!clock) return CliFail("this session runs on the system clock");
  // Away from the game means in the background: pause first unless the script already did.
  Engine& engine = cli.GetEngine();
  // Remembered so that a game the script had paused stays paused afterwards; only a pause made
  // here is undone.
  const bool wasPaused = engine.Paused();
  if (!wasPaused) engine.SetPaused(true);
  clock->Advance(*seconds);
  // The clock has to move before this, so that whatever the game does on resuming reads the later
  // time.
  if (!wasPaused) engine.SetPaused(false);
  json out = CliOk();
  out["now"] = FormatIso8601(clock->Now());
  return out;
}

}  // namespace

// Two pairs of commands share a handler that compares words[0] with a literal, so those names must
// stay the same in both places. If "advance" were renamed only here, Advance would read its number
// as a count of frames, and a renamed "pause" would act as `resume`.
void AddCoreCliPart(CliCommands& commands) {
  commands.AddCommand("state", "state", State);
  commands.AddCommand("advance", "advance S", Advance);
  commands.AddCommand("frames", "frames N", Advance);
  commands.AddCommand("tap", "tap NAME", Tap);
  commands.AddCommand("drag", "drag FROM TO", Drag);
  commands.AddCommand("touch", "touch down|move|up x,y", Touch);
  commands.AddCommand("key", "key back", Key);
  commands.AddCommand("objects", "objects [PATH]", Objects);
  commands.AddCommand("format", "format X", Format);
  commands.AddCommand("parse", "parse new|old TEXT", Parse);
  commands.AddCommand("log", "log", Log);
  commands.AddCommand("set", "", Set);
  commands.AddCommand("pause", "pause", PauseOrResume);
  commands.AddCommand("resume", "resume", PauseOrResume);
  commands.AddCommand("away", "away S", Away);
}

}  // namespace anvil

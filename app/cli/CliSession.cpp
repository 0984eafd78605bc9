#include "app/cli/CliSession.h"

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <sstream>

#include "board/BigNumberText.h"
#include "platform/DateTimeText.h"
#include "board/EquipStar.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "combat/Generator.h"
#include "combat/MonsterDamage.h"
#include "combat/PlayerState.h"
#include "combat/StageManager.h"
#include "platform/ChannelSdk.h"
#include "platform/CircleCollider.h"
#include "platform/UiButton.h"
#include "platform/AddressOpener.h"
#include "platform/Audio.h"
#include "platform/LocalNotifier.h"
#include "platform/Localization.h"
#include "ui/IntroManager.h"
#include "ui/Load.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {

using nlohmann::json;

json Fail(const std::string& error) { return json{{"ok", false}, {"error", error}}; }
json Ok() { return json{{"ok", true}}; }

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::optional<double> ParseNumber(const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long long> ParseCount(const std::string& text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<Vec2> ParsePoint(const std::string& text) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  auto x = ParseNumber(text.substr(0, comma));
  auto y = ParseNumber(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return Vec2{static_cast<float>(*x), static_cast<float>(*y)};
}

template <typename T>
T* FindComponent(Engine& engine) {
  T* found = nullptr;
  engine.ForEachObject([&](GameObject& o) {
    if (!found) found = o.GetComponent<T>();
  });
  return found;
}

std::string PathOf(const GameObject& o) {
  std::string path = o.Name();
  for (const GameObject* p = o.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
  return path;
}

// The largest span `advance` and `frames` run in one command: a week of game time.
constexpr long long kMaxFrames = 7LL * 24 * 3600 * 60;

}  // namespace

CliSession::CliSession(SessionOptions options) : options_(std::move(options)) { StartSession(); }

void CliSession::StartSession() {
  pieceIds_.clear();
  piecesById_.clear();
  owned_.reset();
  owned_ = std::make_unique<GameSession>(options_);
  owned_->Start();
  // The first frame runs the save hub's load, so the first command already sees the saved game.
  owned_->Frames(1);
}

json CliSession::Lifecycle(const std::vector<std::string>& words) {
  Engine& engine = Game().GetEngine();
  const std::string& command = words[0];
  if (command == "pause" || command == "resume") {
    if (words.size() != 1) return Fail(command + " takes no argument");
    const bool pausing = command == "pause";
    if (engine.Paused() == pausing) return Fail(pausing ? "already paused" : "not paused");
    engine.SetPaused(pausing);
    return Ok();
  }
  if (command == "away") {
    if (words.size() != 2) return Fail("away takes a number of seconds");
    auto seconds = ParseNumber(words[1]);
    if (!seconds || *seconds < 0) return Fail("away takes a number of seconds, 0 or more");
    FakeClock* clock = Game().Clock();
    if (!clock) return Fail("this session runs on the system clock");
    // Away from the game means in the background: pause first unless the script already did.
    const bool wasPaused = engine.Paused();
    if (!wasPaused) engine.SetPaused(true);
    clock->Advance(*seconds);
    if (!wasPaused) engine.SetPaused(false);
    json out = Ok();
    out["now"] = FormatIso8601(clock->Now());
    return out;
  }
  // restart: the game quits as a player closing it would, then starts again on the same folder, with the
  // clock going on from where it was.
  if (words.size() != 1) return Fail("restart takes no argument");
  if (FakeClock* clock = Game().Clock()) options_.now = clock->Now();
  engine.Quit();
  StartSession();
  return Ok();
}

int CliSession::PieceId(GameObject& object) {
  auto it = pieceIds_.find(&object);
  if (it != pieceIds_.end()) return it->second;
  const int id = nextPieceId_++;
  pieceIds_[&object] = id;
  piecesById_[id] = Handle<GameObject>(&object);
  return id;
}

GameObject* CliSession::FindObject(const std::string& nameOrPath) {
  Engine& engine = Game().GetEngine();
  if (!nameOrPath.empty() && nameOrPath.find_first_not_of("0123456789") == std::string::npos) {
    // A piece id from `state`.
    auto it = piecesById_.find(std::atoi(nameOrPath.c_str()));
    return it == piecesById_.end() ? nullptr : it->second.Get();
  }
  Scene* scene = engine.ActiveScene();
  if (!scene) return nullptr;
  if (nameOrPath.find('/') != std::string::npos) {
    if (GameObject* o = scene->Find(nameOrPath)) return o;
    return engine.PersistentScene().Find(nameOrPath);
  }
  if (GameObject* o = scene->FindAnywhere(nameOrPath)) return o;
  return engine.PersistentScene().FindAnywhere(nameOrPath);
}

json CliSession::Execute(const std::string& rawLine) {
  json answer = Run(rawLine);
  // The player confirmed leaving the game: the session quits as after `quit`.
  if (!finished_ && Game().GetEngine().ExitRequested()) {
    Game().GetEngine().Quit();
    if (auto* store = Game().GetEngine().Service<SaveFileStore>()) (void)store->Flush();
    finished_ = true;
    answer["exited"] = true;
  }
  return answer;
}

json CliSession::Run(const std::string& rawLine) {
  if (rawLine.size() > MAX_LINE) {
    return Fail("line too long (" + std::to_string(rawLine.size()) + " characters, at most " +
                std::to_string(MAX_LINE) + ")");
  }
  std::string line = rawLine;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  const auto words = Words(line);
  if (words.empty()) return Fail("empty command");
  const std::string& command = words[0];
  Engine& engine = Game().GetEngine();

  try {
    if (command == "state") return State();
    if (command == "advance" || command == "frames") {
      if (words.size() != 2) return Fail(command + " takes one number");
      long long frames = 0;
      if (command == "advance") {
        auto seconds = ParseNumber(words[1]);
        if (!seconds || *seconds < 0) return Fail("advance takes a number of seconds, 0 or more");
        // Checked before rounding: a huge number of seconds does not fit in a frame count.
        if (*seconds > static_cast<double>(kMaxFrames + 1) * GameSession::STEP) {
          return Fail("at most a week of game time per command");
        }
        frames = std::llround(*seconds / GameSession::STEP);
      } else {
        auto count = ParseCount(words[1]);
        if (!count || *count < 0) return Fail("frames takes a whole number of frames, 0 or more");
        frames = *count;
      }
      if (frames > kMaxFrames) return Fail("at most a week of game time per command");
      Game().Frames(frames);
      json out = Ok();
      out["frames"] = frames;
      out["time"] = engine.Time();
      return out;
    }
    if (command == "tap") {
      if (words.size() != 2) return Fail("tap takes one object name or path");
      return Tap(words[1]);
    }
    if (command == "drag") {
      if (words.size() != 3) return Fail("drag takes FROM and TO");
      return Drag(words[1], words[2]);
    }
    if (command == "touch") {
      if (words.size() != 3) return Fail("touch takes down|move|up and x,y");
      auto point = ParsePoint(words[2]);
      if (!point) return Fail("touch needs a point x,y in world units");
      if (words[1] == "down") {
        engine.Touch().Down(*point);
      } else if (words[1] == "move") {
        engine.Touch().Move(*point);
      } else if (words[1] == "up") {
        engine.Touch().Up(*point);
      } else {
        return Fail("touch takes down, move or up");
      }
      Game().Frames(1);
      json out = Ok();
      GameObject* target = engine.Touch().Target();
      out["target"] = target ? json(PathOf(*target)) : json(nullptr);
      return out;
    }
    if (command == "key") {
      if (words.size() != 2 || words[1] != "back") return Fail("the only key is: key back");
      engine.Touch().Back();
      Game().Frames(1);
      return Ok();
    }
    if (command == "objects") {
      if (words.size() > 2) return Fail("objects takes at most one path");
      return Objects(words.size() == 2 ? words[1] : std::string());
    }
    if (command == "format") {
      if (words.size() != 2) return Fail("format takes one number");
      auto value = ParseNumber(words[1]);
      if (!value) return Fail("format takes a finite number");
      json out = Ok();
      out["text"] = FormatBigNumber(*value);
      return out;
    }
    if (command == "parse") {
      if (words.size() < 3 || (words[1] != "new" && words[1] != "old")) return Fail("parse takes new|old and a text");
      // The text is the rest of the line, spaces included.
      const size_t at = line.find(words[1], line.find("parse") + 5) + words[1].size() + 1;
      json out = Ok();
      out["value"] = ParseCloudAmount(line.substr(std::min(at, line.size())), words[1] == "new");
      return out;
    }
    if (command == "log") return TakeLog();
    if (command == "pause" || command == "resume" || command == "away" || command == "restart") {
      return Lifecycle(words);
    }
    if (command == "set") return Set(words);
    if (command == "quit") {
      engine.Quit();
      if (auto* store = engine.Service<SaveFileStore>()) (void)store->Flush();
      finished_ = true;
      return Ok();
    }
    if (command == "help") {
      json out = Ok();
      out["commands"] = {"state",      "advance S", "frames N",      "tap NAME", "drag FROM TO", "touch down|move|up x,y",
                         "key back",   "objects [PATH]", "format X", "parse new|old TEXT", "log",
                         "set coin|diamond|makes V", "set stage C S", "pause", "resume", "away S", "restart", "quit"};
      return out;
    }
  } catch (const std::exception& e) {
    return Fail(std::string("command failed: ") + e.what());
  }
  return Fail("unknown command \"" + command + "\" (try help)");
}

json CliSession::State() {
  Engine& engine = Game().GetEngine();
  json out = Ok();
  out["scene"] = engine.ActiveScene() ? engine.ActiveScene()->Name() : "";
  out["time"] = engine.Time();
  out["frame"] = engine.FrameCount();
  auto* gm = FindComponent<GameManager>(engine);
  if (gm) {
    out["coin"] = gm->_coin;
    out["diamond"] = gm->_diamond;
    out["makeNum"] = gm->_makeNum;
    out["curMakeNum"] = gm->_curMakeNum;
    out["maxPutNum"] = gm->_maxPutNum;
    out["curPutNum"] = gm->_curPutNum;
    out["curTap"] = gm->_curTap;
    out["curPocket"] = gm->_curPocket;
    out["firstBossKill"] = gm->_firstBossKill;
    json pieces = json::array();
    for (int kind = 0; kind < 4; ++kind) {
      GameObject* folder = gm->_tapForder[static_cast<size_t>(kind)];
      for (size_t i = 0; folder && i < folder->ChildCount(); ++i) {
        GameObject& child = folder->Child(i);
        if (!child.ActiveSelf()) continue;
        const Vec2 p = child.Position();
        if (auto* bag = child.GetComponent<MouseEventGobline>()) {
          pieces.push_back({{"id", PieceId(child)}, {"kind", kind}, {"tier", bag->tearLevel}, {"pocket", nullptr},
                            {"x", p.x}, {"y", p.y}, {"star", false}, {"bag", true}});
          continue;
        }
        if (child.CompareTag("ObjPool")) continue;
        if (auto* piece = child.GetComponent<MouseEventEquip>()) {
          pieces.push_back({{"id", PieceId(child)}, {"kind", kind}, {"tier", piece->tearLevel},
                            {"pocket", piece->pocketNum}, {"x", p.x}, {"y", p.y}, {"star", piece->tearLevel == 0},
                            {"bag", false}});
        }
      }
    }
    out["pieces"] = pieces;
    json equip = json::array();
    for (EquipWeapon* e : gm->_equipStar ? gm->_equipStar->_equipWeapon : std::array<EquipWeapon*, 4>{}) {
      if (!e) continue;
      equip.push_back({{"maxMakeTearLevel", e->_maxMakeTearLevel},
                       {"defaultTearLevel", e->_defaultTearLevel},
                       {"maxTearLevel", e->_maxTearLevel}});
    }
    out["equip"] = equip;
    out["makeTime"] = gm->_makeTime;
    out["anvilSkill"] = gm->_anvilSkill;
  }
  if (auto* player = FindComponent<PlayerState>(engine)) {
    out["warrior"] = {{"id", player->_warriorId},
                      {"oriId", player->_oriId},
                      {"warriorBuy", player->_warriorBuy},
                      {"warriorBuyCount", player->_warriorBuyCount},
                      {"totalDamage", player->_totalDamage},
                      {"criTotalDamage", player->_criTotalDamage},
                      {"hp", player->_hp},
                      {"lightningDmg", player->_lightningDmg},
                      {"criLightningDmg", player->_criLightningDmg},
                      {"attackSpeedTotal", player->_attackSpeedTotal},
                      {"moveSpeedTotal", player->_moveSpeedTotal},
                      {"crazyMode", player->_crazyMode},
                      {"attacking", player->_attacking}};
  }
  if (auto* generator = FindComponent<Generator>(engine)) {
    auto* stages = FindComponent<StageManager>(engine);
    out["stage"] = {{"chapter", generator->_curChapter},
                    {"stage", generator->_curStage},
                    {"kills", generator->_curMonKillCount},
                    {"chapNum", stages ? stages->_chapNum : 0},
                    {"chapterMaxStage", generator->_chapterMaxStage},
                    {"stageLevel", generator->_stageLevel},
                    {"monsterHp", generator->_monsterHp},
                    {"totalCoin", gm ? gm->_totalCoin : 0.0},
                    {"stageBonus", generator->_stageBonus},
                    {"special", generator->_special},
                    {"specialRemainTime", stages ? stages->_specialRemainTime : 0.0f},
                    {"todaySpecial", stages ? stages->_todaySpecial : false}};
    out["monster"] = nullptr;
    if (GameObject* monster = generator->CurrentMonster()) {
      if (auto* damage = monster->GetComponent<MonsterDamage>()) {
        out["monster"] = {{"hp", damage->_curHp}, {"maxHp", damage->_maxHp}, {"boss", damage->IsBoss()},
                          {"name", monster->Name()}, {"x", monster->Position().x}};
      }
    }
  }
  out["popups"] = json::array();
  if (auto* popups = FindComponent<PopUpManager>(engine)) out["popups"] = popups->OpenPopups();
  if (auto* texts = engine.Service<Localization>()) out["language"] = texts->CurrentLanguage();
  if (auto* intro = FindComponent<IntroManager>(engine)) {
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
  if (auto* load = FindComponent<Load>(engine)) {
    out["loading"] = load->Started() ? json{{"time", load->_fTime}} : json(nullptr);
  }
  return out;
}

json CliSession::Objects(const std::string& path) {
  Engine& engine = Game().GetEngine();
  json list = json::array();
  auto describe = [&](GameObject& o) {
    json components = json::array();
    for (const auto& c : o.Components()) components.push_back(c->TypeName());
    const Vec2 p = o.Position();
    list.push_back({{"path", PathOf(o)},
                    {"name", o.Name()},
                    {"tag", o.Tag()},
                    {"active", o.ActiveSelf()},
                    {"activeInHierarchy", o.ActiveInHierarchy()},
                    {"position", {p.x, p.y}},
                    {"components", components}});
  };
  if (path.empty()) {
    engine.ForEachObject(describe);
  } else {
    GameObject* root = FindObject(path);
    if (!root) return Fail("no object \"" + path + "\"");
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
      describe(o);
      for (size_t i = 0; i < o.ChildCount(); ++i) visit(o.Child(i));
    };
    visit(*root);
  }
  json out = Ok();
  out["objects"] = list;
  return out;
}

json CliSession::TakeLog() {
  Engine& engine = Game().GetEngine();
  json out = Ok();
  json channel = json::array();
  if (auto* sdk = engine.Service<IChannelSdk>()) {
    for (const auto& e : sdk->KeptLog().TakeEntries()) {
      channel.push_back({{"kind", ChannelLogKindName(e.kind)}, {"name", e.name}, {"value", e.value}, {"frame", e.frame}});
    }
  }
  json popups = json::array(), cautions = json::array(), failures = json::array();
  if (auto* manager = FindComponent<PopUpManager>(engine)) {
    for (const auto& r : manager->TakeRequests()) {
      popups.push_back({{"name", r.name}, {"number", r.number}});
      if (r.name == "CautionPopUp") cautions.push_back(r.number);
      if (r.name == "FailPopUp") failures.push_back(r.number);
    }
  }
  json notifications = json::array(), addresses = json::array(), sounds = json::array();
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
  out["channel"] = channel;
  out["popups"] = popups;
  out["cautions"] = cautions;
  out["failures"] = failures;
  return out;
}

json CliSession::Tap(const std::string& name) {
  Engine& engine = Game().GetEngine();
  GameObject* object = FindObject(name);
  if (!object) return Fail("no object \"" + name + "\"");
  if (!object->ActiveInHierarchy()) return Fail("object \"" + name + "\" is not active");
  if (auto* button = object->GetComponent<Button>()) {
    if (!button->Click()) return Fail("button \"" + name + "\" is not interactable");
    Game().Frames(1);
    return Ok();
  }
  if (auto* collider = object->GetComponent<CircleCollider>()) {
    const Vec2 at = collider->WorldCenter();
    engine.Touch().Down(at);
    Game().Frames(1);
    engine.Touch().Up(at);
    Game().Frames(1);
    return Ok();
  }
  return Fail("object \"" + name + "\" is neither a button nor touchable");
}

json CliSession::Drag(const std::string& from, const std::string& to) {
  Engine& engine = Game().GetEngine();
  GameObject* source = FindObject(from);
  if (!source) return Fail("no object \"" + from + "\"");
  if (!source->ActiveInHierarchy()) return Fail("object \"" + from + "\" is not active");
  Vec2 target;
  if (auto point = ParsePoint(to)) {
    target = *point;
  } else if (GameObject* dest = FindObject(to)) {
    target = dest->Position();
  } else {
    return Fail("drag target \"" + to + "\" is neither an object nor a point x,y");
  }
  const Vec2 start = source->Position();
  engine.Touch().Down(start);
  Game().Frames(1);
  constexpr int kSteps = 6;  // the finger glides over a tenth of a second
  for (int i = 1; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps;
    engine.Touch().Move(start + (target - start) * t);
    Game().Frames(1);
  }
  engine.Touch().Up(target);
  Game().Frames(1);
  return Ok();
}

json CliSession::Set(const std::vector<std::string>& words) {
  Engine& engine = Game().GetEngine();
  auto* gm = FindComponent<GameManager>(engine);
  if (words.size() == 3 && (words[1] == "coin" || words[1] == "diamond" || words[1] == "makes")) {
    if (!gm) return Fail("no game manager in this scene");
    auto value = ParseNumber(words[2]);
    if (!value || *value < 0) return Fail("set " + words[1] + " takes a number, 0 or more");
    // The helper saves like the game does when the amount changes, so a restart keeps it.
    auto* store = engine.Service<SaveFileStore>();
    if (words[1] == "coin") {
      gm->_coin = std::min(*value, gm->_coinMax);
      if (store) (void)store->Write(gm->_saveFileName + "Coin", gm->_coin);
    }
    if (words[1] == "diamond") {
      gm->_diamond = std::min(*value, gm->_diaMax);
      if (store) (void)store->Write(gm->_saveFileName + "Dia", gm->_diamond);
    }
    if (words[1] == "makes") gm->_curMakeNum = static_cast<int>(std::min(*value, 1e9));
    return Ok();
  }
  if (words.size() == 4 && words[1] == "stage") {
    auto* generator = FindComponent<Generator>(engine);
    if (!generator) return Fail("no monster generator in this scene");
    auto chapter = ParseCount(words[2]);
    auto stage = ParseCount(words[3]);
    if (!chapter || *chapter < 1 || *chapter > Generator::CHAPTERS) return Fail("set stage takes a chapter 1..8");
    if (!stage || *stage < 1 || *stage > 1000000) return Fail("set stage takes a stage 1..1000000");
    generator->SetPosition(static_cast<int>(*chapter), static_cast<int>(*stage), 0);
    return Ok();
  }
  return Fail("set takes coin|diamond|makes V or stage C S");
}

}  // namespace anvil

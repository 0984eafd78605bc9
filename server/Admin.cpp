#include "server/Admin.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <deque>
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "backend/Protocol.h"
#include "platform/Crypto.h"
#include "platform/DateTimeText.h"
#include "server/Service.h"
#include "server/ServiceInfo.h"
#include "server/StorageAddress.h"

namespace anvil::server {
namespace {

using json = nlohmann::json;

constexpr std::size_t kVersionsKept = 10;

// A command line that does not read; the message names what is wrong.
struct UsageError {
  std::string what;
};

// The words of a command as the parser left them: the group, the action and its positional words in
// order, and the options and flags given.
struct Words {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::vector<std::string> flags;

  const std::string& At(std::size_t i, const char* what) const {
    if (i >= positional.size()) throw UsageError{std::string("missing ") + what};
    return positional[i];
  }
  std::string Option(const std::string& name, const std::string& fallback = {}) const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
  bool Has(const std::string& name) const { return options.count(name) > 0; }
  bool Flag(const std::string& name) const { return std::find(flags.begin(), flags.end(), name) != flags.end(); }
};

// One command of the line: its group and action, its positional words, its options and its flags. The
// parser takes nothing else: an unknown or misplaced option, a missing word or an extra one is an error.
struct CommandSpec {
  const char* group;
  const char* action;
  std::vector<const char*> positionals;
  std::vector<const char*> options;
  std::vector<const char*> flags = {};
};

const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> commands = {
      {"coupon", "add", {"CODE"}, {"--item", "--count", "--limit", "--starts", "--ends", "--expire-days"}},
      {"coupon", "list", {}, {}},
      {"coupon", "show", {"CODE"}, {}},
      {"coupon", "disable", {"CODE"}, {}},
      {"postbox", "send", {}, {"--player", "--item", "--count", "--message", "--expire-days"}, {"--all"}},
      {"postbox", "list", {}, {"--player"}},
      {"postbox", "restore", {}, {"--player", "--since"}},
      {"news", "add", {}, {"--title", "--url", "--language", "--section"}},
      {"news", "list", {}, {}},
      {"news", "remove", {"ID"}, {}},
      {"service-info", "set", {}, {"--json"}},
      {"service-info", "show", {}, {}},
      {"ranking", "create", {"UID"}, {"--title"}},
      {"ranking", "season", {"UID", "N"}, {"--starts", "--ends"}},
      {"ranking", "list", {}, {}},
      {"ranking", "records", {"UID"}, {"--season", "--limit"}},
      {"player", "list", {}, {"--limit"}},
      {"player", "show", {"UUID"}, {}},
      {"player", "block", {"UUID"}, {}},
      {"player", "unblock", {"UUID"}, {}},
      {"player", "revoke", {"UUID"}, {}},
      {"record", "versions", {"KEY"}, {}},
      {"record", "restore", {"KEY", "VERSION"}, {}},
  };
  return commands;
}

// The line after "admin": the database, --create, the test clock and one command.
struct AdminLine {
  std::string db;
  bool create = false;
  std::string now;
  Words words;
};

AdminLine ParseLine(const std::vector<std::string>& args) {
  CLI::App app("anvil-server admin", "admin");
  app.set_help_flag();
  app.require_subcommand(1, 1);
  AdminLine line;
  app.add_option("--db", line.db)->required();
  app.add_flag("--create", line.create);
  app.add_option("--now", line.now);
  // The values live in a deque, whose elements stay where they are while it grows.
  std::deque<std::string> values;
  struct Bound {
    const CommandSpec* spec;
    CLI::App* app;
    std::vector<std::pair<std::string, CLI::Option*>> options;
    std::vector<std::string*> positionals;
    std::vector<std::pair<std::string, CLI::Option*>> flags;
  };
  std::vector<Bound> bound;
  std::map<std::string, CLI::App*> groups;
  for (const CommandSpec& spec : Commands()) {
    CLI::App*& group = groups[spec.group];
    if (!group) {
      group = app.add_subcommand(spec.group);
      group->require_subcommand(1, 1);
    }
    Bound b{&spec, group->add_subcommand(spec.action), {}, {}, {}};
    for (const char* name : spec.positionals) {
      std::string& value = values.emplace_back();
      b.app->add_option(name, value)->required();
      b.positionals.push_back(&value);
    }
    for (const char* name : spec.options) b.options.emplace_back(name, b.app->add_option(name, values.emplace_back()));
    for (const char* name : spec.flags) b.flags.emplace_back(name, b.app->add_flag(name));
    bound.push_back(std::move(b));
  }
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    throw UsageError{e.what()};
  }
  for (const Bound& b : bound) {
    if (!b.app->parsed()) continue;
    line.words.positional = {b.spec->group, b.spec->action};
    for (const std::string* value : b.positionals) line.words.positional.push_back(*value);
    for (const auto& [name, option] : b.options) {
      if (option->count() > 0) line.words.options[name] = option->as<std::string>();
    }
    for (const auto& [name, flag] : b.flags) {
      if (flag->count() > 0) line.words.flags.push_back(name);
    }
  }
  return line;
}

std::int64_t Whole(const std::string& text, const std::string& what, std::int64_t min, std::int64_t max) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    throw UsageError{what + " takes a whole number from " + std::to_string(min) + " to " + std::to_string(max)};
  }
  return value;
}

// An ISO-8601 date-time in seconds since 1970 UTC: "Z", no zone (UTC) or an offset "+09:00" / "-0500".
std::optional<std::int64_t> ZonedSeconds(std::string_view text) {
  std::int64_t offset = 0;
  const std::size_t t = text.find_first_of("T ");
  const std::size_t sign = t == std::string_view::npos ? std::string_view::npos : text.find_first_of("+-", t);
  if (sign != std::string_view::npos) {
    std::string zone(text.substr(sign + 1));
    if (zone.size() == 5 && zone[2] == ':') zone.erase(2, 1);
    int hours = 0, minutes = 0;
    if (zone.size() != 4 || zone.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    hours = std::stoi(zone.substr(0, 2));
    minutes = std::stoi(zone.substr(2, 2));
    if (hours > 14 || minutes > 59) return std::nullopt;
    offset = (text[sign] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    text = text.substr(0, sign);
  }
  const auto time = ParseIso8601(text);
  if (!time) return std::nullopt;
  return time->Seconds() - offset;
}

std::int64_t Time(const std::string& text, const std::string& what) {
  const auto seconds = ZonedSeconds(text);
  if (!seconds) throw UsageError{what + " takes an ISO-8601 date-time (UTC, or with \"Z\" or an offset such as \"+09:00\")"};
  return *seconds;
}

// A time as the lines show it: ISO-8601 in UTC, with its "Z".
std::string TimeText(std::int64_t seconds) { return FormatIso8601(DateTime::FromSeconds(seconds)) + "Z"; }

json CouponJson(const CouponRow& c) {
  return {{"code", c.code},          {"item", c.itemCode},        {"count", c.itemCount},
          {"limit", c.totalLimit},   {"used", c.usedCount},       {"starts", TimeText(c.startsAt)},
          {"ends", c.endsAt ? json(TimeText(c.endsAt)) : json(nullptr)}, {"expireDays", c.expireDays},
          {"disabled", c.disabled}};
}

json PostboxRowJson(const PostboxRow& p) {
  return {{"uid", p.uid},
          {"item", p.itemCode},
          {"count", p.itemCount},
          {"message", p.message},
          {"source", p.source},
          {"created", TimeText(p.createdAt)},
          {"expires", TimeText(p.expiresAt)},
          {"used", p.usedAt ? json(TimeText(*p.usedAt)) : json(nullptr)},
          {"cleared", p.clearedAt ? json(TimeText(*p.clearedAt)) : json(nullptr)}};
}

json PlayerJson(const PlayerRow& p) {
  return {{"uuid", p.uuid},         {"nickname", p.nickname},        {"pseudonym", p.pseudonym},
          {"version", p.version},   {"platform", p.platform},        {"created", TimeText(p.createdAt)},
          {"seen", TimeText(p.seenAt)}, {"blocked", p.blocked}};
}

json Ok(json body = json::object()) {
  body["ok"] = true;
  return body;
}
json Refused(const std::string& why) { return {{"ok", false}, {"error", why}}; }

void RequireItem(const std::string& code, std::int64_t count) {
  if (!PlayORVIK::IsPostboxItemCode(code)) throw UsageError{"unknown item code \"" + code + "\""};
  if (count < 1 || count > 1'000'000'000) throw UsageError{"--count takes 1 to 1000000000"};
}

json Coupon(Storage& storage, const Words& w, std::int64_t now) {
  const std::string& action = w.At(1, "coupon action: add, list, show or disable");
  if (action == "list") {
    json list = json::array();
    for (const CouponRow& c : storage.ListCoupons()) list.push_back(CouponJson(c));
    return Ok({{"coupons", list}});
  }
  const auto code = NormalizeCouponCode(w.At(2, "coupon code"));
  if (!code) throw UsageError{"a coupon code is 4 to 32 letters, digits, \"-\" or \"_\""};
  if (action == "add") {
    CouponRow c;
    c.code = *code;
    c.itemCode = w.Option("--item");
    c.itemCount = Whole(w.Option("--count", "1"), "--count", 1, 1'000'000'000);
    RequireItem(c.itemCode, c.itemCount);
    c.totalLimit = Whole(w.Option("--limit", "0"), "--limit", 0, 1'000'000'000);
    c.startsAt = w.Has("--starts") ? Time(w.Option("--starts"), "--starts") : now;
    c.endsAt = w.Has("--ends") ? Time(w.Option("--ends"), "--ends") : 0;
    if (c.endsAt != 0 && c.endsAt <= c.startsAt) throw UsageError{"--ends must come after --starts"};
    c.expireDays = Whole(w.Option("--expire-days", "99"), "--expire-days", 1, 3650);
    c.createdAt = now;
    if (!storage.AddCoupon(c)) return Refused("a coupon " + c.code + " exists already");
    return Ok({{"coupon", CouponJson(*storage.FindCoupon(c.code))}});
  }
  if (action == "show") {
    const auto c = storage.FindCoupon(*code);
    return c ? Ok({{"coupon", CouponJson(*c)}}) : Refused("no coupon " + *code);
  }
  if (action == "disable") {
    return storage.DisableCoupon(*code) ? Ok({{"coupon", CouponJson(*storage.FindCoupon(*code))}})
                                        : Refused("no coupon " + *code);
  }
  throw UsageError{"coupon takes add, list, show or disable"};
}

json Postbox(Storage& storage, const Words& w, std::int64_t now) {
  const std::string& action = w.At(1, "postbox action: send, list or restore");
  if (action == "send") {
    const std::string code = w.Option("--item");
    const std::int64_t count = Whole(w.Option("--count", "1"), "--count", 1, 1'000'000'000);
    RequireItem(code, count);
    const std::int64_t days = Whole(w.Option("--expire-days", "30"), "--expire-days", 1, 3650);
    std::vector<std::string> players;
    if (w.Flag("--all")) {
      players = storage.AllPlayerIds();
    } else {
      const std::string player = w.Option("--player");
      if (player.empty()) throw UsageError{"postbox send takes --player UUID or --all"};
      if (!storage.FindPlayer(player)) return Refused("no player " + player);
      players.push_back(player);
    }
    for (const std::string& uuid : players) {
      storage.AddPostboxItem({NewItemUid(), uuid, code, count, w.Option("--message"), "operator", now, now + days * 86400, {}, {}});
    }
    return Ok({{"sent", players.size()}});
  }
  const std::string player = w.Option("--player");
  if (player.empty()) throw UsageError{"postbox " + action + " takes --player UUID"};
  if (action == "list") {
    json list = json::array();
    for (const PostboxRow& p : storage.AllPostbox(player)) list.push_back(PostboxRowJson(p));
    return Ok({{"items", list}});
  }
  if (action == "restore") {
    const std::int64_t since = w.Has("--since") ? Time(w.Option("--since"), "--since") : 0;
    return Ok({{"restored", storage.RestoreClearedPostbox(player, since)}});
  }
  throw UsageError{"postbox takes send, list or restore"};
}

json News(Storage& storage, const Words& w, std::int64_t now) {
  const std::string& action = w.At(1, "news action: add, list or remove");
  if (action == "add") {
    ThreadRow t{0, w.Option("--language", "en_US"), w.Option("--section", "sticky"), w.Option("--title"), w.Option("--url"), now};
    if (t.title.empty() || t.title.size() > 200) throw UsageError{"news add takes --title (1 to 200 characters)"};
    if (t.url.rfind("https://", 0) != 0 && t.url.rfind("http://", 0) != 0) throw UsageError{"--url takes an http(s) address"};
    t.id = storage.AddThread(t);
    return Ok({{"id", t.id}});
  }
  if (action == "list") {
    json list = json::array();
    for (const ThreadRow& t : storage.AllThreads()) {
      list.push_back({{"id", t.id}, {"language", t.language}, {"section", t.section}, {"title", t.title}, {"url", t.url},
                      {"created", TimeText(t.createdAt)}});
    }
    return Ok({{"threads", list}});
  }
  if (action == "remove") {
    const std::int64_t id = Whole(w.At(2, "thread id"), "the thread id", 1, INT64_MAX);
    return storage.RemoveThread(id) ? Ok() : Refused("no thread " + std::to_string(id));
  }
  throw UsageError{"news takes add, list or remove"};
}

json ServiceInfo(Storage& storage, const Words& w, std::int64_t now) {
  const std::string& action = w.At(1, "service-info action: set or show");
  const std::string key(PlayORVIK::SERVICE_INFO_KEY);
  if (action == "show") {
    const auto record = storage.LoadRecord(key);
    if (!record) return Ok({{"record", nullptr}});
    std::string value;
    for (const auto& [name, text] : record->columns) {
      if (name == "value") value = text;
    }
    return Ok({{"record", json::parse(value, nullptr, false)}});
  }
  if (action == "set") {
    const std::string text = w.Option("--json");
    if (text.empty()) throw UsageError{"service-info set takes --json TEXT"};
    if (const auto problem = ServiceInfoProblem(text)) return Refused("the record was not stored: " + *problem);
    storage.SaveSharedRecord(key, {{"value", text}}, now, kVersionsKept);
    return Ok();
  }
  throw UsageError{"service-info takes set or show"};
}

json Ranking(Storage& storage, const Words& w, std::int64_t now) {
  const std::string& action = w.At(1, "ranking action: create, season, list or records");
  if (action == "list") {
    json list = json::array();
    for (const auto& [uid, title] : storage.ListRankings()) list.push_back({{"uid", uid}, {"title", title}});
    return Ok({{"rankings", list}});
  }
  const std::string& uid = w.At(2, "ranking table code");
  if (uid.size() > 128) throw UsageError{"a ranking table code is at most 128 characters"};
  if (action == "create") {
    // Creating a table that exists is not a failure: scripts run it at every start.
    const bool created = storage.AddRanking(uid, w.Option("--title", uid), now);
    return Ok({{"created", created}});
  }
  if (action == "season") {
    const auto season = static_cast<std::int32_t>(Whole(w.At(3, "season number"), "the season", 1, INT32_MAX));
    const std::int64_t starts = Time(w.Option("--starts"), "--starts");
    const std::int64_t ends = Time(w.Option("--ends"), "--ends");
    if (ends <= starts) throw UsageError{"--ends must come after --starts"};
    return storage.AddSeason(uid, season, starts, ends) ? Ok() : Refused("no ranking " + uid + " or the season exists");
  }
  if (action == "records") {
    const auto season = static_cast<std::int32_t>(Whole(w.Option("--season", "0"), "--season", 0, INT32_MAX));
    const std::int64_t limit = Whole(w.Option("--limit", "50"), "--limit", 1, 10000);
    json list = json::array();
    std::int64_t rank = 0;
    for (const RankingRow& r : storage.RankingOrder(uid, season, "", limit)) {
      list.push_back({{"rank", ++rank}, {"pseudonym", r.pseudonym}, {"nickname", r.nickname}, {"country", r.country},
                      {"score", r.score}, {"data", r.playerData}, {"updated", TimeText(r.updatedAt)}});
    }
    return Ok({{"records", list}});
  }
  throw UsageError{"ranking takes create, season, list or records"};
}

json Player(Storage& storage, const Words& w) {
  const std::string& action = w.At(1, "player action: list, show, block, unblock or revoke");
  if (action == "list") {
    json list = json::array();
    for (const PlayerRow& p : storage.ListPlayers(Whole(w.Option("--limit", "100"), "--limit", 1, 100000))) {
      list.push_back(PlayerJson(p));
    }
    return Ok({{"players", list}});
  }
  const std::string& uuid = w.At(2, "player game id");
  if (action == "show") {
    const auto p = storage.FindPlayer(uuid);
    return p ? Ok({{"player", PlayerJson(*p)}}) : Refused("no player " + uuid);
  }
  if (action == "block" || action == "unblock") {
    if (!storage.SetBlocked(uuid, action == "block")) return Refused("no player " + uuid);
    if (action == "block") storage.RevokeTokens(uuid);
    return Ok({{"player", PlayerJson(*storage.FindPlayer(uuid))}});
  }
  if (action == "revoke") return Ok({{"revoked", storage.RevokeTokens(uuid)}});
  throw UsageError{"player takes list, show, block, unblock or revoke"};
}

json Record(Storage& storage, const Words& w, std::int64_t now) {
  const std::string& action = w.At(1, "record action: versions or restore");
  const std::string& key = w.At(2, "record key");
  if (action == "versions") {
    json list = json::array();
    for (const RecordVersion& v : storage.RecordVersions(key)) {
      std::size_t bytes = 0;
      for (const auto& [name, value] : v.columns) bytes += value.size();
      list.push_back({{"id", v.id}, {"saved", TimeText(v.savedAt)}, {"bytes", bytes}});
    }
    return Ok({{"versions", list}});
  }
  if (action == "restore") {
    const std::int64_t id = Whole(w.At(3, "version id"), "the version id", 1, INT64_MAX);
    return storage.RestoreRecordVersion(key, id, now, kVersionsKept) ? Ok() : Refused("no version " + std::to_string(id));
  }
  throw UsageError{"record takes versions or restore"};
}

}  // namespace

std::string AdminUsage() {
  return "usage: anvil-server admin --db FILE|postgresql://... [--create] [--now T] COMMAND\n"
         "       anvil-server admin help\n"
         "  coupon add CODE --item ITEM [--count N] [--limit N] [--starts T] [--ends T] [--expire-days N]\n"
         "  coupon list | coupon show CODE | coupon disable CODE\n"
         "  postbox send (--player UUID | --all) --item ITEM [--count N] [--message TEXT] [--expire-days N]\n"
         "  postbox list --player UUID | postbox restore --player UUID [--since T]\n"
         "  news add --title TEXT --url URL [--language en_US] [--section sticky] | news list | news remove ID\n"
         "  service-info set --json TEXT | service-info show\n"
         "  ranking create UID [--title TEXT] | ranking season UID N --starts T --ends T | ranking list\n"
         "  ranking records UID [--season N] [--limit N]\n"
         "  player list [--limit N] | player show UUID | player block UUID | player unblock UUID | player revoke UUID\n"
         "  record versions KEY | record restore KEY VERSION\n"
         "T is an ISO-8601 date-time, UTC unless it ends in an offset such as +09:00; times are shown in UTC (\"Z\").\n"
         "An SQLite --db must exist unless --create is given.\n";
}

int RunAdmin(const std::vector<std::string>& args, std::int64_t realNow, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "help" || args[0] == "--help" || args[0] == "-h")) {
    out << AdminUsage();
    return 0;
  }
  json answer;
  try {
    const AdminLine line = ParseLine(args);
    const std::int64_t now = line.now.empty() ? realNow : Time(line.now, "--now");
    std::string kindError;
    const auto kind = StorageKindOf(line.db, &kindError);
    if (!kind) throw UsageError{kindError};
    if (*kind == StorageKind::Sqlite && !line.create && !std::filesystem::exists(line.db)) {
      out << Refused("no database " + line.db + " (give --create to make a new one)").dump(-1, ' ', false,
                                                                                        json::error_handler_t::replace)
          << std::endl;
      return 1;
    }
    std::unique_ptr<Storage> storage;
    try {
      storage = OpenStorage(line.db, 2);
    } catch (const std::exception& e) {
      out << Refused(e.what()).dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
      return 1;
    }
    const Words& w = line.words;
    const std::string& group = w.At(0, "command");
    if (group == "coupon") {
      answer = Coupon(*storage, w, now);
    } else if (group == "postbox") {
      answer = Postbox(*storage, w, now);
    } else if (group == "news") {
      answer = News(*storage, w, now);
    } else if (group == "service-info") {
      answer = ServiceInfo(*storage, w, now);
    } else if (group == "ranking") {
      answer = Ranking(*storage, w, now);
    } else if (group == "player") {
      answer = Player(*storage, w);
    } else {
      answer = Record(*storage, w, now);
    }
  } catch (const UsageError& e) {
    out << json{{"ok", false}, {"error", e.what}}.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
    err << "anvil-server: " << e.what << "\n" << AdminUsage();
    return 2;
  } catch (const std::exception& e) {
    out << Refused(e.what()).dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
    return 1;
  }
  out << answer.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
  return answer.value("ok", false) ? 0 : 1;
}

}  // namespace anvil::server

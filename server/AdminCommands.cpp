/*
 * Carries out the admin commands on the storage and returns a JSON answer. RunAdminCommand picks a
 * handler by the first word, and the handler picks its action by the second. Input that does not
 * read throws CommandError, while a well-formed command that the stored data does not allow
 * returns Refused. A change follows a fixed order: check the input, take the old state, write,
 * then call Audit with the states before and after, so a refused change leaves no audit entry. The
 * clock, the actor, the password and the picture bytes come from the CommandContext, which the
 * caller fills beforehand.
 */
#include "server/AdminCommands.h"

#include <algorithm>
#include <charconv>

#include "backend/Protocol.h"
#include "platform/Crypto.h"
#include "platform/DateTimeText.h"
#include "platform/AtomicFile.h"
#include "server/GameSite.h"
#include "server/PasswordHash.h"
#include "server/Service.h"
#include "server/ServiceInfo.h"

namespace anvil::server {

// Index 0 is the group, 1 the action, and 2 onward the command's own words. A missing word throws
// with its description in the message. The reference points into the command, so it is valid as
// long as the command is.
const std::string& AdminCommand::At(std::size_t i, const char* what) const {
  if (i >= positional.size()) throw CommandError{std::string("missing ") + what};
  return positional[i];
}

// The fallback applies only when the option is absent; an option given with an empty value returns
// that empty value.
std::string AdminCommand::Option(const std::string& name, const std::string& fallback) const {
  auto it = options.find(name);
  return it == options.end() ? fallback : it->second;
}

bool AdminCommand::Flag(const std::string& name) const { return std::find(flags.begin(), flags.end(), name) != flags.end(); }

std::string AdminTimeText(std::int64_t seconds) { return FormatIso8601(DateTime::FromSeconds(seconds)) + "Z"; }

// Reads a date-time with an optional numeric offset and returns its seconds in UTC. The offset is
// cut off, the rest is read as if it were UTC, and the offset is then subtracted. A time part of
// 09:30:00+09:00 gives an offset of 32400 seconds, so the result is 00:30:00 UTC of the same day.
std::optional<std::int64_t> ZonedSeconds(std::string_view text) {
  std::int64_t offset = 0;
  const std::size_t t = text.find_first_of("T ");
  // The search for a sign starts at the "T" or space, because the hyphens inside the date would
  // match otherwise. Text without a time part therefore has no offset.
  const std::size_t sign = t == std::string_view::npos ? std::string_view::npos : text.find_first_of("+-", t);
  if (sign != std::string_view::npos) {
    std::string zone(text.substr(sign + 1));
    // "+09:00" and "+0900" both end as the four digits "0900". A shorter form such as "+09" fails
    // the length test below.
    if (zone.size() == 5 && zone[2] == ':') zone.erase(2, 1);
    int hours = 0, minutes = 0;
    // This test must precede the two stoi calls, which throw on text that is not a number.
    if (zone.size() != 4 || zone.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    hours = std::stoi(zone.substr(0, 2));
    minutes = std::stoi(zone.substr(2, 2));
    if (hours > 14 || minutes > 59) return std::nullopt;
    // Negative west of UTC: "-05:30" gives -19800, and subtracting it at the end moves the time
    // 5.5 hours later.
    offset = (text[sign] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    text = text.substr(0, sign);
  }
  const auto time = ParseIso8601(text);
  if (!time) return std::nullopt;
  return time->Seconds() - offset;
}

// A short fingerprint of the three fields that edit and disable can change. The used count is left
// out on purpose of the comparison: a redemption between show and edit does not make the revision
// stale. A limit of 100, no end and not disabled hash the text "100/0/0"; the first 8 digest bytes
// become 16 hex digits. A field that becomes editable has to be added here, or changes to it go
// unnoticed.
std::string CouponRevision(const CouponRow& c) {
  const auto digest = Crypto::Sha256(std::to_string(c.totalLimit) + "/" + std::to_string(c.endsAt) + "/" +
                                     (c.disabled ? "1" : "0"));
  return Crypto::Hex(std::span<const std::uint8_t>(digest.data(), 8));
}

// Returns width and height from the header alone, or nothing when the header does not fit or a
// side is 0 or above 16384. The image data behind the header is not decoded.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PngSize(std::string_view bytes) {
  // The signature, then the IHDR chunk first: its length (13), its type, then width and height.
  constexpr std::string_view signature = "\x89PNG\r\n\x1a\n";
  // 33 bytes are the 8 of the signature plus a whole IHDR chunk: 4 for the length, 4 for the type,
  // 13 of data and 4 of checksum. The size test comes first, so the reads up to byte 23 stay
  // inside the text.
  if (bytes.size() < 33 || bytes.substr(0, 8) != signature || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  auto word = [&](std::size_t at) {
    std::uint32_t v = 0;
    // PNG numbers are big-endian: the bytes 00 00 02 80 give 640. The cast to unsigned char
    // matters, since a plain char of 0x80 or more may be negative and would set all the higher
    // bits.
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  const std::uint32_t width = word(16), height = word(20);
  if (word(8) != 13 || width == 0 || height == 0 || width > 16384 || height > 16384) return std::nullopt;
  return std::pair{width, height};
}

std::optional<std::string> NormalizeOperatorName(std::string_view name) { return NormalizeAccountName(name); }

namespace {

using json = nlohmann::json;

// Handed to the storage wherever a command here writes a cloud record: by service-info set and by
// record restore.
constexpr std::size_t kVersionsKept = 10;

// Reads the whole text as a decimal number within min and max, or throws with the option's name
// and range. from_chars skips no spaces and takes no plus sign, reports overflow in ec, and stops
// at the first other character, so "12x" is caught by comparing end with the end of the text.
std::int64_t Whole(const std::string& text, const std::string& what, std::int64_t min, std::int64_t max) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    throw CommandError{what + " takes a whole number from " + std::to_string(min) + " to " + std::to_string(max)};
  }
  return value;
}

std::int64_t Time(const std::string& text, const std::string& what) {
  const auto seconds = ZonedSeconds(text);
  if (!seconds) throw CommandError{what + " takes an ISO-8601 date-time (UTC, or with \"Z\" or an offset such as \"+09:00\")"};
  return *seconds;
}

// An end of 0 means that the coupon has no end, and is shown as null. The revision is included so
// that the caller can send it back as --revision with a later edit.
json CouponJson(const CouponRow& c) {
  return {{"code", c.code},          {"item", c.itemCode},        {"count", c.itemCount},
          {"limit", c.totalLimit},   {"used", c.usedCount},       {"starts", AdminTimeText(c.startsAt)},
          {"ends", c.endsAt ? json(AdminTimeText(c.endsAt)) : json(nullptr)}, {"expireDays", c.expireDays},
          {"disabled", c.disabled},  {"revision", CouponRevision(c)}};
}

// Used and cleared are optional times: null says that it has not happened.
json PostboxRowJson(const PostboxRow& p) {
  return {{"uid", p.uid},
          {"item", p.itemCode},
          {"count", p.itemCount},
          {"message", p.message},
          {"source", p.source},
          {"created", AdminTimeText(p.createdAt)},
          {"expires", AdminTimeText(p.expiresAt)},
          {"used", p.usedAt ? json(AdminTimeText(*p.usedAt)) : json(nullptr)},
          {"cleared", p.clearedAt ? json(AdminTimeText(*p.clearedAt)) : json(nullptr)}};
}

json PlayerJson(const PlayerRow& p) {
  return {{"uuid", p.uuid},         {"nickname", p.nickname},        {"pseudonym", p.pseudonym},
          {"version", p.version},   {"platform", p.platform},        {"created", AdminTimeText(p.createdAt)},
          {"seen", AdminTimeText(p.seenAt)}, {"blocked", p.blocked}};
}

json RedemptionJson(const RedemptionRow& r) {
  return {{"code", r.code}, {"player", r.uuid}, {"item", r.itemCode}, {"count", r.itemCount},
          {"redeemed", AdminTimeText(r.redeemedAt)}};
}

json SeasonJson(const SeasonRow& s) {
  return {{"season", s.season}, {"starts", AdminTimeText(s.startsAt)}, {"ends", AdminTimeText(s.endsAt)}};
}

// What a cloud record holds, for the audit trail: each column's size and digest, not its data.
json RecordSummary(const std::optional<RecordRow>& record) {
  // A missing record becomes null, so the audit trail can tell "there was none" from a record
  // without columns.
  if (!record) return nullptr;
  json columns = json::object();
  for (const auto& [name, value] : record->columns) {
    const auto digest = Crypto::Sha256(value);
    columns[name] = {{"bytes", value.size()}, {"sha256", Crypto::Hex(digest)}};
  }
  return {{"owner", record->owner}, {"updated", AdminTimeText(record->updatedAt)}, {"columns", columns}};
}

// Adds the field that RunAdmin turns into the exit status. The body has to be a JSON object, which
// the default is too.
json Ok(json body = json::object()) {
  body["ok"] = true;
  return body;
}
// For commands that read well but cannot be done, such as a coupon that does not exist. It is
// returned, not thrown, and so gives exit status 1 without the usage text, where CommandError
// gives 2.
json Refused(const std::string& why) { return {{"ok", false}, {"error", why}}; }

// Coupon add and postbox send call this before they write, so an unknown item code never reaches a
// player or a coupon through them.
void RequireItem(const std::string& code, std::int64_t count) {
  if (!PlayORVIK::IsPostboxItemCode(code)) throw CommandError{"unknown item code \"" + code + "\""};
  if (count < 1 || count > 1'000'000'000) throw CommandError{"--count takes 1 to 1000000000"};
}

// Records a change that was done.
void Audit(CommandContext& context, const std::string& action, const std::string& target, const json& before,
           const json& after) {
  // Both states are stored as JSON text; a null before marks something new, a null after something
  // removed. Text from players may hold broken UTF-8, which dump replaces instead of throwing
  // after the change is already made.
  context.storage.AddAudit({0, context.now, context.actor, action, target, before.dump(-1, ' ', false, json::error_handler_t::replace),
                            after.dump(-1, ' ', false, json::error_handler_t::replace)});
}

json Coupon(CommandContext& context, const AdminCommand& w) {
  Storage& storage = context.storage;
  const std::int64_t now = context.now;
  const std::string& action = w.At(1, "coupon action: add, list, show, edit or disable");
  if (action == "list") {
    json list = json::array();
    for (const CouponRow& c : storage.ListCoupons()) list.push_back(CouponJson(c));
    return Ok({{"coupons", list}});
  }
  // List has returned by now, and the other actions need a code. From here on the normalized code
  // is used for lookups, messages and the audit trail, not the one typed.
  const auto code = NormalizeCouponCode(w.At(2, "coupon code"));
  if (!code) throw CommandError{"a coupon code is 4 to 32 letters, digits, \"-\" or \"_\""};
  if (action == "add") {
    CouponRow c;
    c.code = *code;
    c.itemCode = w.Option("--item");
    c.itemCount = Whole(w.Option("--count", "1"), "--count", 1, 1'000'000'000);
    RequireItem(c.itemCode, c.itemCount);
    c.totalLimit = Whole(w.Option("--limit", "0"), "--limit", 0, 1'000'000'000);
    c.startsAt = w.Has("--starts") ? Time(w.Option("--starts"), "--starts") : now;
    c.endsAt = w.Has("--ends") ? Time(w.Option("--ends"), "--ends") : 0;
    // An end of 0 is no end and skips the test. As the start defaults to now, an --ends in the
    // past without --starts is refused here too.
    if (c.endsAt != 0 && c.endsAt <= c.startsAt) throw CommandError{"--ends must come after --starts"};
    c.expireDays = Whole(w.Option("--expire-days", "99"), "--expire-days", 1, 3650);
    c.createdAt = now;
    if (!storage.AddCoupon(c)) return Refused("a coupon " + c.code + " exists already");
    // The row is read back, so the answer and the audit entry show what the storage holds and not
    // what was asked for.
    const json after = CouponJson(*storage.FindCoupon(c.code));
    Audit(context, "coupon add", c.code, nullptr, after);
    return Ok({{"coupon", after}});
  }
  // This one read serves show, the revision test, and the update below, which passes it as the
  // state the change was based on.
  const auto found = storage.FindCoupon(*code);
  if (action == "show") {
    if (!found) return Refused("no coupon " + *code);
    json redemptions = json::array();
    for (const RedemptionRow& r : storage.Redemptions(*code, "", 100)) redemptions.push_back(RedemptionJson(r));
    return Ok({{"coupon", CouponJson(*found)}, {"redemptions", redemptions}});
  }
  if (action == "edit" || action == "disable") {
    if (!found) return Refused("no coupon " + *code);
    // A change made from what the operator was shown is refused when the coupon changed since.
    if (w.Has("--revision") && w.Option("--revision") != CouponRevision(*found)) {
      return Refused("the coupon " + *code + " was changed by someone else since it was shown; look at it again");
    }
    // Starting from a copy leaves each field without an option as it was.
    CouponRow changed = *found;
    if (action == "disable") {
      changed.disabled = true;
    } else {
      if (w.Has("--limit")) changed.totalLimit = Whole(w.Option("--limit"), "--limit", 0, 1'000'000'000);
      if (w.Has("--ends")) {
        const std::string ends = w.Option("--ends");
        // "never" is stored as 0, the value for no end, and so passes the test below.
        changed.endsAt = ends == "never" ? 0 : Time(ends, "--ends");
        // Compared with the stored start, which edit has no option to change.
        if (changed.endsAt != 0 && changed.endsAt <= changed.startsAt) throw CommandError{"--ends must come after the start"};
      }
      // An edit without either option stops here, before the update, and leaves no audit entry.
      if (!w.Has("--limit") && !w.Has("--ends")) throw CommandError{"coupon edit takes --limit N or --ends T (or never)"};
    }
    // The storage gets the row as read along with the new one, and false means that the row no
    // longer matched. This covers a change between the read above and this write; --revision
    // covers the longer time since the operator looked at the coupon.
    if (!storage.UpdateCoupon(*found, changed)) {
      return Refused("the coupon " + *code + " was changed by someone else at the same moment; look at it again");
    }
    const json after = CouponJson(*storage.FindCoupon(*code));
    Audit(context, "coupon " + action, *code, CouponJson(*found), after);
    return Ok({{"coupon", after}});
  }
  throw CommandError{"coupon takes add, list, show, edit or disable"};
}

// Send works on one player or on all of them and is handled first; list and restore both need
// --player, which is checked once after it.
json Postbox(CommandContext& context, const AdminCommand& w) {
  Storage& storage = context.storage;
  const std::int64_t now = context.now;
  const std::string& action = w.At(1, "postbox action: send, list or restore");
  if (action == "send") {
    const std::string code = w.Option("--item");
    const std::int64_t count = Whole(w.Option("--count", "1"), "--count", 1, 1'000'000'000);
    RequireItem(code, count);
    const std::int64_t days = Whole(w.Option("--expire-days", "30"), "--expire-days", 1, 3650);
    const std::string message = w.Option("--message");
    if (message.size() > 1000) throw CommandError{"--message takes at most 1000 bytes"};
    std::vector<std::string> players;
    const bool all = w.Flag("--all");
    // With --all the --player option is not looked at, even when both are given.
    if (all) {
      players = storage.AllPlayerIds();
    } else {
      const std::string player = w.Option("--player");
      if (player.empty()) throw CommandError{"postbox send takes --player UUID or --all"};
      // Checked before the first write, so an unknown id adds no item.
      if (!storage.FindPlayer(player)) return Refused("no player " + player);
      players.push_back(player);
    }
    for (const std::string& uuid : players) {
      // Each player gets a separate item with its own uid. The expiry counts from the command's
      // clock: the default of 30 days is 30 * 86400 = 2592000 seconds after now.
      storage.AddPostboxItem({NewItemUid(), uuid, code, count, message, "operator", now, now + days * 86400, {}, {}});
    }
    // One entry covers the whole send, with the number of items in "sent". front() is evaluated
    // only for a single player, where the list holds exactly one id; with --all the list may be
    // empty.
    Audit(context, "postbox send", all ? "all players" : players.front(), nullptr,
          {{"item", code}, {"count", count}, {"message", message}, {"expireDays", days}, {"sent", players.size()}});
    return Ok({{"sent", players.size()}});
  }
  const std::string player = w.Option("--player");
  if (player.empty()) throw CommandError{"postbox " + action + " takes --player UUID"};
  if (action == "list") {
    json list = json::array();
    for (const PostboxRow& p : storage.AllPostbox(player)) list.push_back(PostboxRowJson(p));
    return Ok({{"items", list}});
  }
  if (action == "restore") {
    const std::int64_t since = w.Has("--since") ? Time(w.Option("--since"), "--since") : 0;
    // Counted before the restore, since the restored items would be part of the number afterwards.
    const std::int64_t open = storage.CountOpenPostbox(player, now);
    const std::int64_t restored = storage.RestoreClearedPostbox(player, since);
    // A restore that brought nothing back is still answered with ok, but changed nothing and is
    // not audited.
    if (restored > 0) {
      Audit(context, "postbox restore", player, {{"open", open}},
            {{"open", storage.CountOpenPostbox(player, now)}, {"restored", restored}, {"since", AdminTimeText(since)}});
    }
    return Ok({{"restored", restored}});
  }
  throw CommandError{"postbox takes send, list or restore"};
}

json ThreadJson(const ThreadRow& t) {
  return {{"id", t.id}, {"language", t.language}, {"section", t.section}, {"title", t.title}, {"url", t.url},
          {"created", AdminTimeText(t.createdAt)}};
}

json News(CommandContext& context, const AdminCommand& w) {
  Storage& storage = context.storage;
  const std::string& action = w.At(1, "news action: add, list or remove");
  if (action == "add") {
    // The id stays 0 until AddThread returns the real one, which is filled in below before the row
    // goes to the audit trail.
    ThreadRow t{0, w.Option("--language", "en_US"), w.Option("--section", "sticky"), w.Option("--title"), w.Option("--url"), context.now};
    if (t.title.empty() || t.title.size() > 200) throw CommandError{"news add takes --title (1 to 200 characters)"};
    if (t.url.rfind("https://", 0) != 0 && t.url.rfind("http://", 0) != 0) throw CommandError{"--url takes an http(s) address"};
    if (t.url.size() > 2000) throw CommandError{"--url takes at most 2000 characters"};
    if (t.language.empty() || t.language.size() > 16 || t.section.empty() || t.section.size() > 32) {
      throw CommandError{"--language takes 1 to 16 characters and --section 1 to 32"};
    }
    t.id = storage.AddThread(t);
    Audit(context, "news add", std::to_string(t.id), nullptr, ThreadJson(t));
    return Ok({{"id", t.id}});
  }
  if (action == "list") {
    json list = json::array();
    for (const ThreadRow& t : storage.AllThreads()) list.push_back(ThreadJson(t));
    return Ok({{"threads", list}});
  }
  if (action == "remove") {
    const std::int64_t id = Whole(w.At(2, "thread id"), "the thread id", 1, INT64_MAX);
    // The thread is copied before the removal, which returns only whether it worked; afterwards
    // its title and address could not be put in the audit entry.
    json before = nullptr;
    for (const ThreadRow& t : storage.AllThreads()) {
      if (t.id == id) before = ThreadJson(t);
    }
    if (!storage.RemoveThread(id)) return Refused("no thread " + std::to_string(id));
    Audit(context, "news remove", std::to_string(id), before, nullptr);
    return Ok();
  }
  throw CommandError{"news takes add, list or remove"};
}

// The service-info record's text as stored; empty when there is none.
std::string ServiceInfoText(Storage& storage) {
  const auto record = storage.LoadRecord(PlayORVIK::SERVICE_INFO_KEY);
  if (!record) return {};
  for (const auto& [name, text] : record->columns) {
    if (name == "value") return text;
  }
  return {};
}

json ServiceInfo(CommandContext& context, const AdminCommand& w) {
  Storage& storage = context.storage;
  const std::string& action = w.At(1, "service-info action: set or show");
  const std::string before = ServiceInfoText(storage);
  // With exceptions off, stored text that is not JSON gives a discarded value instead of a throw,
  // so set can still replace a damaged record.
  const json beforeJson = before.empty() ? json(nullptr) : json::parse(before, nullptr, false);
  if (action == "show") return Ok({{"record", beforeJson}});
  if (action == "set") {
    const std::string text = w.Option("--json");
    if (text.empty()) throw CommandError{"service-info set takes --json TEXT"};
    // The audit call below parses the same text with a throwing parse, and does so after the save.
    // Whatever this check lets through therefore has to be valid JSON.
    if (const auto problem = ServiceInfoProblem(text)) return Refused("the record was not stored: " + *problem);
    storage.SaveSharedRecord(PlayORVIK::SERVICE_INFO_KEY, {{"value", text}}, context.now, kVersionsKept);
    Audit(context, "service-info set", std::string(PlayORVIK::SERVICE_INFO_KEY), beforeJson, json::parse(text));
    return Ok();
  }
  throw CommandError{"service-info takes set or show"};
}

// List comes first because it alone needs no table code. The code is then read for all other
// actions, and --season only for the last two, records and remove-record.
json Ranking(CommandContext& context, const AdminCommand& w) {
  Storage& storage = context.storage;
  const std::string& action = w.At(1, "ranking action: create, season, list, seasons, records, end-season or remove-record");
  if (action == "list") {
    json list = json::array();
    for (const auto& [uid, title] : storage.ListRankings()) list.push_back({{"uid", uid}, {"title", title}});
    return Ok({{"rankings", list}});
  }
  const std::string& uid = w.At(2, "ranking table code");
  if (uid.size() > 128) throw CommandError{"a ranking table code is at most 128 characters"};
  if (action == "create") {
    // Creating a table that exists is not a failure: scripts run it at every start.
    const std::string title = w.Option("--title", uid);
    if (title.size() > 200) throw CommandError{"--title takes at most 200 characters"};
    const bool created = storage.AddRanking(uid, title, context.now);
    // Only a table that was really added is audited, so repeated runs do not fill the trail.
    if (created) Audit(context, "ranking create", uid, nullptr, {{"uid", uid}, {"title", title}});
    return Ok({{"created", created}});
  }
  if (action == "season") {
    // The upper limit of INT32_MAX is what makes the narrowing cast keep the value.
    const auto season = static_cast<std::int32_t>(Whole(w.At(3, "season number"), "the season", 1, INT32_MAX));
    const std::int64_t starts = Time(w.Option("--starts"), "--starts");
    const std::int64_t ends = Time(w.Option("--ends"), "--ends");
    if (ends <= starts) throw CommandError{"--ends must come after --starts"};
    // The storage reports one false for both causes, so the message names both.
    if (!storage.AddSeason(uid, season, starts, ends)) return Refused("no ranking " + uid + " or the season exists");
    Audit(context, "ranking season", uid + " " + std::to_string(season), nullptr, SeasonJson({season, starts, ends}));
    return Ok();
  }
  if (action == "seasons") {
    json list = json::array();
    for (const SeasonRow& s : storage.ListSeasons(uid)) list.push_back(SeasonJson(s));
    return Ok({{"seasons", list}});
  }
  if (action == "end-season") {
    const auto season = static_cast<std::int32_t>(Whole(w.At(3, "season number"), "the season", 1, INT32_MAX));
    // EndSeason returns only success, so the row is looked up before and after it; the audit entry
    // then shows how the season's times changed.
    json before = nullptr;
    for (const SeasonRow& s : storage.ListSeasons(uid)) {
      if (s.season == season) before = SeasonJson(s);
    }
    if (!storage.EndSeason(uid, season, context.now)) return Refused("no running or future season " + std::to_string(season) + " of " + uid);
    json after = nullptr;
    for (const SeasonRow& s : storage.ListSeasons(uid)) {
      if (s.season == season) after = SeasonJson(s);
    }
    Audit(context, "ranking end-season", uid + " " + std::to_string(season), before, after);
    return Ok({{"season", after}});
  }
  // Without --season both remaining actions work on season 0, a number that the season action
  // above, starting at 1, does not accept.
  const auto season = static_cast<std::int32_t>(Whole(w.Option("--season", "0"), "--season", 0, INT32_MAX));
  if (action == "records") {
    const std::int64_t limit = Whole(w.Option("--limit", "50"), "--limit", 1, 10000);
    json list = json::array();
    std::int64_t rank = 0;
    // Ranks are counted from the order in which the storage returns the rows, starting at 1. Two
    // equal scores therefore get different ranks, such as 4 and 5.
    for (const RankingRow& r : storage.RankingOrder(uid, season, "", limit)) {
      list.push_back({{"rank", ++rank}, {"pseudonym", r.pseudonym}, {"nickname", r.nickname}, {"country", r.country},
                      {"score", r.score}, {"data", r.playerData}, {"updated", AdminTimeText(r.updatedAt)}});
    }
    return Ok({{"records", list}});
  }
  if (action == "remove-record") {
    const std::string& pseudonym = w.At(3, "the player's pseudonym");
    // Looked up only for the audit entry. The removal goes by pseudonym and does not depend on it;
    // a record beyond the first 100000 rows is audited with a null before.
    json before = nullptr;
    for (const RankingRow& r : storage.RankingOrder(uid, season, "", 100000)) {
      if (r.pseudonym == pseudonym) before = {{"pseudonym", r.pseudonym}, {"nickname", r.nickname}, {"score", r.score}};
    }
    if (!storage.RemoveRankingRecord(uid, season, pseudonym)) return Refused("no record of " + pseudonym + " in that season");
    Audit(context, "ranking remove-record", uid + " " + std::to_string(season) + " " + pseudonym, before, nullptr);
    return Ok();
  }
  throw CommandError{"ranking takes create, season, list, seasons, records, end-season or remove-record"};
}

json Player(CommandContext& context, const AdminCommand& w) {
  Storage& storage = context.storage;
  const std::string& action = w.At(1, "player action: list, search, show, block, unblock or revoke");
  if (action == "list" || action == "search") {
    const std::int64_t limit = Whole(w.Option("--limit", "100"), "--limit", 1, 100000);
    json list = json::array();
    // Only the chosen side of the condition is evaluated, so the search text is required for
    // search and not for list.
    const auto rows = action == "list" ? storage.ListPlayers(limit) : storage.SearchPlayers(w.At(2, "search text"), limit);
    for (const PlayerRow& p : rows) list.push_back(PlayerJson(p));
    return Ok({{"players", list}});
  }
  const std::string& uuid = w.At(2, "player game id");
  const auto found = storage.FindPlayer(uuid);
  if (action == "show") {
    if (!found) return Refused("no player " + uuid);
    json redemptions = json::array();
    for (const RedemptionRow& r : storage.Redemptions("", uuid, 100)) redemptions.push_back(RedemptionJson(r));
    json rankings = json::array();
    for (const auto& [table, title] : storage.ListRankings()) {
      // Season 0 is always asked for, in addition to the seasons the table lists.
      std::vector<std::int32_t> seasons = {0};
      for (const SeasonRow& s : storage.ListSeasons(table)) seasons.push_back(s.season);
      for (const std::int32_t season : seasons) {
        // One query for each table and season: two tables with three listed seasons each make 2 *
        // (1 + 3) = 8. An empty row means that the player has no entry there, and nothing is
        // added.
        const OwnRank own = storage.RankOf(table, season, "", uuid);
        if (own.row) rankings.push_back({{"ranking", table}, {"season", season}, {"rank", own.rank}, {"score", own.row->score}});
      }
    }
    return Ok({{"player", PlayerJson(*found)}, {"redemptions", redemptions}, {"rankings", rankings}});
  }
  if (action == "block" || action == "unblock") {
    // The test of found comes first, so SetBlocked is not called for an unknown player, and found
    // can be read for the audit entry below.
    if (!found || !storage.SetBlocked(uuid, action == "block")) return Refused("no player " + uuid);
    // Blocking also ends the tokens already handed out. Unblocking clears the mark and does not
    // bring them back.
    if (action == "block") storage.RevokeTokens(uuid);
    const json after = PlayerJson(*storage.FindPlayer(uuid));
    Audit(context, "player " + action, uuid, PlayerJson(*found), after);
    return Ok({{"player", after}});
  }
  if (action == "revoke") {
    // This does not look at found: a count of 0 is an ok answer and not a refusal, and it is not
    // audited.
    const std::int64_t revoked = storage.RevokeTokens(uuid);
    if (revoked > 0) Audit(context, "player revoke", uuid, nullptr, {{"revoked", revoked}});
    return Ok({{"revoked", revoked}});
  }
  throw CommandError{"player takes list, search, show, block, unblock or revoke"};
}

json Record(CommandContext& context, const AdminCommand& w) {
  Storage& storage = context.storage;
  const std::string& action = w.At(1, "record action: versions or restore");
  const std::string& key = w.At(2, "record key");
  if (action == "versions") {
    json list = json::array();
    for (const RecordVersion& v : storage.RecordVersions(key)) {
      std::size_t bytes = 0;
      // Only the values are counted, not the column names.
      for (const auto& [name, value] : v.columns) bytes += value.size();
      list.push_back({{"id", v.id}, {"saved", AdminTimeText(v.savedAt)}, {"bytes", bytes}});
    }
    return Ok({{"versions", list}});
  }
  if (action == "restore") {
    const std::int64_t id = Whole(w.At(3, "version id"), "the version id", 1, INT64_MAX);
    // Taken before the restore replaces the record. The summary holds sizes and digests, so the
    // trail shows that the data changed without copying it.
    const json before = RecordSummary(storage.LoadRecord(key));
    if (!storage.RestoreRecordVersion(key, id, context.now, kVersionsKept)) return Refused("no version " + std::to_string(id));
    json after = RecordSummary(storage.LoadRecord(key));
    // The version id is added to the summary, as the digests alone do not say which version was
    // brought back.
    after["restoredVersion"] = id;
    Audit(context, "record restore", key, before, after);
    return Ok();
  }
  throw CommandError{"record takes versions or restore"};
}

// Operator add takes its password from the context and not from the command's words, so it is in
// neither the options nor the error messages.
json Operator(CommandContext& context, const AdminCommand& w) {
  Storage& storage = context.storage;
  const std::string& action = w.At(1, "operator action: add or list");
  if (action == "list") {
    json list = json::array();
    for (const OperatorRow& o : storage.ListOperators()) {
      list.push_back({{"name", o.name}, {"role", o.role}, {"created", AdminTimeText(o.createdAt)}});
    }
    return Ok({{"operators", list}});
  }
  if (action == "add") {
    const auto name = NormalizeOperatorName(w.At(2, "operator name"));
    if (!name) throw CommandError{"an operator name is 3 to 32 letters, digits, \".\", \"-\" or \"_\""};
    const std::string role = w.Option("--role");
    if (role != kViewerRole && role != kEditorRole) throw CommandError{"--role takes viewer or editor"};
    if (context.password.size() < kMinOperatorPassword || context.password.size() > kMaxOperatorPassword) {
      throw CommandError{"the password takes " + std::to_string(kMinOperatorPassword) + " to " +
                         std::to_string(kMaxOperatorPassword) + " bytes"};
    }
    // Name, role and length are checked first, so the hash is computed only for input that can be
    // stored. No hash means no operator is added.
    const auto hash = HashPassword(context.password);
    if (!hash) return Refused("the password could not be hashed (out of memory?)");
    if (!storage.AddOperator({*name, role, *hash, context.now})) return Refused("an operator " + *name + " exists already");
    // Built from name and role alone, which keeps the password and its hash out of both the answer
    // and the audit trail.
    const json after = {{"name", *name}, {"role", role}};
    Audit(context, "operator add", *name, nullptr, after);
    return Ok({{"operator", after}});
  }
  throw CommandError{"operator takes add or list"};
}

json Picture(CommandContext& context, const AdminCommand& w) {
  const std::string& action = w.At(1, "picture action: add");
  if (action != "add") throw CommandError{"picture takes add"};
  const std::string& name = w.At(2, "picture name");
  // The name becomes part of a file path below, so this check has to stay ahead of it.
  if (!IsPictureName(name)) throw CommandError{"a picture name is 1 to 64 letters, digits, \"-\" or \"_\""};
  // RunAdmin turns away an empty folder before it gets here; this answers a caller that passes a
  // context without one.
  if (context.pictures.empty()) return Refused("the server serves no pictures (start it with --pictures DIR)");
  if (context.upload.size() > kMaxPicture) {
    throw CommandError{"a picture is at most " + std::to_string(kMaxPicture) + " bytes"};
  }
  const auto size = PngSize(context.upload);
  if (!size) throw CommandError{"the picture is not a PNG file"};
  const std::filesystem::path target = context.pictures / (name + ".png");
  json before = nullptr;
  // The old file is read only for the audit entry. If it is missing or cannot be read, before
  // stays null and the picture is written all the same.
  if (const FileRead old = ReadWholeFile(target, kMaxPicture); old.status) {
    before = {{"bytes", old.bytes.size()}, {"sha256", Crypto::Hex(Crypto::Sha256(old.bytes))}};
  }
  AtomicWriter writer;
  // A failed write returns here, ahead of the audit call, so the trail lists only pictures that
  // were written.
  if (const IoStatus written = writer.Replace(target, context.upload); !written) {
    return Refused("the picture could not be written: " + written.message);
  }
  const json after = {{"bytes", context.upload.size()}, {"sha256", Crypto::Hex(Crypto::Sha256(context.upload))},
                      {"width", size->first}, {"height", size->second}};
  Audit(context, "picture add", name + ".png", before, after);
  return Ok({{"picture", name + ".png"}, {"width", size->first}, {"height", size->second}});
}

json AuditTrail(CommandContext& context, const AdminCommand& w) {
  const std::string& action = w.At(1, "audit action: list");
  if (action != "list") throw CommandError{"audit takes list"};
  json list = json::array();
  // The stored states are JSON text and are parsed back, so that they appear as nested values and
  // not as quoted strings. The parse does not throw, so one unreadable entry does not fail the
  // whole list.
  for (const AuditRow& a : context.storage.ListAudit(Whole(w.Option("--limit", "100"), "--limit", 1, 100000))) {
    list.push_back({{"id", a.id}, {"at", AdminTimeText(a.at)}, {"actor", a.actor}, {"action", a.action}, {"target", a.target},
                    {"before", json::parse(a.before, nullptr, false)}, {"after", json::parse(a.after, nullptr, false)}});
  }
  return Ok({{"entries", list}});
}

}  // namespace

// Tells from the words alone, without running anything, whether a command writes. The list has to
// follow the handlers: an action that writes but has no pair here is reported as reading only.
// Fewer than two words name no action and give false.
bool IsChangingCommand(const AdminCommand& command) {
  static const std::vector<std::pair<std::string, std::string>> changes = {
      {"coupon", "add"},          {"coupon", "edit"},      {"coupon", "disable"},      {"postbox", "send"},
      {"postbox", "restore"},     {"news", "add"},         {"news", "remove"},         {"service-info", "set"},
      {"ranking", "create"},      {"ranking", "season"},   {"ranking", "end-season"},  {"ranking", "remove-record"},
      {"player", "block"},        {"player", "unblock"},   {"player", "revoke"},       {"record", "restore"},
      {"operator", "add"},        {"picture", "add"}};
  if (command.positional.size() < 2) return false;
  return std::find(changes.begin(), changes.end(), std::pair{command.positional[0], command.positional[1]}) != changes.end();
}

// A CommandError from a handler passes through to the caller, while a refusal comes back as a
// normal answer; callers have to deal with both.
json RunAdminCommand(CommandContext& context, const AdminCommand& command) {
  const std::string& group = command.At(0, "command");
  if (group == "coupon") return Coupon(context, command);
  if (group == "postbox") return Postbox(context, command);
  if (group == "news") return News(context, command);
  if (group == "service-info") return ServiceInfo(context, command);
  if (group == "ranking") return Ranking(context, command);
  if (group == "player") return Player(context, command);
  if (group == "record") return Record(context, command);
  if (group == "operator") return Operator(context, command);
  if (group == "audit") return AuditTrail(context, command);
  if (group == "picture") return Picture(context, command);
  throw CommandError{"unknown command " + group};
}

}  // namespace anvil::server

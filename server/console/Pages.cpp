// The console's pages: each reads through the operator's commands (or the storage, for what only a
// page shows) and renders escaped HTML with the forms of its changes.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "backend/Protocol.h"
#include "server/AdminCommands.h"
#include "server/console/Console.h"

namespace anvil::server::console {
namespace {

using json = nlohmann::json;

// A JSON value as a cell's text: a text as it stands, anything else as JSON.
std::string Text(const json& value) {
  // Each branch returns finished HTML, so callers must not escape the result again.
  if (value.is_string()) return Escape(value.get<std::string>());
  if (value.is_null()) return "<span class=\"muted\">none</span>";
  // With the replace handler, bytes that are not valid UTF-8 are written as the replacement
  // character; the default handler would throw and lose the whole page.
  return Escape(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::string Cell(const json& value) { return "<td>" + Text(value) + "</td>"; }

// Escapes the whole href, so callers join query parameters with a plain & and only UrlEncode the
// values. UrlEncode protects the query string, Escape protects the attribute, and both are needed.
std::string Link(const std::string& href, const std::string& text) {
  return "<a href=\"" + Escape(href) + "\">" + Escape(text) + "</a>";
}

// Only the value is escaped. The label, name and extra go in as markup, so they must be literals
// from this code and never stored or submitted text.
std::string Input(const char* label, const char* name, const std::string& value = "", const char* extra = "") {
  return std::string("<label>") + label + " <input name=\"" + name + "\" value=\"" + Escape(value) + "\" " + extra + "></label>";
}

std::string Hidden(const char* name, const std::string& value) {
  return std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" + Escape(value) + "\">";
}

// No option is marked as selected, so the browser starts on the first code of the list.
std::string ItemSelect() {
  std::string out = "<label>Item <select name=\"item\">";
  for (std::string_view code : PlayORVIK::kPostboxItemCodes) out += "<option>" + Escape(code) + "</option>";
  return out + "</select></label>";
}

// Takes rows as finished HTML and the heads unescaped. Without rows the head is dropped too, and
// only the empty text is shown.
std::string Table(const std::vector<std::string>& heads, const std::string& rows, const char* empty = "Nothing yet.") {
  if (rows.empty()) return std::string("<p class=\"muted\">") + empty + "</p>";
  std::string out = "<table><tr>";
  for (const std::string& h : heads) out += "<th>" + h + "</th>";
  return out + "</tr>" + rows + "</table>";
}

// Gives one decimal place: 0.0123 seconds becomes 12.3.
std::string Milliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds * 1000);
  return text;
}

}  // namespace

namespace {

// Reads through the operator's commands; a read records nothing.
json Read(Storage& storage, std::int64_t now, std::vector<std::string> words, std::map<std::string, std::string> options = {}) {
  // A command's refusal is turned into an object with ok set to false and an error text. Callers
  // therefore handle one shape: they either test ok and show Refusal, or take their list with an
  // empty array as the default. Exceptions of other types pass through.
  CommandContext context{storage, now, "console"};
  try {
    return RunAdminCommand(context, {std::move(words), std::move(options), {}});
  } catch (const CommandError& e) {
    return {{"ok", false}, {"error", e.what}};
  }
}

// Falls back to "not found" when the answer carries no error text of its own.
std::string Refusal(const json& answer) {
  return "<p class=\"notice error\">" + Escape(answer.value("error", std::string("not found"))) + "</p>";
}

}  // namespace

// Reads the clock once, so both columns are measured from the same moment.
std::string Console::Dashboard(Visit&) {
  const std::int64_t now = clock_();
  // Rounds down to midnight UTC, as a day has 86400 seconds: at 1000000 the remainder is 49600, so
  // the count starts at 950400. The other column is a sliding window of 3600 seconds, so shortly
  // after midnight it can reach back into yesterday and exceed today's figures.
  const ActivityCounts today = storage_.Activity(now - now % 86400);
  const ActivityCounts hour = storage_.Activity(now - 3600);
  std::string body = "<table><tr><th></th><th>Today (UTC)</th><th>Last hour</th></tr>";
  body += "<tr><td>Players active</td><td class=\"num\">" + std::to_string(today.playersSeen) + "</td><td class=\"num\">" +
          std::to_string(hour.playersSeen) + "</td></tr>";
  body += "<tr><td>Cloud saves (records saved)</td><td class=\"num\">" + std::to_string(today.recordsSaved) +
          "</td><td class=\"num\">" + std::to_string(hour.recordsSaved) + "</td></tr>";
  body += "<tr><td>Coupon redemptions</td><td class=\"num\">" + std::to_string(today.redemptions) + "</td><td class=\"num\">" +
          std::to_string(hour.redemptions) + "</td></tr></table>";
  body += "<h2>Requests over the last hour</h2>";
  std::string rows;
  for (const Metrics::HourFigures& f : metrics_.LastHour()) {
    rows += "<tr><td>" + Escape(f.endpoint) + "</td><td class=\"num\">" + std::to_string(f.requests) + "</td><td class=\"num\">" +
            std::to_string(f.clientErrors) + "</td><td class=\"num\">" + std::to_string(f.serverErrors) +
            "</td><td class=\"num\">" + Milliseconds(f.p99Seconds) + "</td></tr>";
  }
  body += Table({"Endpoint", "Requests", "Refused (4xx)", "Errors (5xx)", "p99 (ms, at most)"}, rows,
                "No requests in the last hour.");
  // The number of open connections is optional, and its phrase is left out when there is none to
  // show.
  body += "<p>Storage errors since the start: " + std::to_string(metrics_.StorageErrors()) +
          ". Requests being answered: " + std::to_string(metrics_.RequestsInFlight()) +
          (metrics_.OpenConnections() ? ". Connections open: " + std::to_string(*metrics_.OpenConnections()) : std::string()) +
          ". The same figures for a scraper: <a href=\"/metrics\">/metrics</a>.</p>";
  return body;
}

// Serves both the plain list and the search. The form comes first and keeps the query, so it is
// still there to correct when the command refuses.
std::string Console::Players(Visit&, const std::string& query) {
  std::string body = "<form method=\"get\" action=\"/players\"><fieldset>" +
                     Input("Game id, user id or nickname", "q", query, "size=\"40\"") +
                     "<button>Search</button></fieldset></form>";
  // An empty query lists up to 50 players; anything else becomes a search with a limit of 100.
  const json answer = query.empty() ? Read(storage_, clock_(), {"player", "list"}, {{"--limit", "50"}})
                                    : Read(storage_, clock_(), {"player", "search", query}, {{"--limit", "100"}});
  if (!answer.value("ok", false)) return body + Refusal(answer);
  std::string rows;
  for (const json& p : answer["players"]) {
    rows += "<tr><td>" + Link("/player?uuid=" + UrlEncode(p["uuid"].get<std::string>()), p["uuid"]) + "</td>" + Cell(p["nickname"]) +
            Cell(p["platform"]) + Cell(p["seen"]) + Cell(p["blocked"]) + "</tr>";
  }
  body += "<h2>" + std::string(query.empty() ? "Seen lately" : "Players found") + "</h2>";
  body += Table({"Game id", "Nickname", "Platform", "Last seen", "Blocked"}, rows, "No player matches.");
  // A cloud record is keyed by the player's user id.
  if (!query.empty() && storage_.LoadRecord(query)) {
    body += "<h2>Cloud record</h2><p>" + Link("/records?key=" + UrlEncode(query), "The cloud record of user " + query) + "</p>";
  }
  return body;
}

// Puts everything about one player on a page, from three sources: the player show answer supplies
// the details, redemptions and rankings, a second command supplies the postbox, and the cloud
// record is only reached through a form. When the first read is refused, the refusal is the whole
// page and no change form is offered.
std::string Console::Player(Visit& visit, const std::string& uuid) {
  const json answer = Read(storage_, clock_(), {"player", "show", uuid});
  if (!answer.value("ok", false)) return Refusal(answer);
  const json& p = answer["player"];
  std::string body = "<table>";
  // The answer is const, and operator[] on a const json does not add a missing key, so every name
  // listed here must be present in the command's answer. A key added here has to be added there as
  // well.
  for (const char* key : {"uuid", "nickname", "pseudonym", "platform", "version", "created", "seen", "blocked"}) {
    body += std::string("<tr><th>") + key + "</th>" + Cell(p[key]) + "</tr>";
  }
  body += "</table>";
  const bool blocked = p["blocked"].get<bool>();
  // One form serves both directions: the current state picks the action and the button, so a
  // blocked player is only offered Unblock.
  body += FormOpen(blocked ? "/players/unblock" : "/players/block", visit.frame) + Hidden("uuid", uuid) +
          (blocked ? "<button>Unblock</button>" : "<button>Block (also signs the player out)</button>") + std::string(kFormClose);
  // Asks for the user id because records are keyed by it, while this page only has the game id. It
  // is a GET form that changes nothing, so it is written by hand instead of with FormOpen and
  // stays usable for viewers.
  body += "<h2>Cloud record</h2><form method=\"get\" action=\"/records\"><fieldset>" +
          Input("User id", "key", "", "size=\"40\"") + "<button>Open its versions</button></fieldset></form>";

  const json postbox = Read(storage_, clock_(), {"postbox", "list"}, {{"--player", uuid}});
  std::string rows;
  // A refused read has no items key, so the default leaves the table empty and the rest of the
  // page still renders.
  for (const json& item : postbox.value("items", json::array())) {
    rows += "<tr>" + Cell(item["item"]) + Cell(item["count"]) + Cell(item["message"]) + Cell(item["source"]) +
            Cell(item["created"]) + Cell(item["expires"]) + Cell(item["used"]) + Cell(item["cleared"]) + "</tr>";
  }
  body += "<h2>Postbox</h2>" + Table({"Item", "Count", "Message", "From", "Deposited", "Expires", "Used", "Cleared"}, rows);
  body += FormOpen("/postbox/restore", visit.frame) + Hidden("player", uuid) +
          Input("Cleared since (ISO 8601, empty: ever)", "since") + "<button>Open cleared items again</button>" +
          std::string(kFormClose);

  // The same rows string feeds each table in turn; without clearing it, the postbox rows would be
  // repeated under this heading.
  rows.clear();
  for (const json& r : answer["redemptions"]) {
    rows += "<tr><td>" + Link("/coupon?code=" + UrlEncode(r["code"].get<std::string>()), r["code"]) + "</td>" + Cell(r["item"]) +
            Cell(r["count"]) + Cell(r["redeemed"]) + "</tr>";
  }
  body += "<h2>Redemptions</h2>" + Table({"Coupon", "Item", "Count", "Redeemed"}, rows);
  rows.clear();
  for (const json& r : answer["rankings"]) {
    // The season is a JSON number, and dump writes it as bare digits that need no URL encoding.
    rows += "<tr><td>" + Link("/ranking?uid=" + UrlEncode(r["ranking"].get<std::string>()) + "&season=" + r["season"].dump(),
                              r["ranking"]) +
            "</td>" + Cell(r["season"]) + Cell(r["rank"]) + Cell(r["score"]) + "</tr>";
  }
  body += "<h2>Ranking rows</h2>" + Table({"Table", "Season", "Rank", "Score"}, rows);
  return body;
}

// Shows the current record first, then the kept versions that can replace it. With no key only the
// search form appears, and with an unknown key the form is followed by an error.
std::string Console::Record(Visit& visit, const std::string& key) {
  std::string body = "<form method=\"get\" action=\"/records\"><fieldset>" + Input("User id", "key", key, "size=\"40\"") +
                     "<button>Open</button></fieldset></form>";
  if (key.empty()) return body;
  const auto record = storage_.LoadRecord(key);
  if (!record) return body + "<p class=\"notice error\">No cloud record " + Escape(key) + ".</p>";
  std::string rows;
  for (const auto& [name, value] : record->columns) {
    // Cuts the preview to keep large saves off the page: a value of 500 bytes shows its first 120
    // and three dots, while the size column still says 500.
    const std::string preview = value.size() > 120 ? value.substr(0, 120) + "..." : value;
    rows += "<tr><td>" + Escape(name) + "</td><td class=\"num\">" + std::to_string(value.size()) + "</td><td><code>" +
            Escape(preview) + "</code></td></tr>";
  }
  body += "<p>Saved " + Escape(AdminTimeText(record->updatedAt)) + ".</p>" + Table({"Column", "Bytes", "Begins with"}, rows);
  const json versions = Read(storage_, clock_(), {"record", "versions", key});
  rows.clear();
  for (const json& v : versions.value("versions", json::array())) {
    // Each row is a complete form of its own, carrying the record key and that row's version id,
    // so a button can only restore the version it stands beside.
    rows += "<tr>" + Cell(v["id"]) + Cell(v["saved"]) + "<td class=\"num\">" + v["bytes"].dump() + "</td><td>" +
            FormOpen("/records/restore", visit.frame) + Hidden("key", key) + Hidden("version", v["id"].dump()) +
            "<button>Restore this version</button>" + std::string(kFormClose) + "</td></tr>";
  }
  body += "<h2>Kept versions</h2>" + Table({"Version", "Saved", "Bytes", ""}, rows, "No earlier version is kept.");
  return body;
}

// The form's starting values are one item, no limit and a gift life of 99 days. The required and
// maxlength attributes are only hints to the browser, so the receiving side cannot count on them.
std::string Console::Coupons(Visit& visit) {
  std::string body = "<h2>New coupon</h2>" + FormOpen("/coupons/add", visit.frame) +
                     Input("Code", "code", "", "required maxlength=\"32\"") + ItemSelect() +
                     Input("Count", "count", "1", "size=\"6\"") + Input("Limit (0: none)", "limit", "0", "size=\"6\"") +
                     Input("Starts (empty: now)", "starts", "", "placeholder=\"2024-03-01T12:00:00Z\"") +
                     Input("Ends (empty: never)", "ends", "", "placeholder=\"2024-04-01T12:00:00Z\"") +
                     Input("Gift lives (days)", "expire_days", "99", "size=\"4\"") + "<button>Create</button>" +
                     std::string(kFormClose);
  const json answer = Read(storage_, clock_(), {"coupon", "list"});
  std::string rows;
  // If the list cannot be read, the default array leaves the table empty, and the form for a new
  // coupon is still usable.
  for (const json& c : answer.value("coupons", json::array())) {
    rows += "<tr><td>" + Link("/coupon?code=" + UrlEncode(c["code"].get<std::string>()), c["code"]) + "</td>" + Cell(c["item"]) +
            Cell(c["count"]) + Cell(c["limit"]) + Cell(c["used"]) + Cell(c["starts"]) + Cell(c["ends"]) + Cell(c["disabled"]) +
            "</tr>";
  }
  body += "<h2>Coupons</h2>" + Table({"Code", "Item", "Count", "Limit", "Redeemed", "Starts", "Ends", "Disabled"}, rows);
  return body;
}

// Shows one coupon with its change forms and its redemptions; a refused read ends the page before
// any form is built.
std::string Console::Coupon(Visit& visit, const std::string& code) {
  const json answer = Read(storage_, clock_(), {"coupon", "show", code});
  if (!answer.value("ok", false)) return Refusal(answer);
  const json& c = answer["coupon"];
  std::string body = "<table>";
  for (const char* key : {"code", "item", "count", "limit", "used", "starts", "ends", "expireDays", "disabled"}) {
    body += std::string("<tr><th>") + key + "</th>" + Cell(c[key]) + "</tr>";
  }
  body += "</table>";
  // Both forms below send back the revision this page was rendered from, so a submitted change
  // names the state of the coupon the operator was looking at.
  const std::string revision = c["revision"];
  // A coupon without an end has a null here. Writing it as never gives the field a visible value,
  // so saving a new limit alone sends the end back unchanged.
  const std::string ends = c["ends"].is_null() ? "never" : c["ends"].get<std::string>();
  body += "<h2>Change</h2>" + FormOpen("/coupons/edit", visit.frame) + Hidden("code", c["code"]) + Hidden("revision", revision) +
          Input("Limit (0: none)", "limit", c["limit"].dump(), "size=\"8\"") + Input("Ends (or never)", "ends", ends) +
          "<button>Save</button>" + std::string(kFormClose);
  // Disabling is offered only while the coupon is active, and this page has no form for the
  // reverse.
  if (!c["disabled"].get<bool>()) {
    body += FormOpen("/coupons/disable", visit.frame) + Hidden("code", c["code"]) + Hidden("revision", revision) +
            "<button>Disable</button>" + std::string(kFormClose);
  }
  std::string rows;
  for (const json& r : answer["redemptions"]) {
    rows += "<tr><td>" + Link("/player?uuid=" + UrlEncode(r["player"].get<std::string>()), r["player"]) + "</td>" +
            Cell(r["item"]) + Cell(r["count"]) + Cell(r["redeemed"]) + "</tr>";
  }
  body += "<h2>Redemptions</h2>" + Table({"Player", "Item", "Count", "Redeemed"}, rows, "Not redeemed yet.");
  return body;
}

// Reads nothing from storage. Both targets share one form, so the game id field is sent along even
// when every player is chosen; the target value is what tells the two cases apart.
std::string Console::Postbox(Visit& visit) {
  return "<h2>Send an item</h2>" + FormOpen("/postbox/send", visit.frame) +
         "<label><input type=\"radio\" name=\"target\" value=\"one\" checked> to one player</label>" +
         Input("Game id", "player", "", "size=\"36\"") +
         "<label><input type=\"radio\" name=\"target\" value=\"all\"> to every player</label><br>" + ItemSelect() +
         Input("Count", "count", "1", "size=\"8\"") + Input("Message", "message", "", "size=\"40\" maxlength=\"1000\"") +
         Input("Lives (days)", "expire_days", "30", "size=\"4\"") + "<button>Send</button>" + std::string(kFormClose) +
         "<p class=\"muted\">Each player's postbox is on the player's page.</p>";
}

// Combines three separate concerns: the news threads, the service info record and the banner
// pictures. Each is read independently, so a refused read of one still leaves the others on the
// page.
std::string Console::News(Visit& visit) {
  std::string body = "<h2>News threads</h2>";
  const json threads = Read(storage_, clock_(), {"news", "list"});
  std::string rows;
  for (const json& t : threads.value("threads", json::array())) {
    rows += "<tr>" + Cell(t["id"]) + Cell(t["language"]) + Cell(t["section"]) + Cell(t["title"]) + Cell(t["url"]) +
            Cell(t["created"]) + "<td>" + FormOpen("/news/remove", visit.frame) + Hidden("id", t["id"].dump()) +
            "<button>Remove</button>" + std::string(kFormClose) + "</td></tr>";
  }
  body += Table({"Id", "Language", "Section", "Title", "Address", "Posted", ""}, rows);
  body += FormOpen("/news/add", visit.frame) + Input("Title", "title", "", "required maxlength=\"200\" size=\"40\"") +
          Input("Address", "url", "", "required placeholder=\"https://\" size=\"40\"") +
          Input("Language", "language", "en_US", "size=\"6\"") + Input("Section", "section", "sticky", "size=\"8\"") +
          "<button>Post</button>" + std::string(kFormClose);
  const json info = Read(storage_, clock_(), {"service-info", "show"});
  // A refused read and a record never stored both give null here, and the editor then starts from
  // an empty object. The test also keeps info["record"] from being evaluated when the key is
  // absent.
  const std::string text = info.value("record", json()).is_null() ? "{}" : info["record"].dump(2);
  body += "<h2>Service info</h2><p class=\"muted\">The shared record every game reads at start: versions refused or offered, "
          "adverts, cross-promotion and banners. It is checked before it is stored.</p>" +
          FormOpen("/service-info", visit.frame) + "<textarea name=\"json\" rows=\"14\" cols=\"90\">" + Escape(text) +
          "</textarea><br><button>Store</button>" + std::string(kFormClose);
  body += "<h2>Banner pictures</h2>";
  if (options_.pictures.empty()) {
    body += "<p class=\"muted\">The server serves no pictures: start it with --pictures DIR to upload banners.</p>";
  } else {
    // Clears the news rows before the string is used again for pictures.
    rows.clear();
    std::error_code ec;
    std::vector<std::string> names;
    // With the error code overload, a folder that cannot be opened gives an empty range instead of
    // an exception, so the page shows "No picture yet."
    for (const auto& entry : std::filesystem::directory_iterator(options_.pictures, ec)) {
      // The comparison is case-sensitive, so a file ending in .PNG is not listed. Only the file
      // name is kept, which leaves the server's folder path off the page.
      if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order; sorting keeps the list the same from one visit to
    // the next.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) rows += "<tr><td>" + Escape("/pictures/" + name) + "</td></tr>";
    body += Table({"Served at"}, rows, "No picture yet.");
    // The multipart flag is what makes the browser send the file's bytes; with the default
    // encoding it would send only the file's name.
    body += FormOpen("/pictures/add", visit.frame, true) + Input("Name", "name", "", "required maxlength=\"64\"") +
            "<label>PNG picture (at most 2 MiB) <input type=\"file\" name=\"file\" accept=\"image/png\" required></label>"
            "<button>Upload</button>" + std::string(kFormClose) +
            "<p class=\"muted\">A banner of the service info names its picture by the address above.</p>";
  }
  return body;
}

// The page grows with its parameters. Without a uid it lists the tables and the form for a new
// one; with a uid it adds the seasons and the top rows. Without a season the rows are those of the
// total ranking.
std::string Console::Ranking(Visit& visit, const std::string& uid, const std::string& seasonText) {
  const json tables = Read(storage_, clock_(), {"ranking", "list"});
  std::string rows;
  for (const json& t : tables.value("rankings", json::array())) {
    rows += "<tr><td>" + Link("/ranking?uid=" + UrlEncode(t["uid"].get<std::string>()), t["uid"]) + "</td>" + Cell(t["title"]) + "</tr>";
  }
  std::string body = Table({"Table", "Title"}, rows, "No ranking table yet.");
  body += FormOpen("/ranking/create", visit.frame) + Input("Table code", "uid", "", "required maxlength=\"128\" size=\"36\"") +
          Input("Title", "title", "", "maxlength=\"200\"") + "<button>Create a table</button>" + std::string(kFormClose);
  if (uid.empty()) return body;
  const json seasons = Read(storage_, clock_(), {"ranking", "seasons", uid});
  rows.clear();
  for (const json& s : seasons.value("seasons", json::array())) {
    // A season whose end equals the current second already counts as ended. An end that cannot be
    // read becomes 0, which is in the past, so that season gets no End now button either.
    const bool ended = ZonedSeconds(s["ends"].get<std::string>()).value_or(0) <= clock_();
    rows += "<tr><td>" + Link("/ranking?uid=" + UrlEncode(uid) + "&season=" + s["season"].dump(), s["season"].dump()) + "</td>" +
            Cell(s["starts"]) + Cell(s["ends"]) + "<td>";
    if (!ended) {
      rows += FormOpen("/ranking/end-season", visit.frame) + Hidden("uid", uid) + Hidden("season", s["season"].dump()) +
              "<button>End now</button>" + std::string(kFormClose);
    }
    rows += "</td></tr>";
  }
  body += "<h2>Seasons of " + Escape(uid) + "</h2>" + Table({"Season", "Starts", "Ends", ""}, rows, "No season; only the total ranking.");
  body += FormOpen("/ranking/season", visit.frame) + Hidden("uid", uid) + Input("Season", "season", "", "required size=\"4\"") +
          Input("Starts", "starts", "", "required placeholder=\"2024-03-01T00:00:00Z\"") +
          Input("Ends", "ends", "", "required placeholder=\"2024-04-01T00:00:00Z\"") + "<button>Add a season</button>" +
          std::string(kFormClose);
  // Season 0 stands for the total ranking, so a link that names only the table opens there.
  const std::string season = seasonText.empty() ? "0" : seasonText;
  const json records = Read(storage_, clock_(), {"ranking", "records", uid}, {{"--season", season}, {"--limit", "100"}});
  // A refusal here is appended instead of replacing the page, so the seasons above stay available
  // for choosing another.
  if (!records.value("ok", false)) return body + Refusal(records);
  rows.clear();
  for (const json& r : records["records"]) {
    // The remove form repeats the table and season of this view and identifies the row by
    // pseudonym, not by rank, as ranks may shift between showing the page and pressing the button.
    rows += "<tr>" + Cell(r["rank"]) + Cell(r["pseudonym"]) + Cell(r["nickname"]) + Cell(r["country"]) + Cell(r["score"]) +
            Cell(r["updated"]) + "<td>" + FormOpen("/ranking/remove-record", visit.frame) + Hidden("uid", uid) +
            Hidden("season", season) + Hidden("pseudonym", r["pseudonym"]) + "<button>Remove</button>" +
            std::string(kFormClose) + "</td></tr>";
  }
  body += "<h2>Top rows of " + std::string(season == "0" ? "the total ranking" : "season " + Escape(season)) + "</h2>" +
          Table({"Rank", "Player", "Nickname", "Country", "Score", "Recorded", ""}, rows, "No record yet.");
  return body;
}

// Limits itself to 200 entries and offers no paging.
std::string Console::Audit(Visit&) {
  const json trail = Read(storage_, clock_(), {"audit", "list"}, {{"--limit", "200"}});
  std::string rows;
  for (const json& a : trail.value("entries", json::array())) {
    // Before and after go through Text rather than Cell so that they can sit inside a code
    // element; a null on either side reads as none.
    rows += "<tr>" + Cell(a["at"]) + Cell(a["actor"]) + Cell(a["action"]) + Cell(a["target"]) + "<td><code>" +
            Text(a["before"]) + "</code></td><td><code>" + Text(a["after"]) + "</code></td></tr>";
  }
  return "<p class=\"muted\">Every change made here or with anvil-server admin, newest first (the latest 200).</p>" +
         Table({"When", "Who", "What", "Of", "Before", "After"}, rows, "No change yet.");
}

}  // namespace anvil::server::console

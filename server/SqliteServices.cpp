// The online services of the embedded storage: shared records and versions, coupons, the postbox, the
// forum, rankings and the operator's views.
#include <nlohmann/json.hpp>

#include "server/SqliteConnection.h"
#include "server/SqliteStorage.h"
#include "server/StoredColumns.h"

namespace anvil::server {
namespace {

// A redemption that did not redeem.
Redemption RefusedRedemption(RedeemStatus status) {
  // The item code, count and postbox uid keep their defaults; a refusal carries nothing but its
  // status.
  Redemption r;
  r.status = status;
  return r;
}

// Keeps NULL apart from 0: sqlite3_column_int64 returns 0 for a NULL column, which would turn "not
// used yet" into "used at second 0".
std::optional<std::int64_t> OptionalInt(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(s, i);
}

// ReadCoupon picks these up by position, so a column added, dropped or moved here must change
// there too. The queries that read whole coupons all splice in this one list.
constexpr const char* kCouponColumns =
    "code, item_code, item_count, total_limit, used_count, starts_at, ends_at, expire_days, disabled, created_at";

// Reads the current row of a query that selected kCouponColumns. The texts are copied, so the
// result outlives the next step or reset of the statement.
CouponRow ReadCoupon(sqlite3_stmt* q) {
  return {Column(q, 0),
          Column(q, 1),
          sqlite3_column_int64(q, 2),
          sqlite3_column_int64(q, 3),
          sqlite3_column_int64(q, 4),
          sqlite3_column_int64(q, 5),
          sqlite3_column_int64(q, 6),
          sqlite3_column_int64(q, 7),
          sqlite3_column_int(q, 8) != 0,
          sqlite3_column_int64(q, 9)};
}

// ReadPostbox relies on this order. The list serves the SELECTs and also the RETURNING clause of
// UsePostboxItemIn.
constexpr const char* kPostboxColumns =
    "uid, uuid, item_code, item_count, message, source, created_at, expires_at, used_at, cleared_at";

// Reads the current row of a statement that yields kPostboxColumns. The last two times stay empty
// while the item is neither used nor cleared.
PostboxRow ReadPostbox(sqlite3_stmt* q) {
  return {Column(q, 0),
          Column(q, 1),
          Column(q, 2),
          sqlite3_column_int64(q, 3),
          Column(q, 4),
          Column(q, 5),
          sqlite3_column_int64(q, 6),
          sqlite3_column_int64(q, 7),
          OptionalInt(q, 8),
          OptionalInt(q, 9)};
}

// Expects the columns uuid, nickname, version, platform, pseudonym, created_at, seen_at, blocked,
// as ListPlayers and SearchPlayers select them. PlayerRow takes the version after the pseudonym,
// so column 2 is read out of turn.
PlayerRow ReadPlayer(sqlite3_stmt* q) {
  return {Column(q, 0),          Column(q, 1),          Column(q, 3), Column(q, 4),
          sqlite3_column_int(q, 2), sqlite3_column_int64(q, 5), sqlite3_column_int64(q, 6),
          sqlite3_column_int(q, 7) != 0};
}

}  // namespace

// Writes a record that belongs to no player. An existing record is replaced only when its owner is
// empty, and a missing one is passed on with `exists` false.
void SqliteStorage::SaveSharedRecord(std::string_view skey, const NameValues& columns, std::int64_t now,
                                     std::size_t versionsKept) {
  Lease c = Acquire();
  // The owner check and the replacement share one write transaction, so no other writer can change
  // the record between them.
  Write(c, [&] {
    sqlite3_stmt* q = c->Prepare("SELECT owner FROM records WHERE skey = ?");
    Bind(q, 1, skey);
    const bool exists = c->Step(q);
    // The owner is copied before the reset, because the column's memory is no longer valid after
    // it.
    const std::string owner = exists ? Column(q, 0) : std::string();
    sqlite3_reset(q);
    // The exception leaves through Write, which rolls back, so a player's record stays as it was.
    if (exists && !owner.empty()) throw StorageUnavailable("the record is a player's, not a shared one");
    ReplaceColumns(*c, skey, "", false, columns, now, versionsKept, exists);
  });
}

// Lists the kept versions of a record, highest id first, each with its columns unpacked. An
// unknown key gives an empty list.
std::vector<RecordVersion> SqliteStorage::RecordVersions(std::string_view skey) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare("SELECT id, saved_at, columns FROM record_versions WHERE skey = ? ORDER BY id DESC");
  Bind(q, 1, skey);
  std::vector<RecordVersion> out;
  while (c->Step(q)) out.push_back({sqlite3_column_int64(q, 0), sqlite3_column_int64(q, 1), UnpackColumns(Column(q, 2))});
  return out;
}

// Puts the columns of a kept version back as the record's current ones, through the same
// ReplaceColumns as a normal save. False when this record has no such version.
bool SqliteStorage::RestoreRecordVersion(std::string_view skey, std::int64_t versionId, std::int64_t now,
                                         std::size_t versionsKept) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* v = c->Prepare("SELECT columns FROM record_versions WHERE skey = ? AND id = ?");
    Bind(v, 1, skey);
    Bind(v, 2, versionId);
    // The key is part of the condition, so the id of another record's version finds nothing here.
    // The transaction then commits without a change.
    if (!c->Step(v)) return false;
    const NameValues columns = UnpackColumns(Column(v, 0));
    sqlite3_reset(v);
    sqlite3_stmt* q = c->Prepare("SELECT owner, private FROM records WHERE skey = ?");
    Bind(q, 1, skey);
    const bool exists = c->Step(q);
    // Owner and privacy come from the record as it stands now, not from the version: a restore
    // changes the columns and leaves the record with its player.
    const std::string owner = exists ? Column(q, 0) : std::string();
    const bool isPrivate = exists && sqlite3_column_int(q, 1) != 0;
    sqlite3_reset(q);
    ReplaceColumns(*c, skey, owner, isPrivate, columns, now, versionsKept, exists);
    return true;
  });
}

// Adds a coupon that is enabled and unused, whatever usedCount and disabled say in the row passed
// in. False when the coupon conflicts with one already stored, which is left untouched.
bool SqliteStorage::AddCoupon(const CouponRow& coupon) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare(
        "INSERT INTO coupons (code, item_code, item_count, total_limit, used_count, starts_at, ends_at, expire_days, "
        "disabled, created_at) VALUES (?, ?, ?, ?, 0, ?, ?, ?, 0, ?) ON CONFLICT DO NOTHING");
    Bind(s, 1, coupon.code);
    Bind(s, 2, coupon.itemCode);
    Bind(s, 3, coupon.itemCount);
    Bind(s, 4, coupon.totalLimit);
    Bind(s, 5, coupon.startsAt);
    Bind(s, 6, coupon.endsAt);
    Bind(s, 7, coupon.expireDays);
    Bind(s, 8, coupon.createdAt);
    c->Step(s);
    // DO NOTHING turns a uniqueness conflict into zero changed rows instead of an error. Other
    // failures still throw from Step.
    return c->Changes() == 1;
  });
}

std::vector<CouponRow> SqliteStorage::ListCoupons() {
  Lease c = Acquire();
  // Prepare keeps its statements under the address of the SQL text, not its content. The string
  // must be static so that the address stays valid and keeps meaning this query.
  static const std::string sql = std::string("SELECT ") + kCouponColumns + " FROM coupons ORDER BY created_at, code";
  sqlite3_stmt* q = c->Prepare(sql.c_str());
  std::vector<CouponRow> out;
  while (c->Step(q)) out.push_back(ReadCoupon(q));
  return out;
}

// Finds a coupon by its exact code, disabled and expired ones included; judging whether it can be
// redeemed is left to RedeemIn.
std::optional<CouponRow> SqliteStorage::FindCoupon(std::string_view code) {
  Lease c = Acquire();
  static const std::string sql = std::string("SELECT ") + kCouponColumns + " FROM coupons WHERE code = ?";
  sqlite3_stmt* q = c->Prepare(sql.c_str());
  Bind(q, 1, code);
  if (!c->Step(q)) return std::nullopt;
  CouponRow row = ReadCoupon(q);
  // A statement stopped on a row keeps its read open until it is reset. The early return above
  // needs no reset, since the query had already run to its end.
  sqlite3_reset(q);
  return row;
}

// True when the coupon exists, even if it was disabled before, because SQLite counts the rows
// matched and not the values altered. Past redemptions and their postbox items are not touched.
bool SqliteStorage::DisableCoupon(std::string_view code) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare("UPDATE coupons SET disabled = 1 WHERE code = ?");
    Bind(s, 1, code);
    c->Step(s);
    return c->Changes() == 1;
  });
}

// Redeems a coupon inside a transaction the caller has already opened: it checks the coupon,
// claims the player's redemption, counts it against the limit and puts the item in the postbox.
// Opening a transaction here would fail, as BEGIN does not nest, so the steps that may need
// undoing sit in a savepoint.
Redemption SqliteStorage::RedeemIn(Connection& c, std::string_view code, std::string_view uuid, std::string_view postboxUid,
                                   std::int64_t now) {
  static const std::string sql = std::string("SELECT ") + kCouponColumns + " FROM coupons WHERE code = ?";
  sqlite3_stmt* q = c.Prepare(sql.c_str());
  Bind(q, 1, code);
  // The refusals up to the savepoint come before any write, so they have nothing to undo.
  if (!c.Step(q)) return RefusedRedemption(RedeemStatus::Unknown);
  const CouponRow coupon = ReadCoupon(q);
  sqlite3_reset(q);
  if (coupon.disabled) return RefusedRedemption(RedeemStatus::Disabled);
  // The window includes its start and excludes its end; an endsAt of 0 means no end. With startsAt
  // 100 and endsAt 200, a redemption at 100 or 199 goes through, one at 99 is NotStarted and one
  // at 200 is Expired.
  if (now < coupon.startsAt) return RefusedRedemption(RedeemStatus::NotStarted);
  if (coupon.endsAt != 0 && now >= coupon.endsAt) return RefusedRedemption(RedeemStatus::Expired);
  // One redemption per player: the key of the redemptions table decides.
  c.Exec("SAVEPOINT redeem");
  sqlite3_stmt* mine = c.Prepare(
      "INSERT INTO coupon_redemptions (code, uuid, item_code, item_count, postbox_uid, redeemed_at) "
      "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
  Bind(mine, 1, code);
  Bind(mine, 2, uuid);
  // The item and count are copied into the redemption, which lets AcknowledgeRedemption match on
  // them without reading the coupon.
  Bind(mine, 3, coupon.itemCode);
  Bind(mine, 4, coupon.itemCount);
  Bind(mine, 5, postboxUid);
  Bind(mine, 6, now);
  c.Step(mine);
  // The player's claim comes before the limit, so someone who has already redeemed a used-up
  // coupon is told AlreadyUsed and not LimitReached.
  if (c.Changes() != 1) {
    // The insert did nothing, so there is nothing to roll back, but the savepoint must still be
    // closed before the caller goes on in its transaction.
    c.Exec("RELEASE redeem");
    return RefusedRedemption(RedeemStatus::AlreadyUsed);
  }
  // The total limit: a conditional count that never passes the limit.
  sqlite3_stmt* count = c.Prepare(
      "UPDATE coupons SET used_count = used_count + 1 WHERE code = ? AND (total_limit = 0 OR used_count < total_limit)");
  Bind(count, 1, code);
  c.Step(count);
  // With total_limit 3 and used_count 2 the update makes the count 3; for the next player 3 < 3 is
  // false, no row matches and Changes() is 0. A total_limit of 0 skips the comparison, so the
  // coupon has no limit.
  if (c.Changes() != 1) {
    // The redemption row goes again: nothing of a refused redemption stays.
    c.Exec("ROLLBACK TO redeem");
    // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE removes it. The caller's
    // own writes in the outer transaction survive both.
    c.Exec("RELEASE redeem");
    return RefusedRedemption(RedeemStatus::LimitReached);
  }
  // If this insert fails, Step throws past the savepoint and the caller's transaction is expected
  // to roll back the claim and the count with it; under RedeemCoupon, Write does so.
  sqlite3_stmt* gift = c.Prepare(
      "INSERT INTO postbox_items (uid, uuid, item_code, item_count, message, source, created_at, expires_at) "
      "VALUES (?, ?, ?, ?, '', ?, ?, ?)");
  Bind(gift, 1, postboxUid);
  Bind(gift, 2, uuid);
  Bind(gift, 3, coupon.itemCode);
  Bind(gift, 4, coupon.itemCount);
  // The text built here lives only until the end of this line. Bind passes SQLITE_TRANSIENT, so
  // SQLite takes its own copy.
  Bind(gift, 5, "coupon:" + coupon.code);
  Bind(gift, 6, now);
  // Times are in seconds: with expireDays 7 the item expires 604800 seconds after the redemption.
  Bind(gift, 7, now + coupon.expireDays * 86400);
  c.Step(gift);
  c.Exec("RELEASE redeem");
  return {RedeemStatus::Redeemed, coupon.itemCode, coupon.itemCount, std::string(postboxUid)};
}

// Runs RedeemIn in a write transaction of its own. A refusal is a normal result and commits; only
// an exception rolls back.
Redemption SqliteStorage::RedeemCoupon(std::string_view code, std::string_view uuid, std::string_view postboxUid,
                                       std::int64_t now) {
  Lease c = Acquire();
  return Write(c, [&] { return RedeemIn(*c, code, uuid, postboxUid, now); });
}

// Marks one redemption as acknowledged, matched by player, item and count rather than by coupon
// code. False when none is left to mark.
bool SqliteStorage::AcknowledgeRedemption(std::string_view uuid, std::string_view itemCode, std::int64_t itemCount) {
  Lease c = Acquire();
  return Write(c, [&] {
    // The subquery picks the oldest open match, so equal redemptions are used up one by one. With
    // two of the same item from seconds 100 and 200, the first call marks the one from 100, the
    // second the one from 200, and a third returns false.
    sqlite3_stmt* s = c->Prepare(
        "UPDATE coupon_redemptions SET acknowledged = 1 WHERE rowid = (SELECT rowid FROM coupon_redemptions "
        "WHERE uuid = ? AND item_code = ? AND item_count = ? AND acknowledged = 0 ORDER BY redeemed_at LIMIT 1)");
    Bind(s, 1, uuid);
    Bind(s, 2, itemCode);
    Bind(s, 3, itemCount);
    c->Step(s);
    return c->Changes() == 1;
  });
}

// Adds an item with the uid and times the caller chose. There is no conflict clause here: a row
// the table refuses makes Step throw, and the transaction rolls back.
void SqliteStorage::AddPostboxItem(const PostboxRow& item) {
  Lease c = Acquire();
  Write(c, [&] {
    sqlite3_stmt* s = c->Prepare(
        "INSERT INTO postbox_items (uid, uuid, item_code, item_count, message, source, created_at, expires_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    Bind(s, 1, item.uid);
    Bind(s, 2, item.uuid);
    Bind(s, 3, item.itemCode);
    Bind(s, 4, item.itemCount);
    Bind(s, 5, item.message);
    Bind(s, 6, item.source);
    Bind(s, 7, item.createdAt);
    Bind(s, 8, item.expiresAt);
    c->Step(s);
  });
}

// Lists what a player can still take: not used, not cleared and not expired. An item with
// expires_at 500 is listed at 499 and gone at 500. The rowid settles the order of items created in
// the same second.
std::vector<PostboxRow> SqliteStorage::OpenPostbox(std::string_view uuid, std::int64_t now) {
  Lease c = Acquire();
  static const std::string sql = std::string("SELECT ") + kPostboxColumns +
                                 " FROM postbox_items WHERE uuid = ? AND used_at IS NULL AND cleared_at IS NULL "
                                 "AND expires_at > ? ORDER BY created_at, rowid";
  sqlite3_stmt* q = c->Prepare(sql.c_str());
  Bind(q, 1, uuid);
  Bind(q, 2, now);
  std::vector<PostboxRow> out;
  while (c->Step(q)) out.push_back(ReadPostbox(q));
  return out;
}

// The whole history of a player's postbox: used, cleared and expired items are listed too, with
// their times.
std::vector<PostboxRow> SqliteStorage::AllPostbox(std::string_view uuid) {
  Lease c = Acquire();
  static const std::string sql =
      std::string("SELECT ") + kPostboxColumns + " FROM postbox_items WHERE uuid = ? ORDER BY created_at, rowid";
  sqlite3_stmt* q = c->Prepare(sql.c_str());
  Bind(q, 1, uuid);
  std::vector<PostboxRow> out;
  while (c->Step(q)) out.push_back(ReadPostbox(q));
  return out;
}

// Uses an item inside the caller's transaction. One UPDATE both tests that the item is open and
// marks it, so two requests for the same item cannot both get it. Unknown, used, cleared, expired
// and other players' items all give nullopt.
std::optional<PostboxRow> SqliteStorage::UsePostboxItemIn(Connection& c, std::string_view uuid, std::string_view uid,
                                                          std::int64_t now) {
  static const std::string sql = std::string("UPDATE postbox_items SET used_at = ?3 WHERE uid = ?1 AND uuid = ?2 AND "
                                             "used_at IS NULL AND cleared_at IS NULL AND expires_at > ?3 RETURNING ") +
                                 kPostboxColumns;
  sqlite3_stmt* s = c.Prepare(sql.c_str());
  Bind(s, 1, uid);
  Bind(s, 2, uuid);
  Bind(s, 3, now);
  if (!c.Step(s)) return std::nullopt;
  // RETURNING gives the row as it is after the update, so the used time in it is already `now`.
  PostboxRow row = ReadPostbox(s);
  // Steps the statement to its end. SQLite refuses to commit while a writing statement is still in
  // progress, so stopping at the first row would make the caller's COMMIT fail.
  while (c.Step(s)) {
  }
  return row;
}

// The same use in a write transaction of its own, for callers that have nothing else to commit
// with it.
std::optional<PostboxRow> SqliteStorage::UsePostboxItem(std::string_view uuid, std::string_view uid, std::int64_t now) {
  Lease c = Acquire();
  return Write(c, [&] { return UsePostboxItemIn(*c, uuid, uid, now); });
}

// Hides a player's unused items by stamping them, and deletes no row, so RestoreClearedPostbox can
// bring them back. The expiry is not tested: expired items are stamped and counted as well. Runs
// in the caller's transaction.
std::int64_t SqliteStorage::ClearPostboxIn(Connection& c, std::string_view uuid, std::int64_t now) {
  sqlite3_stmt* s = c.Prepare(
      "UPDATE postbox_items SET cleared_at = ?2 WHERE uuid = ?1 AND used_at IS NULL AND cleared_at IS NULL");
  Bind(s, 1, uuid);
  Bind(s, 2, now);
  c.Step(s);
  return static_cast<std::int64_t>(c.Changes());
}

// Clears the postbox in a write transaction of its own and returns how many items were stamped.
std::int64_t SqliteStorage::ClearPostbox(std::string_view uuid, std::int64_t now) {
  Lease c = Acquire();
  return Write(c, [&] { return ClearPostboxIn(*c, uuid, now); });
}

// Undoes clears made at or after `since`. After clears at 100 and 200, a `since` of 150 reopens
// just the items of the second. Items never cleared hold NULL, which no comparison matches. A
// reopened item keeps its old expiry, so OpenPostbox may still leave it out.
std::int64_t SqliteStorage::RestoreClearedPostbox(std::string_view uuid, std::int64_t since) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare("UPDATE postbox_items SET cleared_at = NULL WHERE uuid = ? AND cleared_at >= ?");
    Bind(s, 1, uuid);
    Bind(s, 2, since);
    c->Step(s);
    return static_cast<std::int64_t>(c->Changes());
  });
}

// Counts with the same conditions as OpenPostbox; the two must change together, or the count will
// no longer agree with the list.
std::int64_t SqliteStorage::CountOpenPostbox(std::string_view uuid, std::int64_t now) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare(
      "SELECT count(*) FROM postbox_items WHERE uuid = ? AND used_at IS NULL AND cleared_at IS NULL AND expires_at > ?");
  Bind(q, 1, uuid);
  Bind(q, 2, now);
  const std::int64_t n = c->Step(q) ? sqlite3_column_int64(q, 0) : 0;
  sqlite3_reset(q);
  return n;
}

std::vector<std::string> SqliteStorage::AllPlayerIds() {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare("SELECT uuid FROM players ORDER BY created_at, uuid");
  std::vector<std::string> out;
  while (c->Step(q)) out.push_back(Column(q, 0));
  return out;
}

// Adds a news thread and returns the id the database gave it; the id in the row passed in is not
// read.
std::int64_t SqliteStorage::AddThread(const ThreadRow& thread) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare(
        "INSERT INTO news_threads (language, section, title, url, created_at) VALUES (?, ?, ?, ?, ?) RETURNING id");
    Bind(s, 1, thread.language);
    Bind(s, 2, thread.section);
    Bind(s, 3, thread.title);
    Bind(s, 4, thread.url);
    Bind(s, 5, thread.createdAt);
    const std::int64_t id = c->Step(s) ? sqlite3_column_int64(s, 0) : 0;
    // Runs the statement to its end, because the COMMIT that follows would fail with the insert
    // still in progress.
    while (c->Step(s)) {
    }
    return id;
  });
}

// Lists the newest threads of one language and section; the higher id comes first when two were
// created in the same second. SQLite reads a negative limit as no limit.
std::vector<ThreadRow> SqliteStorage::ListThreads(std::string_view language, std::string_view section,
                                                  std::int64_t limit) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare(
      "SELECT id, language, section, title, url, created_at FROM news_threads WHERE language = ? AND section = ? "
      "ORDER BY created_at DESC, id DESC LIMIT ?");
  Bind(q, 1, language);
  Bind(q, 2, section);
  Bind(q, 3, limit);
  std::vector<ThreadRow> out;
  while (c->Step(q)) {
    out.push_back({sqlite3_column_int64(q, 0), Column(q, 1), Column(q, 2), Column(q, 3), Column(q, 4),
                   sqlite3_column_int64(q, 5)});
  }
  return out;
}

// Lists threads of all languages and sections in id order, with no limit.
std::vector<ThreadRow> SqliteStorage::AllThreads() {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare("SELECT id, language, section, title, url, created_at FROM news_threads ORDER BY id");
  std::vector<ThreadRow> out;
  while (c->Step(q)) {
    out.push_back({sqlite3_column_int64(q, 0), Column(q, 1), Column(q, 2), Column(q, 3), Column(q, 4),
                   sqlite3_column_int64(q, 5)});
  }
  return out;
}

bool SqliteStorage::RemoveThread(std::int64_t id) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare("DELETE FROM news_threads WHERE id = ?");
    Bind(s, 1, id);
    c->Step(s);
    return c->Changes() == 1;
  });
}

// Adds a ranking without any season; AddSeason needs it to exist first. False on a conflict with a
// stored ranking, whose title stays as it was.
bool SqliteStorage::AddRanking(std::string_view uid, std::string_view title, std::int64_t now) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare("INSERT INTO rankings (uid, title, created_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
    Bind(s, 1, uid);
    Bind(s, 2, title);
    Bind(s, 3, now);
    c->Step(s);
    return c->Changes() == 1;
  });
}

// Selects a constant, since only the presence of a row matters.
bool SqliteStorage::RankingExists(std::string_view uid) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare("SELECT 1 FROM rankings WHERE uid = ?");
  Bind(q, 1, uid);
  const bool found = c->Step(q);
  sqlite3_reset(q);
  return found;
}

std::vector<std::pair<std::string, std::string>> SqliteStorage::ListRankings() {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare("SELECT uid, title FROM rankings ORDER BY created_at, uid");
  std::vector<std::pair<std::string, std::string>> out;
  while (c->Step(q)) out.emplace_back(Column(q, 0), Column(q, 1));
  return out;
}

// Adds a season to an existing ranking. False covers two cases the caller cannot tell apart: the
// ranking is unknown, or the season conflicts with one already there.
bool SqliteStorage::AddSeason(std::string_view uid, std::int32_t season, std::int64_t startsAt, std::int64_t endsAt) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare(
        "INSERT INTO ranking_seasons (ranking_uid, season, starts_at, ends_at) SELECT ?, ?, ?, ? "
        "WHERE EXISTS (SELECT 1 FROM rankings WHERE uid = ?1) ON CONFLICT DO NOTHING");
    // The four plain "?" take the numbers 1 to 4, and the ?1 in the EXISTS test uses the first
    // again, so the uid is bound once for both places.
    Bind(s, 1, uid);
    // Widened by hand because Bind has overloads for 64-bit integers and doubles; a 32-bit value
    // converts equally well to both and the call would be ambiguous.
    Bind(s, 2, std::int64_t{season});
    Bind(s, 3, startsAt);
    Bind(s, 4, endsAt);
    c->Step(s);
    return c->Changes() == 1;
  });
}

// The season running at `now`, with its end. The start counts and the end does not: for seasons
// from 100 to 200 and from 200 to 300, second 200 belongs to the later one. If seasons overlap,
// the highest number wins; nullopt between seasons.
std::optional<std::pair<std::int32_t, std::int64_t>> SqliteStorage::CurrentSeason(std::string_view uid, std::int64_t now) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare(
      "SELECT season, ends_at FROM ranking_seasons WHERE ranking_uid = ? AND starts_at <= ?2 AND ?2 < ends_at "
      "ORDER BY season DESC LIMIT 1");
  Bind(q, 1, uid);
  Bind(q, 2, now);
  if (!c->Step(q)) return std::nullopt;
  std::pair<std::int32_t, std::int64_t> season{sqlite3_column_int(q, 0), sqlite3_column_int64(q, 1)};
  sqlite3_reset(q);
  return season;
}

// Keeps one record per player and season. A later call replaces the score, even with a lower one,
// and renews updated_at, which decides the order of equal scores.
void SqliteStorage::RecordScore(std::string_view uid, std::int32_t season, std::string_view uuid,
                                std::string_view country, double score, std::string_view playerData, std::int64_t now) {
  Lease c = Acquire();
  Write(c, [&] {
    sqlite3_stmt* s = c->Prepare(
        "INSERT INTO ranking_records (ranking_uid, season, uuid, country, score, player_data, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (ranking_uid, season, uuid) DO UPDATE SET country = excluded.country, "
        "score = excluded.score, player_data = excluded.player_data, updated_at = excluded.updated_at");
    Bind(s, 1, uid);
    Bind(s, 2, std::int64_t{season});
    Bind(s, 3, uuid);
    Bind(s, 4, country);
    Bind(s, 5, score);
    Bind(s, 6, playerData);
    Bind(s, 7, now);
    c->Step(s);
  });
}

// Gives the winner of each finished season, latest season first; `limit` counts seasons. Seasons
// numbered 0 or below are left out, and a season without records adds no row. The inner query
// picks the winner with the same tie-break as RankingOrder, so both name the same leader.
std::vector<RankingRow> SqliteStorage::PastSeasonsTop(std::string_view uid, std::int64_t now, std::int64_t limit) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare(
      "SELECT p.pseudonym, p.nickname, r.country, r.score, r.player_data, r.season, r.updated_at "
      "FROM ranking_seasons s JOIN ranking_records r ON r.ranking_uid = s.ranking_uid AND r.season = s.season "
      "JOIN players p ON p.uuid = r.uuid WHERE s.ranking_uid = ?1 AND s.season > 0 AND s.ends_at <= ?2 AND r.uuid = "
      "(SELECT b.uuid FROM ranking_records b WHERE b.ranking_uid = s.ranking_uid AND b.season = s.season "
      "ORDER BY b.score DESC, b.updated_at, b.uuid LIMIT 1) ORDER BY s.season DESC LIMIT ?3");
  Bind(q, 1, uid);
  // A season counts as finished from the second it ends (ends_at <= now), exactly when
  // CurrentSeason stops returning it.
  Bind(q, 2, now);
  Bind(q, 3, limit);
  std::vector<RankingRow> out;
  while (c->Step(q)) {
    out.push_back({Column(q, 0), Column(q, 1), Column(q, 2), sqlite3_column_double(q, 3), Column(q, 4),
                   sqlite3_column_int(q, 5), sqlite3_column_int64(q, 6)});
  }
  return out;
}

// The top of one season, best score first. Of equal scores the one recorded earlier ranks higher,
// then the smaller uuid, so the order is always definite. An empty country text takes in all
// countries.
std::vector<RankingRow> SqliteStorage::RankingOrder(std::string_view uid, std::int32_t season, std::string_view country,
                                                    std::int64_t limit) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare(
      "SELECT p.pseudonym, p.nickname, r.country, r.score, r.player_data, r.season, r.updated_at "
      "FROM ranking_records r JOIN players p ON p.uuid = r.uuid "
      "WHERE r.ranking_uid = ?1 AND r.season = ?2 AND (?3 = '' OR r.country = ?3) "
      "ORDER BY r.score DESC, r.updated_at, r.uuid LIMIT ?4");
  Bind(q, 1, uid);
  Bind(q, 2, std::int64_t{season});
  Bind(q, 3, country);
  Bind(q, 4, limit);
  std::vector<RankingRow> out;
  while (c->Step(q)) {
    out.push_back({Column(q, 0), Column(q, 1), Column(q, 2), sqlite3_column_double(q, 3), Column(q, 4),
                   sqlite3_column_int(q, 5), sqlite3_column_int64(q, 6)});
  }
  return out;
}

// Finds a player's place without reading the whole ranking: it counts the records that sort before
// the player's own. The comparison must mirror the ORDER BY of RankingOrder, or the rank shown
// would differ from the position in the list.
OwnRank SqliteStorage::RankOf(std::string_view uid, std::int32_t season, std::string_view country, std::string_view uuid) {
  Lease c = Acquire();
  OwnRank own;
  // One read transaction around the queries makes them see the same state; otherwise a score
  // recorded in between could give a rank above the total. A plain BEGIN takes no write lock, so
  // writers are not held up.
  c->Exec("BEGIN");
  try {
    sqlite3_stmt* total = c->Prepare(
        "SELECT count(*) FROM ranking_records WHERE ranking_uid = ?1 AND season = ?2 AND (?3 = '' OR country = ?3)");
    Bind(total, 1, uid);
    Bind(total, 2, std::int64_t{season});
    Bind(total, 3, country);
    own.total = c->Step(total) ? sqlite3_column_int64(total, 0) : 0;
    sqlite3_reset(total);
    sqlite3_stmt* mine = c->Prepare(
        "SELECT p.pseudonym, p.nickname, r.country, r.score, r.player_data, r.season, r.updated_at "
        "FROM ranking_records r JOIN players p ON p.uuid = r.uuid "
        "WHERE r.ranking_uid = ?1 AND r.season = ?2 AND r.uuid = ?3");
    Bind(mine, 1, uid);
    Bind(mine, 2, std::int64_t{season});
    Bind(mine, 3, uuid);
    // The player's record is looked up without the country, which is compared afterwards.
    if (c->Step(mine)) {
      own.row = RankingRow{Column(mine, 0), Column(mine, 1), Column(mine, 2), sqlite3_column_double(mine, 3),
                           Column(mine, 4), sqlite3_column_int(mine, 5), sqlite3_column_int64(mine, 6)};
    }
    sqlite3_reset(mine);
    // With a country given, a player recorded under another one has no rank there.
    if (own.row && (country.empty() || own.row->country == country)) {
      sqlite3_stmt* above = c->Prepare(
          "SELECT count(*) FROM ranking_records WHERE ranking_uid = ?1 AND season = ?2 AND (?3 = '' OR country = ?3) "
          "AND (score > ?4 OR (score = ?4 AND (updated_at < ?5 OR (updated_at = ?5 AND uuid < ?6))))");
      Bind(above, 1, uid);
      Bind(above, 2, std::int64_t{season});
      Bind(above, 3, country);
      // The score goes back just as it was read from the database, so the equality test for ties
      // is exact.
      Bind(above, 4, own.row->score);
      Bind(above, 5, own.row->updatedAt);
      Bind(above, 6, uuid);
      // For a player with 40 points from second 8, against 50 from second 10 and 40 from second 5,
      // both others sort before it: the count is 2 and the rank 3.
      own.rank = 1 + (c->Step(above) ? sqlite3_column_int64(above, 0) : 0);
      sqlite3_reset(above);
    } else {
      // Drops the row of a player from another country, so the caller gets no row and the default
      // rank, while the total still counts the country asked for.
      own.row.reset();
    }
    c->Exec("COMMIT");
  } catch (...) {
    // Called directly and its result ignored: Exec could throw here and replace the exception that
    // is passed on below.
    sqlite3_exec(c->Raw(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return own;
}

// Lists players by last activity, the most recent first, blocked ones included.
std::vector<PlayerRow> SqliteStorage::ListPlayers(std::int64_t limit) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare(
      "SELECT uuid, nickname, version, platform, pseudonym, created_at, seen_at, blocked FROM players "
      "ORDER BY seen_at DESC, uuid LIMIT ?");
  Bind(q, 1, limit);
  std::vector<PlayerRow> out;
  while (c->Step(q)) out.push_back(ReadPlayer(q));
  return out;
}

// Changes the flag and nothing else: the player's tokens are left to RevokeTokens. True when the
// player exists, even if the flag already had this value.
bool SqliteStorage::SetBlocked(std::string_view uuid, bool blocked) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare("UPDATE players SET blocked = ? WHERE uuid = ?");
    Bind(s, 1, std::int64_t{blocked ? 1 : 0});
    Bind(s, 2, uuid);
    c->Step(s);
    return c->Changes() == 1;
  });
}

// Returns how many tokens this call revoked. Those revoked before are not counted, so a second
// call in a row returns 0.
std::int64_t SqliteStorage::RevokeTokens(std::string_view uuid) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare("UPDATE tokens SET revoked = 1 WHERE uuid = ? AND revoked = 0");
    Bind(s, 1, uuid);
    c->Step(s);
    return static_cast<std::int64_t>(c->Changes());
  });
}

// Keeps one row per player and product. A repeat sets the new end and does not add to the old one,
// so an earlier end shortens the subscription.
void SqliteStorage::AddSubscription(std::string_view uuid, std::string_view product, std::int64_t endsAt) {
  Lease c = Acquire();
  Write(c, [&] {
    sqlite3_stmt* s = c->Prepare(
        "INSERT INTO subscriptions (uuid, product, ends_at) VALUES (?, ?, ?) "
        "ON CONFLICT (uuid, product) DO UPDATE SET ends_at = excluded.ends_at");
    Bind(s, 1, uuid);
    Bind(s, 2, product);
    Bind(s, 3, endsAt);
    c->Step(s);
  });
}

// Lists subscriptions still running at `now`; one whose end equals `now` is over.
std::vector<std::pair<std::string, std::int64_t>> SqliteStorage::Subscriptions(std::string_view uuid, std::int64_t now) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare("SELECT product, ends_at FROM subscriptions WHERE uuid = ? AND ends_at > ? ORDER BY product");
  Bind(q, 1, uuid);
  Bind(q, 2, now);
  std::vector<std::pair<std::string, std::int64_t>> out;
  while (c->Step(q)) out.emplace_back(Column(q, 0), sqlite3_column_int64(q, 1));
  return out;
}

// Finds a player by exact uuid or by a part of the nickname, with the uuid match first.
std::vector<PlayerRow> SqliteStorage::SearchPlayers(std::string_view text, std::int64_t limit) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare(
      "SELECT uuid, nickname, version, platform, pseudonym, created_at, seen_at, blocked FROM players "
      "WHERE uuid = ?1 OR instr(lower(nickname), lower(?1)) > 0 ORDER BY uuid = ?1 DESC, seen_at DESC, uuid LIMIT ?2");
  // instr takes the text literally, so "%" and "_" are ordinary characters, unlike with LIKE.
  // SQLite's built-in lower folds ASCII letters only, so other letters must match in case.
  Bind(q, 1, text);
  Bind(q, 2, limit);
  std::vector<PlayerRow> out;
  while (c->Step(q)) out.push_back(ReadPlayer(q));
  return out;
}

// Lists redemptions, newest first. An empty code or uuid text leaves that filter out, so both
// empty lists redemptions of all coupons and players.
std::vector<RedemptionRow> SqliteStorage::Redemptions(std::string_view code, std::string_view uuid, std::int64_t limit) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare(
      "SELECT code, uuid, item_code, item_count, redeemed_at FROM coupon_redemptions "
      "WHERE (?1 = '' OR code = ?1) AND (?2 = '' OR uuid = ?2) ORDER BY redeemed_at DESC, code, uuid LIMIT ?3");
  Bind(q, 1, code);
  Bind(q, 2, uuid);
  Bind(q, 3, limit);
  std::vector<RedemptionRow> out;
  while (c->Step(q)) {
    out.push_back({Column(q, 0), Column(q, 1), Column(q, 2), sqlite3_column_int64(q, 3), sqlite3_column_int64(q, 4)});
  }
  return out;
}

// Changes a coupon's limit, end and disabled flag, but only if those three still are as the caller
// last saw them. If another operator has raised the limit from 100 to 200 meanwhile, a change
// based on 100 matches no row and returns false instead of overwriting it.
bool SqliteStorage::UpdateCoupon(const CouponRow& seen, const CouponRow& changed) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare(
        "UPDATE coupons SET total_limit = ?, ends_at = ?, disabled = ? "
        "WHERE code = ? AND total_limit = ? AND ends_at = ? AND disabled = ?");
    Bind(s, 1, changed.totalLimit);
    Bind(s, 2, changed.endsAt);
    Bind(s, 3, std::int64_t{changed.disabled ? 1 : 0});
    // The coupon is found by the code in `seen`; the code and other fields of `changed` are not
    // read. The used count is not compared, so redemptions in between do not stand in the way.
    Bind(s, 4, seen.code);
    Bind(s, 5, seen.totalLimit);
    Bind(s, 6, seen.endsAt);
    Bind(s, 7, std::int64_t{seen.disabled ? 1 : 0});
    c->Step(s);
    return c->Changes() == 1;
  });
}

// Lists the seasons of a ranking, highest number first, whether past, running or still to come.
std::vector<SeasonRow> SqliteStorage::ListSeasons(std::string_view uid) {
  Lease c = Acquire();
  sqlite3_stmt* q =
      c->Prepare("SELECT season, starts_at, ends_at FROM ranking_seasons WHERE ranking_uid = ? ORDER BY season DESC");
  Bind(q, 1, uid);
  std::vector<SeasonRow> out;
  while (c->Step(q)) out.push_back({sqlite3_column_int(q, 0), sqlite3_column_int64(q, 1), sqlite3_column_int64(q, 2)});
  return out;
}

// Ends a season early. False when it is unknown or has already ended, so an end in the past is
// never moved.
bool SqliteStorage::EndSeason(std::string_view uid, std::int32_t season, std::int64_t now) {
  Lease c = Acquire();
  return Write(c, [&] {
    // A season that has not started yet ends as it starts, so it never runs.
    sqlite3_stmt* s = c->Prepare(
        "UPDATE ranking_seasons SET ends_at = max(starts_at, ?3) WHERE ranking_uid = ?1 AND season = ?2 AND ends_at > ?3");
    Bind(s, 1, uid);
    Bind(s, 2, std::int64_t{season});
    // For a season from 100 to 200, ending it at 150 sets the end to 150, and CurrentSeason no
    // longer returns it from that second on. Ending it at 50 sets the end to 100, equal to its
    // start, which leaves no second in which it runs.
    Bind(s, 3, now);
    c->Step(s);
    return c->Changes() == 1;
  });
}

// Removes one player's record from a season, named by the pseudonym that ranking rows carry. An
// unknown pseudonym makes the subquery NULL, which equals no uuid, so nothing is deleted and the
// result is false. The player can be recorded again by RecordScore.
bool SqliteStorage::RemoveRankingRecord(std::string_view uid, std::int32_t season, std::string_view pseudonym) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare(
        "DELETE FROM ranking_records WHERE ranking_uid = ? AND season = ? AND uuid = "
        "(SELECT uuid FROM players WHERE pseudonym = ?)");
    Bind(s, 1, uid);
    Bind(s, 2, std::int64_t{season});
    Bind(s, 3, pseudonym);
    c->Step(s);
    return c->Changes() == 1;
  });
}

// Counts players seen, records updated and coupons redeemed at or after `since`. All three counts
// come from one statement and so from the same state of the database.
ActivityCounts SqliteStorage::Activity(std::int64_t since) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare(
      "SELECT (SELECT count(*) FROM players WHERE seen_at >= ?1), (SELECT count(*) FROM records WHERE updated_at >= ?1), "
      "(SELECT count(*) FROM coupon_redemptions WHERE redeemed_at >= ?1)");
  Bind(q, 1, since);
  ActivityCounts counts;
  if (c->Step(q)) {
    counts = {sqlite3_column_int64(q, 0), sqlite3_column_int64(q, 1), sqlite3_column_int64(q, 2)};
    sqlite3_reset(q);
  }
  return counts;
}

// Stores the password hash as handed in; no hashing happens here. False when the operator
// conflicts with one already stored, whose role and hash stay as they were.
bool SqliteStorage::AddOperator(const OperatorRow& row) {
  Lease c = Acquire();
  return Write(c, [&] {
    sqlite3_stmt* s = c->Prepare(
        "INSERT INTO operators (name, role, password_hash, created_at) VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING");
    Bind(s, 1, row.name);
    Bind(s, 2, row.role);
    Bind(s, 3, row.passwordHash);
    Bind(s, 4, row.createdAt);
    c->Step(s);
    return c->Changes() == 1;
  });
}

// Returns the stored hash along with the role, unlike ListOperators. The name must match exactly
// as the column compares it.
std::optional<OperatorRow> SqliteStorage::FindOperator(std::string_view name) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare("SELECT name, role, password_hash, created_at FROM operators WHERE name = ?");
  Bind(q, 1, name);
  if (!c->Step(q)) return std::nullopt;
  OperatorRow row{Column(q, 0), Column(q, 1), Column(q, 2), sqlite3_column_int64(q, 3)};
  sqlite3_reset(q);
  return row;
}

std::vector<OperatorRow> SqliteStorage::ListOperators() {
  Lease c = Acquire();
  // The hashes stay in the database: a list never needs them.
  sqlite3_stmt* q = c->Prepare("SELECT name, role, created_at FROM operators ORDER BY name");
  // This query has no hash column, so the creation time is column 2 here and column 3 in
  // FindOperator.
  std::vector<OperatorRow> out;
  while (c->Step(q)) out.push_back({Column(q, 0), Column(q, 1), "", sqlite3_column_int64(q, 2)});
  return out;
}

// Adds an entry to the audit trail. The id in the row passed in is not read.
void SqliteStorage::AddAudit(const AuditRow& row) {
  Lease c = Acquire();
  Write(c, [&] {
    sqlite3_stmt* s = c->Prepare(
        "INSERT INTO audit_trail (at, actor, action, target, before_value, after_value) VALUES (?, ?, ?, ?, ?, ?)");
    Bind(s, 1, row.at);
    Bind(s, 2, row.actor);
    Bind(s, 3, row.action);
    Bind(s, 4, row.target);
    Bind(s, 5, row.before);
    Bind(s, 6, row.after);
    c->Step(s);
  });
}

// Lists the latest entries first. The order follows the id and not the time, so entries of the
// same second still have a fixed order.
std::vector<AuditRow> SqliteStorage::ListAudit(std::int64_t limit) {
  Lease c = Acquire();
  sqlite3_stmt* q = c->Prepare(
      "SELECT id, at, actor, action, target, before_value, after_value FROM audit_trail ORDER BY id DESC LIMIT ?");
  Bind(q, 1, limit);
  std::vector<AuditRow> out;
  while (c->Step(q)) {
    out.push_back({sqlite3_column_int64(q, 0), sqlite3_column_int64(q, 1), Column(q, 2), Column(q, 3), Column(q, 4),
                   Column(q, 5), Column(q, 6)});
  }
  return out;
}

}  // namespace anvil::server

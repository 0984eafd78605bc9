/*
 * Answers four form-posting endpoints that register and sign in named accounts and devices,
 * keeping both in an SQLite database and handing out signed identity tokens. A request enters
 * through Handle, which matches the path, checks the form strictly and passes plain strings to one
 * method per endpoint; both ways of signing in end in Issue, which signs the token. The methods
 * share one database connection under a mutex, and storage failures travel as exceptions that
 * Handle turns into a 503. LoadSigningKey stands apart: it reads from a file the seed that the
 * constructor requires.
 */
#include "server/IdentityProvider.h"

#include <sodium.h>

#include <cctype>
#include <stdexcept>

#include "platform/AtomicFile.h"
#include "platform/IdentityToken.h"
#include "server/Form.h"
#include "server/PasswordHash.h"

namespace anvil::server {
namespace {

// A display name: 1 to 32 bytes of UTF-8 without control characters.
bool ValidName(std::string_view name) {
  // The limit counts bytes, not characters: 16 two-byte letters already fill the 32.
  if (name.empty() || name.size() > 32 || !IsValidUtf8(name)) return false;
  for (char c : name) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
    // character without the cast.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// A device secret is 32 random bytes, so a fast hash keeps it as well as a slow one would: BLAKE2b.
std::array<std::uint8_t, 32> SecretHash(std::span<const std::uint8_t> secret) {
  // The 32-byte length is also the length SignInDevice demands of the stored blob, so a change
  // here would shut out devices already registered.
  std::array<std::uint8_t, 32> out{};
  crypto_generichash(out.data(), out.size(), secret.data(), secret.size(), nullptr, 0);
  return out;
}

}  // namespace

IdentityProvider::IdentityProvider(const std::filesystem::path& db, const Bytes& signingSeed, std::string audience,
                                   Clock clock, std::int64_t tokenLifetimeSeconds)
    : seed_(signingSeed), audience_(std::move(audience)), clock_(std::move(clock)), tokenLifetime_(tokenLifetimeSeconds) {
  // A positive result means the library was already initialised, so only a negative one is a
  // failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  // Deriving the public key doubles as the check on the seed, before the database is touched.
  const auto publicKey = Crypto::Ed25519PublicKey(seed_);
  if (!publicKey) throw std::runtime_error("the signing key is not 32 bytes");
  publicKey_ = *publicKey;
  if (sqlite3_open_v2(db.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails, and the message belongs to it, so
    // the text is copied before the handle is closed. A null handle means it could not be
    // allocated.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open the accounts database " + db.string() + ": " + message);
  }
  // A statement that meets another connection's lock retries for up to 5 seconds before it fails.
  sqlite3_busy_timeout(db_, 5000);
  Exec("PRAGMA journal_mode = WAL");
  // The primary key on user is what the ON CONFLICT clause in Register relies on.
  Exec("CREATE TABLE IF NOT EXISTS identity_accounts (user TEXT PRIMARY KEY, user_id TEXT NOT NULL UNIQUE, "
       "password_hash TEXT NOT NULL, created_at INTEGER NOT NULL)");
  // Names are not unique here, so two devices may carry the same one; device_id and user_id tell
  // them apart.
  Exec("CREATE TABLE IF NOT EXISTS identity_devices (device_id TEXT PRIMARY KEY, user_id TEXT NOT NULL UNIQUE, "
       "secret_hash BLOB NOT NULL, name TEXT NOT NULL, created_at INTEGER NOT NULL)");
  // The decoy is made once, from random bytes that are then dropped, and is ready for each sign-in
  // with an unknown name.
  const auto decoy = Crypto::RandomBytes(32);
  const auto decoyHash = decoy ? HashPassword(Crypto::Hex(*decoy)) : std::nullopt;
  if (!decoyHash) throw std::runtime_error("cannot hash a password");
  decoyHash_ = *decoyHash;
}

IdentityProvider::~IdentityProvider() { sqlite3_close(db_); }

// For statements without parameters or rows. SQLite allocates the error text, so it is copied and
// freed before the throw.
void IdentityProvider::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("accounts database: " + text);
  }
}

ServiceReply IdentityProvider::Handle(std::string_view path, std::string_view body) {
  enum class Kind { Register, SignIn, RegisterDevice, SignInDevice };
  struct Route {
    std::string_view path;
    Kind kind;
    std::string_view first, second;  // the two fields of the form
  };
  // An empty second field marks a form with one field. The lookups below test for it, so that a
  // form field with an empty name is refused as unknown instead of matching it.
  static constexpr Route kRoutes[] = {
      {"/identity/register", Kind::Register, "user", "password"},
      {"/identity/sign_in", Kind::SignIn, "user", "password"},
      {"/identity/register_device", Kind::RegisterDevice, "name", ""},
      {"/identity/sign_in_device", Kind::SignInDevice, "device_id", "device_secret"},
  };
  const Route* route = nullptr;
  for (const Route& r : kRoutes) {
    if (r.path == path) route = &r;
  }
  if (!route) return Service::ErrorReply(404, "UNKNOWN_ENDPOINT");
  const auto fields = ParseForm(body);
  if (!fields) return Service::ErrorReply(400, "FORM_MALFORMED");
  std::optional<std::string> first, second;
  for (const auto& [name, value] : *fields) {
    std::optional<std::string>* slot = name == route->first                           ? &first
                                       : !route->second.empty() && name == route->second ? &second
                                                                                         : nullptr;
    if (!slot) return Service::ErrorReply(400, "FIELD_UNKNOWN");
    // This asks whether the field was seen, not whether it has text: "user=&user=bob" is refused
    // as repeated, and a single "user=" counts as present.
    if (*slot) return Service::ErrorReply(400, "FIELD_REPEATED");
    *slot = value;
  }
  // Past this point second holds a value on each two-field route, which the dereferences below
  // depend on.
  if (!first || (!route->second.empty() && !second)) return Service::ErrorReply(400, "FIELD_MISSING");
  try {
    switch (route->kind) {
      // Device requests leave here because the account name and password rules below do not apply
      // to their fields.
      case Kind::RegisterDevice:
        return RegisterDevice(*first);
      case Kind::SignInDevice:
        return SignInDevice(*first, *second);
      case Kind::Register:
      case Kind::SignIn:
        break;
    }
    // Registration and sign-in both go on with the normalized name, so the stored key, the lookup
    // and the throttle agree on one spelling.
    const auto normalized = NormalizeAccountName(*first);
    if (!normalized) return Service::ErrorReply(400, "USER_INVALID");
    // The bounds hold for sign-in too, so a password outside them is refused before any hashing
    // and without counting as a failed attempt.
    if (second->size() < kMinPassword || second->size() > kMaxPassword) {
      return Service::ErrorReply(400, "PASSWORD_INVALID");
    }
    return route->kind == Kind::Register ? Register(*normalized, *second) : SignIn(*normalized, *second);
  } catch (const std::exception&) {
    return Service::ErrorReply(503, "STORAGE_UNAVAILABLE");
  }
}

ServiceReply IdentityProvider::Register(const std::string& user, const std::string& password) {
  // Hashing is slow by design, so it is done before the lock is taken and does not hold up other
  // database work.
  const auto hash = HashPassword(password);
  const auto idBytes = Crypto::RandomBytes(16);
  if (!hash || !idBytes) return Service::ErrorReply(500, "INTERNAL_ERROR");
  const std::string userId = "u-" + Crypto::Hex(*idBytes);
  // The lock is held until the return because sqlite3_changes and sqlite3_errmsg report on the
  // connection's latest call, which another thread could otherwise replace.
  std::lock_guard lock(dbMutex_);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db_,
                     "INSERT INTO identity_accounts (user, user_id, password_hash, created_at) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT (user) DO NOTHING",
                     -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, user.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 2, userId.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 3, hash->c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(statement, 4, clock_());
  const int rc = sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  // A taken name makes the insert finish normally with no row changed. Check and insert are thus
  // one statement, and of two simultaneous registrations of a name just one succeeds.
  if (sqlite3_changes(db_) == 0) return Service::ErrorReply(409, "USER_TAKEN");
  return Service::JsonReply({{"user", user}, {"user_id", userId}});
}

// An empty result means that no such user exists; a failed query throws instead, so that it is not
// mistaken for an unknown name.
std::optional<IdentityProvider::Account> IdentityProvider::FindAccount(const std::string& user) {
  std::lock_guard lock(dbMutex_);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db_, "SELECT user_id, password_hash FROM identity_accounts WHERE user = ?", -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, user.c_str(), -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(statement);
  std::optional<Account> account;
  if (rc == SQLITE_ROW) {
    // The column pointers die with sqlite3_finalize, so the account is built first.
    account = Account{reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                      reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))};
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  return account;
}

ServiceReply IdentityProvider::SignIn(const std::string& user, const std::string& password) {
  const std::int64_t now = clock_();
  // The wait is checked first, so a throttled attempt costs neither a query nor a password hash.
  if (const std::int64_t wait = throttle_.WaitFor(user, now); wait > 0) {
    // The usual error body is parsed and extended, so this reply keeps the common shape and gains
    // only retry_after.
    nlohmann::json body = nlohmann::json::parse(Service::ErrorReply(429, "SIGN_IN_THROTTLED").body);
    body["error"]["retry_after"] = wait;
    return {429, body.dump()};
  }
  const auto account = FindAccount(user);
  // An unknown user costs a hash check too, and gets the refusal of a wrong password.
  const bool matches = PasswordMatches(account ? account->passwordHash : decoyHash_, password);
  // The account is tested as well as the match, since the decoy hash belongs to nobody. Failures
  // count against unknown names too.
  if (!account || !matches) {
    throttle_.Failed(user, now);
    return Service::ErrorReply(401, "SIGN_IN_REFUSED");
  }
  throttle_.Succeeded(user);
  return Issue(account->userId, user, now);
}

// The expiry is the same in the token and the reply: with now at 1000 and a lifetime of 3600, both
// say 4600.
ServiceReply IdentityProvider::Issue(const std::string& userId, const std::string& name, std::int64_t now) {
  const auto token = SignIdentityToken({userId, name, audience_, now, now + tokenLifetime_}, seed_);
  if (!token) return Service::ErrorReply(500, "INTERNAL_ERROR");
  return Service::JsonReply({{"user_id", userId}, {"name", name}, {"token", *token}, {"expires_at", now + tokenLifetime_}});
}

// The reply is the one time the secret leaves the server; the table keeps just its hash, so a lost
// secret cannot be recovered from it.
ServiceReply IdentityProvider::RegisterDevice(const std::string& name) {
  if (!ValidName(name)) return Service::ErrorReply(400, "NAME_INVALID");
  const auto idBytes = Crypto::RandomBytes(16);
  const auto userBytes = Crypto::RandomBytes(16);
  const auto secret = Crypto::RandomBytes(32);
  if (!idBytes || !userBytes || !secret) return Service::ErrorReply(500, "INTERNAL_ERROR");
  const std::string deviceId = "d-" + Crypto::Hex(*idBytes);
  const std::string userId = "u-" + Crypto::Hex(*userBytes);
  const auto hash = SecretHash(*secret);
  std::lock_guard lock(dbMutex_);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db_,
                     "INSERT INTO identity_devices (device_id, user_id, secret_hash, name, created_at) "
                     "VALUES (?, ?, ?, ?, ?)",
                     -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, deviceId.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 2, userId.c_str(), -1, SQLITE_TRANSIENT);
  // The hash may contain zero bytes, so it is bound as a blob with its explicit length.
  sqlite3_bind_blob(statement, 3, hash.data(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 4, name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(statement, 5, clock_());
  const int rc = sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  return Service::JsonReply(
      {{"device_id", deviceId}, {"device_secret", Crypto::Hex(*secret)}, {"user_id", userId}, {"name", name}});
}

ServiceReply IdentityProvider::SignInDevice(const std::string& deviceId, const std::string& secretHex) {
  const auto secret = secretHex.size() == 64 ? Crypto::HexDecode(secretHex) : std::nullopt;
  // A malformed secret or oversized id gets the same refusal as a wrong secret. Issued ids have 34
  // characters, "d-" and 32 hex digits, well within the limit.
  if (deviceId.size() > 64 || !secret) return Service::ErrorReply(401, "SIGN_IN_REFUSED");
  const auto given = SecretHash(*secret);
  std::string userId, name;
  bool matches = false;
  {
    std::lock_guard lock(dbMutex_);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, "SELECT user_id, name, secret_hash FROM identity_devices WHERE device_id = ?", -1,
                       &statement, nullptr);
    sqlite3_bind_text(statement, 1, deviceId.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    // The length is checked first because the comparison below reads 32 bytes from the column
    // whatever it holds.
    if (rc == SQLITE_ROW && sqlite3_column_bytes(statement, 2) == static_cast<int>(given.size())) {
      userId = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
      // sodium_memcmp takes the same time wherever the bytes differ, and returns 0 when they are
      // equal.
      matches = sodium_memcmp(sqlite3_column_blob(statement, 2), given.data(), given.size()) == 0;
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  if (!matches) return Service::ErrorReply(401, "SIGN_IN_REFUSED");
  // The lock's block has ended, so signing does not keep other requests from the database.
  return Issue(userId, name, clock_());
}

// Returns the 32-byte seed, or nothing with the reason in error; error may be null when the caller
// does not want it.
std::optional<Bytes> LoadSigningKey(const std::filesystem::path& file, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Bytes> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::error_code ec;
  const auto mode = std::filesystem::status(file, ec).permissions();
  using std::filesystem::perms;
  if (ec) return fail("cannot read the signing key file " + file.string() + ": " + ec.message());
  // Any permission bit for group or others is refused: 0640 leaves 0040 under the mask and fails,
  // while 0600 and 0400 leave nothing and pass.
  if ((mode & (perms::group_all | perms::others_all)) != perms::none) {
    return fail("the signing key file " + file.string() + " may be used by other users; make it the server user's own (chmod 600)");
  }
  const FileRead read = ReadWholeFile(file, 4096);
  if (!read.status.ok()) return fail("cannot read the signing key file " + file.string() + ": " + read.status.message);
  // Trailing white space is dropped, so 64 digits and a newline, 65 bytes, still pass; leading
  // space is kept and fails the length check.
  std::string text = read.bytes;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  auto seed = text.size() == 64 ? Crypto::HexDecode(text) : std::nullopt;
  if (!seed) return fail("the signing key file " + file.string() + " must hold 64 hexadecimal digits (openssl rand -hex 32)");
  return seed;
}

}  // namespace anvil::server

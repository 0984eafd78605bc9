/*
 * Reads the server's KEY=VALUE settings and turns them into a checked ServerSettings, or into one
 * error text that names the origin. LoadServerSettings checks the file's permissions, reads it and
 * hands the bytes to ParseServerSettings. That first collects every line into a map, refusing
 * unknown and repeated keys, and only then looks at values: the required keys, the optional texts,
 * then a table of ranged numbers. The first problem found ends the parse, so no partly filled
 * settings reach the caller. DevelopmentKeyRefusal is a separate check on settings that have
 * already been parsed.
 */
#include "server/ServerSettings.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/ParseNumber.h"
#include "server/Cors.h"
#include "server/DevelopmentKeys.h"

namespace anvil::server {
namespace {

// Empty text fails as well, which is what refuses the empty parts ListOf keeps: the SECRET_KEY
// list "abc,,def" is rejected because of its middle part.
bool AllAlphanumeric(std::string_view text) {
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return !text.empty();
}

std::optional<std::int64_t> Whole(std::string_view text) { return ParseNumber<std::int64_t>(text); }

// The parts of a comma-separated list, spaces around them dropped; empty parts kept (and refused).
std::vector<std::string> ListOf(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    parts.emplace_back(part);
    // The last part is added before this return, so the result holds at least one part: "a," gives
    // "a" and "", and an empty text gives one empty part.
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

// Every key a server settings file may hold.
constexpr std::string_view kKnownKeys[] = {
    "SERVICE_KEY",           "CHANNEL_ID",     "SECRET_KEY",    "SOCIAL_LOGIN_PUBLIC_KEY", "DATABASE_PASSWORD",
    "REQUEST_WINDOW_SECONDS", "TOKEN_LIFETIME_SECONDS", "IDENTITY_LEEWAY_SECONDS", "RECORD_VERSIONS_KEPT",
    "THREADS",               "DB_CONNECTIONS", "SUBSCRIPTIONS_ENABLED", "MAX_ITEM_COUNT", "HTTP_QUEUE",
    "HTTP_HEADER_SECONDS",   "HTTP_BODY_SECONDS", "HTTP_IDLE_SECONDS", "HTTP_MAX_CONNECTIONS",
    "HTTP_MAX_CONNECTIONS_PER_ADDRESS", "CORS_ORIGINS", "HEALTH_DEADLINE_MS"};

// Levenshtein distance, for naming the key a misspelt one was meant to be.
std::size_t Distance(std::string_view a, std::string_view b) {
  // One row of the edit table is enough: before step i, row[j] is the distance from the first i -
  // 1 characters of a to the first j of b.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Keeps the previous row's value at j - 1, which the loop overwrites before the substitution
    // case needs it. "THREAD" against "THREADS" ends at 1, for the one added letter.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// "; did you mean KEY?" for the known key within two edits of `key`, else empty.
std::string Suggestion(std::string_view key) {
  for (std::string_view known : kKnownKeys) {
    // The first key in table order within two edits is named, even if a later one is nearer.
    if (Distance(key, known) <= 2) return "; did you mean " + std::string(known) + "?";
  }
  return "";
}

bool KnownKey(std::string_view key) {
  for (std::string_view known : kKnownKeys) {
    if (known == key) return true;
  }
  return false;
}

}  // namespace

std::span<const std::string_view> ServerSettingKeys() { return kKnownKeys; }

std::optional<ServerSettings> ParseServerSettings(std::string_view text, std::string_view origin, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ServerSettings> {
    if (error) *error = std::string(origin) + ": " + why;
    return std::nullopt;
  };
  std::map<std::string, std::string, std::less<>> values;
  int lineNumber = 0;
  std::size_t start = 0;
  // With <=, a text ending in a line feed gets one more pass over an empty last line, which the
  // break below ends. Setting start to end + 1 moves past the line feed.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Files with CRLF line ends are accepted; without this the carriage return would become part
    // of the value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') {
      if (end == text.size()) break;
      continue;
    }
    const std::size_t eq = line.find('=');
    // Only the first "=" splits the line, so a value may contain more of them. Nothing is trimmed:
    // "THREADS =4" has the key "THREADS " with its space and is refused as unknown.
    if (eq == std::string_view::npos || eq == 0) return fail("line " + std::to_string(lineNumber) + " is not KEY=VALUE");
    const std::string key(line.substr(0, eq));
    const std::string where = " (line " + std::to_string(lineNumber) + ")";
    if (!KnownKey(key)) {
      const std::string hint = Suggestion(key);
      return fail("unknown key \"" + key + "\"" + where + (hint.empty() ? "; the keys are listed in docs/server.md" : hint));
    }
    // emplace leaves an existing entry alone and reports false, so a repeated key is an error and
    // not a silent choice between two values. The message names the key but not its value.
    if (!values.emplace(key, std::string(line.substr(eq + 1))).second) return fail(key + " is given twice" + where);
    if (end == text.size()) break;
  }
  // A key that is absent and one with an empty value are treated alike: "SECRET_KEY=" is reported
  // as missing and "THREADS=" keeps the default. The pointers lead into values, which must not
  // change while they are in use.
  auto need = [&](const char* key) -> const std::string* {
    auto it = values.find(key);
    return it == values.end() || it->second.empty() ? nullptr : &it->second;
  };
  ServerSettings settings;
  const std::string* serviceKey = need("SERVICE_KEY");
  const std::string* channelId = need("CHANNEL_ID");
  const std::string* secretKey = need("SECRET_KEY");
  const std::string* publicKey = need("SOCIAL_LOGIN_PUBLIC_KEY");
  if (!serviceKey) return fail("SERVICE_KEY is missing");
  if (!channelId) return fail("CHANNEL_ID is missing");
  if (!secretKey) return fail("SECRET_KEY is missing");
  if (!publicKey) return fail("SOCIAL_LOGIN_PUBLIC_KEY is missing");
  settings.secretKeys = ListOf(*secretKey);
  // All keys are checked before one shared message is given, which describes the accepted form
  // without quoting any secret.
  bool keysRead = AllAlphanumeric(*serviceKey);
  for (const std::string& k : settings.secretKeys) keysRead = keysRead && AllAlphanumeric(k);
  if (!keysRead) {
    return fail("SERVICE_KEY and SECRET_KEY must be ASCII letters and digits (SECRET_KEY: one key, or several "
                "separated by commas during a rotation)");
  }
  for (const std::string& hex : ListOf(*publicKey)) {
    // Two hexadecimal digits make a byte, so the 64 digits asked for decode to 32 bytes.
    auto key = Crypto::HexDecode(hex);
    if (!key || key->size() != 32) {
      return fail("SOCIAL_LOGIN_PUBLIC_KEY must be 64 hexadecimal digits (or several such keys separated by commas)");
    }
    settings.socialLoginPublicKeys.push_back(std::move(*key));
  }
  // front() is valid because ListOf returns at least one part, and the check above has refused an
  // empty one.
  settings.keys = {*serviceKey, *channelId, settings.secretKeys.front()};
  if (const std::string* password = need("DATABASE_PASSWORD")) settings.databasePassword = *password;
  if (const std::string* origins = need("CORS_ORIGINS")) {
    std::string why;
    auto parsed = ParseCorsOrigins(*origins, &why);
    if (!parsed) return fail("CORS_ORIGINS: " + why);
    settings.corsOrigins = std::move(*parsed);
  }
  // One row per number: its key, its inclusive range and where the result goes. Settings that are
  // already std::int64_t are written directly; the others go through the locals below and are
  // converted after the loop.
  struct Number {
    const char* key;
    std::int64_t min, max;
    std::int64_t* out;
  };
  // These locals start from the defaults in ServerSettings and HttpLimits, so a key that is not
  // given writes its default back unchanged.
  std::int64_t versions = static_cast<std::int64_t>(settings.recordVersionsKept);
  HttpLimits& http = settings.http;
  std::int64_t threads = http.workers;
  std::int64_t connections = settings.databaseConnections;
  // Starts at 0 and not from the struct's default, so subscriptions are enabled only when the file
  // says 1.
  std::int64_t subscriptions = 0;
  std::int64_t queue = static_cast<std::int64_t>(http.queue);
  std::int64_t headerSeconds = http.headerDeadline.count(), bodySeconds = http.bodyDeadline.count();
  std::int64_t idleSeconds = http.idleTimeout.count();
  std::int64_t maxConnections = static_cast<std::int64_t>(http.maxConnections);
  std::int64_t perAddress = static_cast<std::int64_t>(http.maxConnectionsPerAddress);
  std::int64_t healthMs = settings.healthDeadline.count();
  const Number numbers[] = {{"REQUEST_WINDOW_SECONDS", 1, 86400, &settings.requestWindowSeconds},
                            {"TOKEN_LIFETIME_SECONDS", 60, 365LL * 86400, &settings.tokenLifetimeSeconds},
                            {"IDENTITY_LEEWAY_SECONDS", 0, 3600, &settings.identityLeewaySeconds},
                            {"RECORD_VERSIONS_KEPT", 0, 1000, &versions},
                            {"THREADS", 1, 1024, &threads},
                            {"DB_CONNECTIONS", 1, 256, &connections},
                            {"SUBSCRIPTIONS_ENABLED", 0, 1, &subscriptions},
                            {"MAX_ITEM_COUNT", 1, 1'000'000'000'000LL, &settings.maxItemCount},
                            {"HTTP_QUEUE", 0, 100000, &queue},
                            {"HTTP_HEADER_SECONDS", 1, 300, &headerSeconds},
                            {"HTTP_BODY_SECONDS", 1, 3600, &bodySeconds},
                            {"HTTP_IDLE_SECONDS", 1, 3600, &idleSeconds},
                            {"HTTP_MAX_CONNECTIONS", 1, 1'000'000, &maxConnections},
                            {"HTTP_MAX_CONNECTIONS_PER_ADDRESS", 1, 1'000'000, &perAddress},
                            {"HEALTH_DEADLINE_MS", 10, 10000, &healthMs}};
  for (const Number& n : numbers) {
    if (const std::string* text = need(n.key)) {
      auto value = Whole(*text);
      // The range is checked before anything is stored, which also keeps the later conversions to
      // int and std::size_t lossless: THREADS=1024 is taken, 1025 is refused.
      if (!value || *value < n.min || *value > n.max) {
        return fail(std::string(n.key) + " must be a whole number from " + std::to_string(n.min) + " to " +
                    std::to_string(n.max));
      }
      *n.out = *value;
    }
  }
  settings.recordVersionsKept = static_cast<std::size_t>(versions);
  http.workers = static_cast<int>(threads);
  http.queue = static_cast<std::size_t>(queue);
  http.headerDeadline = std::chrono::seconds(headerSeconds);
  http.bodyDeadline = std::chrono::seconds(bodySeconds);
  http.idleTimeout = std::chrono::seconds(idleSeconds);
  http.maxConnections = static_cast<std::size_t>(maxConnections);
  http.maxConnectionsPerAddress = static_cast<std::size_t>(perAddress);
  settings.healthDeadline = std::chrono::milliseconds(healthMs);
  settings.databaseConnections = static_cast<int>(connections);
  settings.subscriptionsEnabled = subscriptions == 1;
  return settings;
}

std::optional<ServerSettings> LoadServerSettings(const std::filesystem::path& file, std::string* error) {
  // The file holds the product's secrets: one that others may read is refused before it is read.
  std::error_code ec;
  const auto mode = std::filesystem::status(file, ec).permissions();
  using std::filesystem::perms;
  // Mode 0600 passes and 0640 is refused for its group read bit. If the status cannot be obtained
  // the check is skipped, and the read below decides what is reported.
  if (!ec && (mode & (perms::group_read | perms::others_read | perms::group_write | perms::others_write)) != perms::none) {
    if (error) {
      *error = "the settings file " + file.string() + " may be read or written by other users; make it the server "
               "user's own (chmod 600)";
    }
    return std::nullopt;
  }
  FileRead read = ReadWholeFile(file);
  if (!read.status.ok()) {
    if (error) *error = "cannot read the settings file " + file.string() + ": " + read.status.message;
    return std::nullopt;
  }
  return ParseServerSettings(read.bytes, file.string(), error);
}

std::optional<std::string> DevelopmentKeyRefusal(const ServerSettings& settings) {
  // One development key is enough for a refusal, even beside other keys, because an identity token
  // checked by any listed key is accepted.
  for (const Bytes& key : settings.socialLoginPublicKeys) {
    if (IsDevelopmentKey(key)) {
      return "SOCIAL_LOGIN_PUBLIC_KEY lists a development key, whose private half is published: anyone could sign "
             "in as any player. Give the public key of your identity provider (docs/deployment.md), or start with "
             "--dev on a development machine";
    }
  }
  return std::nullopt;
}

}  // namespace anvil::server

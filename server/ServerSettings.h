#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backend/Protocol.h"
#include "platform/Crypto.h"
#include "server/HttpServer.h"

namespace anvil::server {

// What anvil-server reads from its settings file of KEY=VALUE lines (the same names as the build's settings
// for the keys both share). The keys are required; the numbers have defaults.
struct ServerSettings {
  PlayORVIK::Keys keys;                // SERVICE_KEY, CHANNEL_ID, SECRET_KEY (the first of the list)
  // SECRET_KEY may list several keys, comma-separated, during a rotation: requests signed with any are
  // taken, replies are signed with the one the request used. The first is keys.secretKey.
  std::vector<std::string> secretKeys;
  // SOCIAL_LOGIN_PUBLIC_KEY: one or more Ed25519 public keys of 64 hexadecimal digits, comma-separated; an
  // identity token checked by any is taken.
  std::vector<Bytes> socialLoginPublicKeys;
  std::string databasePassword;        // DATABASE_PASSWORD: the PostgreSQL password (optional)
  std::int64_t requestWindowSeconds = 300;   // REQUEST_WINDOW_SECONDS: how far a time stamp may be from now
  std::int64_t tokenLifetimeSeconds = 30 * 24 * 3600;  // TOKEN_LIFETIME_SECONDS: life of an access token
  std::int64_t identityLeewaySeconds = 300;  // IDENTITY_LEEWAY_SECONDS: clock slack for identity tokens
  std::size_t recordVersionsKept = 10;       // RECORD_VERSIONS_KEPT: earlier versions kept per cloud record
  int databaseConnections = 8;               // DB_CONNECTIONS: PostgreSQL connections per process
  bool subscriptionsEnabled = false;         // SUBSCRIPTIONS_ENABLED: players may register subscriptions
  std::int64_t maxItemCount = 1'000'000'000;   // MAX_ITEM_COUNT: the largest count of one postbox item
  // HEALTH_DEADLINE_MS: how long GET /health waits for the storage before it answers 503 STORAGE_UNAVAILABLE.
  std::chrono::milliseconds healthDeadline{400};
  // CORS_ORIGINS: the web pages ("http://127.0.0.1:8080"), separated by spaces or commas, whose browsers may
  // call the API; none by default.
  std::vector<std::string> corsOrigins;
  // The HTTP listener: THREADS (workers), HTTP_QUEUE, HTTP_HEADER_SECONDS, HTTP_BODY_SECONDS,
  // HTTP_IDLE_SECONDS, HTTP_MAX_CONNECTIONS, HTTP_MAX_CONNECTIONS_PER_ADDRESS; the sizes keep their defaults.
  HttpLimits http;
};

// Reads a settings file. Blank lines and lines starting with "#" are skipped. nullopt with `error` naming
// the file, the line or the key when it cannot be used: a key missing, unknown (a misspelt one), given twice
// or out of its range, or a file that users other than its owner may read. Values are never written into
// the error.
std::optional<ServerSettings> LoadServerSettings(const std::filesystem::path& file, std::string* error);

// The refusal of a settings file whose SOCIAL_LOGIN_PUBLIC_KEY lists a development key (DevelopmentKeys.h),
// which a server takes only with --dev; nullopt when every key listed is a real provider's.
std::optional<std::string> DevelopmentKeyRefusal(const ServerSettings& settings);

// Every key a settings file may hold.
std::span<const std::string_view> ServerSettingKeys();

// Reads settings from text (the file's content); `origin` names it in errors.
std::optional<ServerSettings> ParseServerSettings(std::string_view text, std::string_view origin, std::string* error);

}  // namespace anvil::server

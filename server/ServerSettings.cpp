#include "server/ServerSettings.h"

#include <map>

#include "platform/AtomicFile.h"
#include "platform/ParseNumber.h"

namespace anvil::server {
namespace {

bool AllAlphanumeric(std::string_view text) {
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return !text.empty();
}

std::optional<std::int64_t> Whole(std::string_view text) { return ParseNumber<std::int64_t>(text); }

}  // namespace

std::optional<ServerSettings> ParseServerSettings(std::string_view text, std::string_view origin, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ServerSettings> {
    if (error) *error = std::string(origin) + ": " + why;
    return std::nullopt;
  };
  std::map<std::string, std::string, std::less<>> values;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') {
      if (end == text.size()) break;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) return fail("line " + std::to_string(lineNumber) + " is not KEY=VALUE");
    values[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    if (end == text.size()) break;
  }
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
  if (!AllAlphanumeric(*serviceKey) || !AllAlphanumeric(*secretKey)) {
    return fail("SERVICE_KEY and SECRET_KEY must be ASCII letters and digits");
  }
  auto key = Crypto::HexDecode(*publicKey);
  if (!key || key->size() != 32) return fail("SOCIAL_LOGIN_PUBLIC_KEY must be 64 hexadecimal digits");
  settings.keys = {*serviceKey, *channelId, *secretKey};
  settings.socialLoginPublicKey = std::move(*key);
  struct Number {
    const char* key;
    std::int64_t min, max;
    std::int64_t* out;
  };
  std::int64_t versions = static_cast<std::int64_t>(settings.recordVersionsKept);
  std::int64_t threads = settings.threads;
  std::int64_t connections = settings.databaseConnections;
  std::int64_t subscriptions = 0;
  const Number numbers[] = {{"REQUEST_WINDOW_SECONDS", 1, 86400, &settings.requestWindowSeconds},
                            {"TOKEN_LIFETIME_SECONDS", 60, 365LL * 86400, &settings.tokenLifetimeSeconds},
                            {"IDENTITY_LEEWAY_SECONDS", 0, 3600, &settings.identityLeewaySeconds},
                            {"RECORD_VERSIONS_KEPT", 0, 1000, &versions},
                            {"THREADS", 1, 1024, &threads},
                            {"DB_CONNECTIONS", 1, 256, &connections},
                            {"SUBSCRIPTIONS_ENABLED", 0, 1, &subscriptions},
                            {"MAX_ITEM_COUNT", 1, 1'000'000'000'000LL, &settings.maxItemCount}};
  for (const Number& n : numbers) {
    if (const std::string* text = need(n.key)) {
      auto value = Whole(*text);
      if (!value || *value < n.min || *value > n.max) {
        return fail(std::string(n.key) + " must be a whole number from " + std::to_string(n.min) + " to " +
                    std::to_string(n.max));
      }
      *n.out = *value;
    }
  }
  settings.recordVersionsKept = static_cast<std::size_t>(versions);
  settings.threads = static_cast<int>(threads);
  settings.databaseConnections = static_cast<int>(connections);
  settings.subscriptionsEnabled = subscriptions == 1;
  return settings;
}

std::optional<ServerSettings> LoadServerSettings(const std::filesystem::path& file, std::string* error) {
  FileRead read = ReadWholeFile(file);
  if (!read.status.ok()) {
    if (error) *error = "cannot read the settings file " + file.string() + ": " + read.status.message;
    return std::nullopt;
  }
  return ParseServerSettings(read.bytes, file.string(), error);
}

}  // namespace anvil::server

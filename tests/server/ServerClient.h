#pragma once
#include <httplib.h>

#include <atomic>
#include <csignal>
#include <string>

#include <nlohmann/json.hpp>

#include "BuildSettings.h"
#include "tests/DevelopmentIdentity.h"
#include "backend/Protocol.h"
#include "platform/Crypto.h"
#include "platform/IdentityToken.h"

namespace anvil::test {

// The start of every server test's clock: the server runs with --now at this moment.
inline constexpr std::int64_t kServerStart = 1'709'294'400;  // 2024-03-01 12:00:00 UTC
inline constexpr const char* kServerStartText = "2024-03-01T12:00:00Z";

// One simulated installation: its game id, device id and access token.
struct TestPlayer {
  std::string uuid;
  std::string device;
  std::string token;
  std::string nickname = "Ada";
};

// A reply as the test reads it.
struct TestReply {
  int status = 0;
  nlohmann::json body;
};

// Speaks the backend's wire format to a running anvil-server with the build's keys: builds signed forms,
// sends them with the headers a client sends, and reads the JSON reply.
class ServerClient {
 public:
  explicit ServerClient(int port) : client_("127.0.0.1", port) {
    // A server that refuses a body half-way closes the connection: a failed write, not the end of the test.
    ::signal(SIGPIPE, SIG_IGN);
    client_.set_connection_timeout(5, 0);
    client_.set_tcp_nodelay(true);
    client_.set_read_timeout(20, 0);
    keys_ = {settings::SERVICE_KEY, settings::CHANNEL_ID, settings::SECRET_KEY};
  }

  // A fresh player with a random game id and device id.
  static TestPlayer NewPlayer(std::string nickname = "Ada") {
    return {Crypto::NewGuid(), Crypto::NewGuid(), "", std::move(nickname)};
  }

  // The form of a request: `fields` (without "ts" and "hash"), then the time stamp and signature.
  NameValues Signed(PlayORVIK::Endpoint endpoint, NameValues fields, std::int64_t ts) const {
    fields.emplace_back("ts", std::to_string(ts));
    fields.emplace_back("hash", PlayORVIK::HashMessage(PlayORVIK::SignedMessage(keys_, endpoint, fields), keys_.secretKey));
    return fields;
  }
  // A time stamp no other request of this process used, near the server's clock.
  static std::int64_t NextTs() { return Clock().fetch_add(1); }
  // Starts the time stamps again at the server's start, for a test with a fresh server.
  static void ResetTs() { Clock().store(kServerStart); }

  // Posts a raw body to a path with the player's headers; `headers` replace or add to them.
  TestReply PostRaw(const std::string& path, const std::string& body, const TestPlayer& player,
                    const httplib::Headers& extra = {}, bool withToken = true) {
    httplib::Headers headers = {{"X-Playorvik-Key", keys_.serviceKey},
                                {"X-Playorvik-Device", player.device},
                                {"X-Playorvik-Id", keys_.channelId}};
    if (withToken) headers.emplace("Authorization", "Bearer " + player.token);
    for (const auto& [name, value] : extra) {
      headers.erase(name);
      headers.emplace(name, value);
    }
    auto result = client_.Post(path, headers, body, "application/x-www-form-urlencoded");
    if (!result) return {0, httplib::to_string(result.error())};
    return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
  }

  // Posts a form to an endpoint.
  TestReply Post(PlayORVIK::Endpoint endpoint, const NameValues& form, const TestPlayer& player,
                 const httplib::Headers& extra = {}) {
    const auto& info = PlayORVIK::Info(endpoint);
    const std::string path =
        std::string(info.storage ? "/storage/" : "/") + std::string(PlayORVIK::API_VERSION) + std::string(info.path);
    return PostRaw(path, EncodeForm(form), player, extra, info.bearer);
  }

  // Runs the access request for the player and keeps its token; the reply.
  TestReply Init(TestPlayer& player) {
    TestReply reply = Post(PlayORVIK::Endpoint::AccessInit,
                           Signed(PlayORVIK::Endpoint::AccessInit,
                                  {{"uuid", player.uuid}, {"nickname", player.nickname}, {"version", "1"}, {"platform", "AOS"}},
                                  NextTs()),
                           player);
    if (reply.status == 200 && reply.body.contains("token")) player.token = reply.body["token"];
    return reply;
  }

  // The postbox list request of a player: the simplest signed request with a token.
  NameValues PostboxForm(const TestPlayer& player, std::int64_t ts) const {
    return Signed(PlayORVIK::Endpoint::PostboxItem,
                  {{"uuid", player.uuid}, {"nickname", player.nickname}, {"version", "1"}, {"platform", "AOS"}}, ts);
  }

  // An identity token of the social login stand-in for `userId`, made now by the server's clock.
  static std::string IdentityFor(const std::string& userId, std::int64_t now = kServerStart) {
    const auto seed = *Crypto::HexDecode(kDevelopmentIdentitySeed);
    return *SignIdentityToken({userId, "Name", settings::CHANNEL_ID, now, now + 3600}, seed);
  }

  // Saves one value under `key` as the player, proving `identity`.
  TestReply Save(const TestPlayer& player, const std::string& key, const std::string& value, const std::string& identity) {
    return Post(PlayORVIK::Endpoint::StorageSave,
                Signed(PlayORVIK::Endpoint::StorageSave, {{"uuid", player.uuid}, {"skey", key}, {"svalue", value}}, NextTs()),
                player, {{"X-Playorvik-Identity", identity}});
  }
  // Loads the record under `key` as the player, proving `identity`.
  TestReply Load(const TestPlayer& player, const std::string& key, const std::string& identity) {
    return Post(PlayORVIK::Endpoint::StorageLoad,
                Signed(PlayORVIK::Endpoint::StorageLoad, {{"uuid", player.uuid}, {"skey", key}}, NextTs()), player,
                {{"X-Playorvik-Identity", identity}});
  }

  bool Healthy() {
    auto result = client_.Get("/health");
    return result && result->status == 200;
  }
  httplib::Client& Raw() { return client_; }
  const PlayORVIK::Keys& Keys() const { return keys_; }
  // Signs from now on with another secret key (a game built with other keys).
  void SetSecretKey(std::string secret) { keys_.secretKey = std::move(secret); }

 private:
  static std::atomic<std::int64_t>& Clock() {
    static std::atomic<std::int64_t> next{kServerStart};
    return next;
  }

  httplib::Client client_;
  PlayORVIK::Keys keys_;
};

}  // namespace anvil::test

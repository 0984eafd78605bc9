#pragma once
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/Protocol.h"
#include "platform/Crypto.h"

namespace anvil::bench {

// Latencies of one kind of request, gathered by several threads.
struct Latencies {
  std::vector<double> micros;
  std::size_t errors = 0;

  void Add(const Latencies& other) {
    micros.insert(micros.end(), other.micros.begin(), other.micros.end());
    errors += other.errors;
  }
  // The latency below which `fraction` of the requests finished, in milliseconds.
  double Percentile(double fraction) {
    if (micros.empty()) return 0;
    std::sort(micros.begin(), micros.end());
    const std::size_t at = std::min(micros.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(micros.size())));
    return micros[at] / 1000.0;
  }
};

// One simulated player speaking the wire format with the product's keys: its own game id, device id,
// token and time stamps that only move forward.
struct LoadPlayer {
  std::string uuid = Crypto::NewGuid();
  std::string device = Crypto::NewGuid();
  std::string token;
  std::int64_t ts = 0;
};

// Signs and posts requests of simulated players over one kept-alive connection.
class LoadClient {
 public:
  LoadClient(const std::string& host, int port, PlayORVIK::Keys keys) : client_(host, port), keys_(std::move(keys)) {
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);
    client_.set_read_timeout(30, 0);
  }

  // Posts one signed request for `player`; the HTTP status (0 without a reply) and the parsed body.
  std::pair<int, nlohmann::json> Post(PlayORVIK::Endpoint endpoint, NameValues fields, LoadPlayer& player,
                                      const std::string& identity = {}) {
    const auto& info = PlayORVIK::Info(endpoint);
    fields.emplace_back("ts", std::to_string(player.ts++));
    fields.emplace_back("hash", PlayORVIK::HashMessage(PlayORVIK::SignedMessage(keys_, endpoint, fields), keys_.secretKey));
    httplib::Headers headers = {{"X-Playorvik-Key", keys_.serviceKey},
                                {"X-Playorvik-Device", player.device},
                                {"X-Playorvik-Id", keys_.channelId}};
    if (info.bearer) headers.emplace("Authorization", "Bearer " + player.token);
    if (!identity.empty()) headers.emplace("X-Playorvik-Identity", identity);
    const std::string path =
        std::string(info.storage ? "/storage/" : "/") + std::string(PlayORVIK::API_VERSION) + std::string(info.path);
    auto result = client_.Post(path, headers, EncodeForm(fields), "application/x-www-form-urlencoded");
    if (!result) return {0, nullptr};
    auto body = nlohmann::json::parse(result->body, nullptr, false);
    if (endpoint == PlayORVIK::Endpoint::AccessInit && body.is_object() && body.contains("token")) {
      LastToken() = body["token"].get<std::string>();
    }
    return {result->status, std::move(body)};
  }

  // The token of the last access reply this thread read.
  static std::string& LastToken() {
    static thread_local std::string token;
    return token;
  }

  // The access request; keeps the token. True on success.
  bool Init(LoadPlayer& player) {
    auto [status, body] = Post(PlayORVIK::Endpoint::AccessInit,
                               {{"uuid", player.uuid}, {"nickname", "Load"}, {"version", "1"}, {"platform", "AOS"}}, player);
    if (status != 200 || !body.contains("token")) return false;
    player.token = body["token"];
    return true;
  }

  // GET /health; true on 200.
  bool Health() {
    auto result = client_.Get("/health");
    return result && result->status == 200;
  }

  httplib::Client& Raw() { return client_; }

 private:
  httplib::Client client_;
  PlayORVIK::Keys keys_;
};

// Microseconds `fn` took.
template <typename Fn>
double TimeMicros(Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace anvil::bench

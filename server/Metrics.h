#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/HttpMessage.h"

namespace anvil::server {

// The game server's counters, read by the console's dashboard and by GET /metrics on the admin listener:
// requests by endpoint and status, their latency, storage errors, the requests being answered and the
// connections open. Endpoints are the
// known paths of the API (any other path counts as "other"), so a client cannot make the figures grow
// without bound. Besides the totals since the start, each endpoint keeps its last hour minute by minute
// for the dashboard. Safe to call from many threads.
class Metrics {
 public:
  using Clock = std::function<std::int64_t()>;  // seconds since 1970 UTC

  explicit Metrics(Clock clock);

  // The upper bounds of the latency histogram's buckets, in seconds.
  static constexpr std::array<double, 12> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                      0.1,   0.25,   0.5,   1,    2.5,   10};

  // One request answered.
  void CountRequest(std::string_view endpoint, int status, double seconds);
  // One operation that failed because the storage did not answer.
  void CountStorageError();
  // A request handed to the site, and its answer given.
  void RequestStarted() { inFlight_.fetch_add(1); }
  void RequestEnded() { inFlight_.fetch_sub(1); }

  // The figures of one endpoint over the last hour.
  struct HourFigures {
    std::string endpoint;
    std::int64_t requests = 0;
    std::int64_t clientErrors = 0;  // 4xx
    std::int64_t serverErrors = 0;  // 5xx
    double p99Seconds = 0;          // the upper bound of the bucket that holds the 99th percentile
  };
  std::vector<HourFigures> LastHour();
  std::int64_t StorageErrors() const { return storageErrors_.load(); }
  std::int64_t RequestsInFlight() const { return inFlight_.load(); }
  // Where the count of open connections is read (the game's listener); none: not shown.
  void CountConnectionsWith(std::function<std::int64_t()> openConnections) { openConnections_ = std::move(openConnections); }
  std::optional<std::int64_t> OpenConnections() const;

  // Every figure in the Prometheus text exposition format (version 0.0.4).
  std::string PrometheusText();

  // The label an endpoint is counted under: the path of a known endpoint, "/pictures" for a picture,
  // "other" for anything else.
  static std::string EndpointLabel(std::string_view path);

 private:
  struct Histogram {
    std::array<std::int64_t, kBuckets.size() + 1> counts{};  // the last one: above every bound
    double sum = 0;
    std::int64_t total = 0;
    void Add(double seconds);
  };
  struct Minute {
    std::int64_t minute = -1;  // minutes since 1970; -1: unused
    Histogram latency;
    std::int64_t clientErrors = 0, serverErrors = 0;
  };
  struct Endpoint {
    std::map<int, std::int64_t> byStatus;
    Histogram latency;
    std::array<Minute, 60> minutes;
  };
  Clock clock_;
  std::mutex mutex_;
  std::map<std::string, Endpoint> endpoints_;
  std::atomic<std::int64_t> storageErrors_{0};
  std::atomic<std::int64_t> inFlight_{0};
  std::function<std::int64_t()> openConnections_;
};

// The site `site`, each request counted in `metrics` under its endpoint: its status, its latency, and a
// storage error for a 503 STORAGE_UNAVAILABLE.
HttpSite MeasuredSite(HttpSite site, Metrics& metrics);

}  // namespace anvil::server

/*
 * Counts the requests of a site and reports them in two forms: the last hour for each endpoint,
 * and totals as Prometheus text. MeasuredSite wraps a site's handlers, times each request and
 * passes its label, status and duration to CountRequest, which adds them to the endpoint's totals
 * and to the slot of the current minute. One mutex guards the endpoints' figures; storage errors
 * and requests in flight are atomics outside it.
 */
#include "server/Metrics.h"

#include <chrono>
#include <cstdio>

#include "server/Service.h"

namespace anvil::server {

Metrics::Metrics(Clock clock) : clock_(std::move(clock)) {}

// Puts the time in the first bucket whose bound is not below it: 0.003 s goes to index 2 (0.005),
// as does exactly 0.005 s, and 11 s runs past the last bound to the extra index 12. The counts are
// kept apart for each bucket, and PrometheusText adds them up.
void Metrics::Histogram::Add(double seconds) {
  std::size_t i = 0;
  while (i < kBuckets.size() && seconds > kBuckets[i]) ++i;
  ++counts[i];
  sum += seconds;
  ++total;
}

std::string Metrics::EndpointLabel(std::string_view path) {
  if (path == "/health") return "/health";
  if (path.starts_with("/pictures/")) return "/pictures";
  if (Service::Route(path)) return std::string(path);
  return "other";
}

void Metrics::CountRequest(std::string_view endpoint, int status, double seconds) {
  const std::int64_t minute = clock_() / 60;
  std::lock_guard lock(mutex_);
  Endpoint& e = endpoints_[std::string(endpoint)];
  ++e.byStatus[status];
  e.latency.Add(seconds);
  // The 60 slots form a ring over the hour. Minute 125 falls on slot 5, which may still hold
  // minute 65; the stored number shows that and the slot is emptied before use.
  Minute& m = e.minutes[static_cast<std::size_t>(minute % 60)];
  if (m.minute != minute) {
    m = Minute{};
    m.minute = minute;
  }
  m.latency.Add(seconds);
  if (status >= 500) {
    ++m.serverErrors;
  } else if (status >= 400) {
    ++m.clientErrors;
  }
}

void Metrics::CountStorageError() { storageErrors_.fetch_add(1); }

std::optional<std::int64_t> Metrics::OpenConnections() const {
  if (!openConnections_) return std::nullopt;
  return openConnections_();
}

std::vector<Metrics::HourFigures> Metrics::LastHour() {
  const std::int64_t now = clock_() / 60;
  std::lock_guard lock(mutex_);
  std::vector<HourFigures> out;
  for (const auto& [name, e] : endpoints_) {
    HourFigures f{name};
    Histogram hour;
    for (const Minute& m : e.minutes) {
      // Old slots are not cleared as time passes, so the window is checked here: at minute 125 the
      // minutes 66 to 125 count. A slot later than now, left by a clock set back, is passed over.
      if (m.minute < 0 || m.minute <= now - 60 || m.minute > now) continue;
      for (std::size_t i = 0; i < hour.counts.size(); ++i) hour.counts[i] += m.latency.counts[i];
      hour.total += m.latency.total;
      f.clientErrors += m.clientErrors;
      f.serverErrors += m.serverErrors;
    }
    f.requests = hour.total;
    if (f.requests == 0) continue;
    // The bucket holding the request at the 99th percentile, counted from the fastest.
    const std::int64_t rank = (hour.total * 99 + 99) / 100;
    // The rank is rounded up: 200 requests give 198, and a single request gives 1, never 0. A rank
    // that lands above the last bound is reported as that bound, 10 s.
    std::int64_t seen = 0;
    for (std::size_t i = 0; i < hour.counts.size(); ++i) {
      seen += hour.counts[i];
      if (seen >= rank) {
        f.p99Seconds = i < kBuckets.size() ? kBuckets[i] : kBuckets.back();
        break;
      }
    }
    out.push_back(f);
  }
  return out;
}

namespace {

std::string Number(double value) {
  // 17 significant digits are enough to read the same double back.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A label value: backslash, double quote and line feed escaped.
std::string Label(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

std::string Metrics::PrometheusText() {
  std::string out;
  std::lock_guard lock(mutex_);
  out += "# HELP anvil_requests_total Requests answered, by endpoint and status.\n";
  out += "# TYPE anvil_requests_total counter\n";
  for (const auto& [name, e] : endpoints_) {
    for (const auto& [status, count] : e.byStatus) {
      out += "anvil_requests_total{endpoint=\"" + Label(name) + "\",status=\"" + std::to_string(status) + "\"} " +
             std::to_string(count) + "\n";
    }
  }
  out += "# HELP anvil_request_duration_seconds Time to answer a request, by endpoint.\n";
  out += "# TYPE anvil_request_duration_seconds histogram\n";
  for (const auto& [name, e] : endpoints_) {
    const std::string label = "endpoint=\"" + Label(name) + "\"";
    // Prometheus buckets are cumulative: counts of 3, 1, 0 are written as 3, 4, 4, and the +Inf
    // bucket equals the total.
    std::int64_t cumulative = 0;
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
      cumulative += e.latency.counts[i];
      out += "anvil_request_duration_seconds_bucket{" + label + ",le=\"" + Number(kBuckets[i]) + "\"} " +
             std::to_string(cumulative) + "\n";
    }
    out += "anvil_request_duration_seconds_bucket{" + label + ",le=\"+Inf\"} " + std::to_string(e.latency.total) + "\n";
    out += "anvil_request_duration_seconds_sum{" + label + "} " + Number(e.latency.sum) + "\n";
    out += "anvil_request_duration_seconds_count{" + label + "} " + std::to_string(e.latency.total) + "\n";
  }
  out += "# HELP anvil_storage_errors_total Requests that failed because the storage did not answer.\n";
  out += "# TYPE anvil_storage_errors_total counter\n";
  out += "anvil_storage_errors_total " + std::to_string(storageErrors_.load()) + "\n";
  out += "# HELP anvil_requests_in_flight Requests of the game's listener being answered.\n";
  out += "# TYPE anvil_requests_in_flight gauge\n";
  out += "anvil_requests_in_flight " + std::to_string(inFlight_.load()) + "\n";
  // The function is called with the mutex held, so it must not call a method of this object that
  // takes the mutex.
  if (openConnections_) {
    out += "# HELP anvil_connections_open Connections open on the game's listener.\n";
    out += "# TYPE anvil_connections_open gauge\n";
    out += "anvil_connections_open " + std::to_string(openConnections_()) + "\n";
  }
  return out;
}

// The returned site keeps a reference to `metrics`, which must outlive it.
HttpSite MeasuredSite(HttpSite site, Metrics& metrics) {
  HttpSite measured;
  measured.ownLane = site.ownLane;
  measured.refuse = [refuse = site.refuse, &metrics](int status, std::string_view code) {
    // A refusal carries no request, so there is no path to label it with and no time to measure.
    metrics.CountRequest("other", status, 0);
    return refuse(status, code);
  };
  measured.handle = [handle = std::move(site.handle), &metrics](const HttpRequest& request) {
    const auto start = std::chrono::steady_clock::now();
    metrics.RequestStarted();
    // A destructor lowers the count of requests in flight, so that it also falls when the handler
    // throws.
    struct Ended {
      Metrics& metrics;
      ~Ended() { metrics.RequestEnded(); }
    } ended{metrics};
    HttpReply reply = handle(request);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    metrics.CountRequest(Metrics::EndpointLabel(request.path), reply.status, seconds);
    if (reply.status == 503 && reply.body.find("STORAGE_UNAVAILABLE") != std::string::npos) metrics.CountStorageError();
    return reply;
  };
  return measured;
}

}  // namespace anvil::server

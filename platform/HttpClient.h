#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace anvil {

// Ordered name-value pairs: form fields or headers, kept in the order they were added.
using NameValues = std::vector<std::pair<std::string, std::string>>;

// How a request is sent: a form post, or a plain GET of a file (a picture).
enum class HttpMethod { Post, Get };

// One HTTP request to send.
struct HttpRequest {
  std::string url;
  NameValues headers;  // sent in this order
  std::string body;    // the encoded form (a GET sends none)
  std::string contentType = "application/x-www-form-urlencoded";
  int timeoutSeconds = 60;  // the whole request, connection included
  HttpMethod method = HttpMethod::Post;
  std::size_t maxReplyBytes = 0;  // a reply longer than this fails; 0 keeps the transport's own cap
};

// What came back: a status and body, or a network failure.
struct HttpResponse {
  int status = 0;     // the HTTP status; 0 when no reply arrived
  std::string body;   // the reply body (empty after a network failure)
  std::string error;  // why no reply arrived (refused, timed out, cut off, too large); empty on a reply
  std::string contentType = {};  // the reply's Content-Type header, empty when it had none
};

// One request in flight. The worker fills the response and then marks it done; the game thread reads the
// response only after Done() is true, so it never sees a half-written reply.
class HttpCall {
 public:
  // True once the reply (or the failure) is complete.
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // The outcome; read it only once Done() is true.
  const HttpResponse& Response() const { return response_; }
  // Called once by the transport with the outcome.
  void Complete(HttpResponse response) {
    response_ = std::move(response);
    done_.store(true, std::memory_order_release);
  }

 private:
  HttpResponse response_;
  std::atomic<bool> done_{false};
};

// The HTTP client service, held by the engine as `engine.Service<IHttpClient>()`. Send returns at once; the
// request runs off the game thread and the game reads the result from the call on its own thread.
class IHttpClient {
 public:
  virtual ~IHttpClient() = default;
  // Starts a request; the call completes later (never inside this function for a network transport), but
  // may be complete by the caller's first look.
  virtual std::shared_ptr<const HttpCall> Send(HttpRequest request) = 0;
  // Number of calls not completed yet.
  virtual std::size_t InFlight() const = 0;
  // Blocks the caller until no call is in flight or `limit` has passed; true when idle. Headless drivers use
  // it to let replies arrive between frames.
  virtual bool WaitIdle(std::chrono::milliseconds limit) = 0;
};

// The text of an HTML form post (application/x-www-form-urlencoded): fields in order, names and values
// percent-encoded byte by byte except the unreserved characters A-Z a-z 0-9 - . _ ~.
std::string EncodeForm(const NameValues& fields);
// Percent-encodes one text as EncodeForm does.
std::string PercentEncode(std::string_view text);

// The real transport: libcurl on one worker thread running every request at once, bodies capped at
// `maxReplyBytes`. Destroying it cancels what is still in flight (those calls complete as failures).
class CurlHttpClient final : public IHttpClient {
 public:
  explicit CurlHttpClient(std::size_t maxReplyBytes = 16 * 1024 * 1024);
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  std::shared_ptr<const HttpCall> Send(HttpRequest request) override;
  std::size_t InFlight() const override;
  bool WaitIdle(std::chrono::milliseconds limit) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace anvil

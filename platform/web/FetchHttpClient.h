#pragma once
#include <cstddef>
#include <memory>

#include "platform/HttpClient.h"

namespace anvil {

// The browser's transport: each request goes to the page's fetch, and its outcome arrives on the game's
// own thread between frames (the browser calls back only when the game's code has returned). Bodies are
// capped at `maxReplyBytes`. A request the browser refuses to send (another origin without its consent,
// a network failure) completes as a failure with status 0. Destroying the client fails what is still in
// flight.
class FetchHttpClient final : public IHttpClient {
 public:
  explicit FetchHttpClient(std::size_t maxReplyBytes = 16 * 1024 * 1024);
  ~FetchHttpClient() override;
  FetchHttpClient(const FetchHttpClient&) = delete;
  FetchHttpClient& operator=(const FetchHttpClient&) = delete;

  std::shared_ptr<const HttpCall> Send(HttpRequest request) override;
  std::size_t InFlight() const override;
  // The browser delivers replies only between frames, so this cannot wait: true when nothing is in
  // flight already.
  bool WaitIdle(std::chrono::milliseconds limit) override;

  struct Pending;

 private:
  std::size_t maxReplyBytes_;
  std::shared_ptr<std::size_t> inFlight_;
};

}  // namespace anvil

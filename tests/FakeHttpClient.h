#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace anvil::test {

// A transport that sends nothing: it keeps every request and the test answers them, or answers each one
// before Send returns when `replyAtOnce` is set (a loopback server quicker than the game's next look).
class FakeHttpClient final : public IHttpClient {
 public:
  struct Sent {
    HttpRequest request;
    std::shared_ptr<HttpCall> call;
  };
  std::shared_ptr<const HttpCall> Send(HttpRequest request) override {
    auto call = std::make_shared<HttpCall>();
    if (replyAtOnce) call->Complete(*replyAtOnce);
    sent.push_back({std::move(request), call});
    return call;
  }
  std::size_t InFlight() const override {
    std::size_t n = 0;
    for (const Sent& s : sent) n += s.call->Done() ? 0 : 1;
    return n;
  }
  bool WaitIdle(std::chrono::milliseconds) override { return InFlight() == 0; }
  // Answers request `i` with a status and body.
  void Reply(std::size_t i, int status, std::string body) { sent.at(i).call->Complete({status, std::move(body), {}}); }
  // Ends request `i` without a reply, as a refused or cut connection would.
  void Fail(std::size_t i) { sent.at(i).call->Complete({0, {}, "Connection refused"}); }

  std::vector<Sent> sent;
  std::optional<HttpResponse> replyAtOnce;
};

}  // namespace anvil::test

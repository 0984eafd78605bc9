/*
 * Sends each request through emscripten's fetch and turns the browser's answer into a completed
 * HttpCall. Send puts the request into a heap-allocated Pending and passes it along as the fetch's
 * user data; Settle, registered for success and error alike, completes the call, closes the fetch
 * and deletes the Pending. Client and requests share a counter of calls in flight, which the
 * requests hold weakly so that an answer may arrive after the client is gone.
 */
#include "platform/web/FetchHttpClient.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace anvil {

// What a request keeps alive until the browser answers: the call to complete, the bytes and header
// texts the browser reads while sending, and the count of calls in flight.
struct FetchHttpClient::Pending {
  std::shared_ptr<HttpCall> call;
  HttpRequest request;
  std::vector<const char*> headers;  // name, value, ..., nullptr: pointers into request.headers
  std::size_t maxReplyBytes = 0;
  std::weak_ptr<std::size_t> inFlight;
};

namespace {

// Gives the value of the first Content-Type header, or an empty string when there is none. The
// name matches in upper or lower case, and parameters stay: "Content-Type: text/html;
// charset=utf-8\r" yields "text/html; charset=utf-8".
std::string ReplyContentType(emscripten_fetch_t* fetch) {
  const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
  if (length == 0) return {};
  // One byte more than the headers need, for the terminating zero; the resize below drops it
  // again.
  std::string raw(length + 1, '\0');
  emscripten_fetch_get_response_headers(fetch, raw.data(), raw.size());
  raw.resize(length);
  std::size_t at = 0;
  while (at < raw.size()) {
    std::size_t end = raw.find('\n', at);
    if (end == std::string::npos) end = raw.size();
    std::string line = raw.substr(at, end - at);
    at = end + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name != "content-type") continue;
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(value.begin());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    return value;
  }
  return {};
}

void Settle(emscripten_fetch_t* fetch) {
  auto* pending = static_cast<FetchHttpClient::Pending*>(fetch->userData);
  HttpResponse response;
  // An HTTP error such as 404 also arrives through onerror but has a status, so it takes the last
  // branch and keeps its body.
  if (fetch->status == 0) {
    response.error = "the browser could not send the request or got no reply";
  } else if (fetch->numBytes > pending->maxReplyBytes) {
    response.error = "the reply is larger than " + std::to_string(pending->maxReplyBytes) + " bytes";
  } else {
    response.status = fetch->status;
    // Copied, because the fetch owns this buffer and emscripten_fetch_close releases it.
    if (fetch->data && fetch->numBytes > 0) response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    response.contentType = ReplyContentType(fetch);
  }
  // Lowered before Complete, so code that sees the finished call no longer finds it counted.
  if (auto count = pending->inFlight.lock()) --*count;
  pending->call->Complete(std::move(response));
  emscripten_fetch_close(fetch);
  delete pending;
}

}  // namespace

FetchHttpClient::FetchHttpClient(std::size_t maxReplyBytes)
    : maxReplyBytes_(maxReplyBytes), inFlight_(std::make_shared<std::size_t>(0)) {}

// The calls still in flight stay with the browser; their answers find no count to lower and complete
// calls nobody reads any more.
FetchHttpClient::~FetchHttpClient() = default;

std::shared_ptr<const HttpCall> FetchHttpClient::Send(HttpRequest request) {
  auto* pending = new Pending;
  pending->call = std::make_shared<HttpCall>();
  pending->request = std::move(request);
  pending->maxReplyBytes = pending->request.maxReplyBytes > 0 ? pending->request.maxReplyBytes : maxReplyBytes_;
  pending->inFlight = inFlight_;
  HttpRequest& r = pending->request;
  // Added before the pointers are collected: growing the vector afterwards could move the strings
  // they point into.
  if (r.method == HttpMethod::Post) r.headers.emplace_back("Content-Type", r.contentType);
  for (const auto& [name, value] : r.headers) {
    pending->headers.push_back(name.c_str());
    pending->headers.push_back(value.c_str());
  }
  pending->headers.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, r.method == HttpMethod::Post ? "POST" : "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.requestHeaders = pending->headers.data();
  if (r.method == HttpMethod::Post) {
    attr.requestData = r.body.data();
    attr.requestDataSize = r.body.size();
  }
  // At least one second: a timeout of 0 or less becomes 1000 ms.
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(1, r.timeoutSeconds)) * 1000UL;
  attr.userData = pending;
  attr.onsuccess = Settle;
  attr.onerror = Settle;
  ++*inFlight_;
  // Copied out first, since Settle deletes `pending`, which must not be touched once the fetch has
  // started.
  std::shared_ptr<const HttpCall> call = pending->call;
  emscripten_fetch(&attr, r.url.c_str());
  return call;
}

std::size_t FetchHttpClient::InFlight() const { return *inFlight_; }

bool FetchHttpClient::WaitIdle(std::chrono::milliseconds) { return *inFlight_ == 0; }

}  // namespace anvil

/*
 * Runs HTTP requests on one worker thread that drives a single curl multi handle. Send queues a
 * transfer under the mutex, wakes the worker and returns the shared call at once; the worker
 * starts the transfer, collects its body, completes the call and then lowers the in-flight count
 * that WaitIdle watches. Destruction completes unfinished calls with a message instead of waiting
 * for their replies.
 */
#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/HttpClient.h"

namespace anvil {

namespace {

// libcurl's global set-up, done once per process before the first handle.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Held by unique_ptr so its address stays fixed from queue to map: curl keeps pointers to it, its
// request body and its header list while the transfer runs.
struct Transfer {
  std::shared_ptr<HttpCall> call;
  HttpRequest request;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
};

// A chunk that would pass the limit is refused whole: with 90 bytes held and a limit of 100, 10
// more fit but 20 do not. The flag lets Finish tell this stop from other errors.
std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (t->body.size() + bytes > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // stops the transfer
  }
  t->body.append(data, bytes);
  return bytes;
}

}  // namespace

struct CurlHttpClient::Impl {
  explicit Impl(std::size_t maxBytes) : maxReplyBytes(maxBytes) {
    InitCurlOnce();
    multi = curl_multi_init();
    // Started last, since the worker uses the multi handle and members declared after the thread.
    worker = std::thread([this] { Run(); });
  }

  ~Impl() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    curl_multi_wakeup(multi);
    // The worker must have left Run before the multi handle it uses is freed.
    worker.join();
    curl_multi_cleanup(multi);
  }

  void Start(Transfer& t) {
    t.easy = curl_easy_init();
    // A request can lower the client's limit but not raise it: with 1000 for the client, 500 gives
    // 500, while 2000 or 0 gives 1000.
    t.maxBytes = t.request.maxReplyBytes > 0 ? std::min(t.request.maxReplyBytes, maxReplyBytes) : maxReplyBytes;
    for (const auto& [name, value] : t.request.headers) {
      t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
    }
    curl_easy_setopt(t.easy, CURLOPT_URL, t.request.url.c_str());
    if (t.request.method == HttpMethod::Post) {
      t.headers = curl_slist_append(t.headers, ("Content-Type: " + t.request.contentType).c_str());
      // The empty value stops curl from adding its own Expect: 100-continue, which can delay the
      // body.
      t.headers = curl_slist_append(t.headers, "Expect:");
      curl_easy_setopt(t.easy, CURLOPT_POST, 1L);
      curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.request.body.data());
      curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
    } else {
      curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headers);
    curl_easy_setopt(t.easy, CURLOPT_TIMEOUT, static_cast<long>(t.request.timeoutSeconds));
    curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(t.easy, CURLOPT_PRIVATE, &t);
    curl_multi_add_handle(multi, t.easy);
  }

  void Finish(Transfer& t, CURLcode code) {
    HttpResponse response;
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      response.status = static_cast<int>(status);
      response.body = std::move(t.body);
      char* type = nullptr;
      // The string belongs to the easy handle, so it is copied before the clean-up below.
      if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) response.contentType = type;
    } else {
      response.error = t.tooLarge ? "the reply was larger than the transport accepts" : curl_easy_strerror(code);
    }
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    curl_slist_free_all(t.headers);
    t.call->Complete(std::move(response));
  }

  void Run() {
    std::map<CURL*, std::unique_ptr<Transfer>> running;
    for (;;) {
      std::deque<std::unique_ptr<Transfer>> fresh;
      bool stop = false;
      {
        std::lock_guard lock(mutex);
        fresh.swap(queue);
        stop = stopping;
      }
      if (stop) {
        // These were not started yet, so they have no curl handle or header list to free.
        for (auto& t : fresh) t->call->Complete({0, {}, "the transport was closed"});
        for (auto& [easy, t] : running) {
          curl_multi_remove_handle(multi, easy);
          curl_easy_cleanup(easy);
          curl_slist_free_all(t->headers);
          t->call->Complete({0, {}, "the transport was closed"});
        }
        Settle(running.size() + fresh.size());
        return;
      }
      for (auto& t : fresh) {
        Start(*t);
        CURL* easy = t->easy;
        running.emplace(easy, std::move(t));
      }
      int active = 0;
      curl_multi_perform(multi, &active);
      int left = 0;
      std::size_t finished = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = running.find(msg->easy_handle);
        if (it == running.end()) continue;
        // The result is passed by value because msg is no longer valid once Finish removes the
        // handle.
        Finish(*it->second, msg->data.result);
        running.erase(it);
        ++finished;
      }
      // Comes after the calls are completed, so a waiter that sees the count reach zero finds
      // their results in place.
      Settle(finished);
      // Sleeps until socket activity, a wake-up or 200 ms. A wake-up sent before this call makes
      // it return at once, so a Send that came after the queue was swapped is picked up without
      // delay.
      curl_multi_poll(multi, nullptr, 0, 200, nullptr);
    }
  }

  // Counts finished calls and wakes anyone waiting for the client to go idle.
  void Settle(std::size_t finished) {
    if (finished == 0) return;
    std::lock_guard lock(mutex);
    inFlight -= finished;
    idle.notify_all();
  }

  std::size_t maxReplyBytes;
  CURLM* multi = nullptr;
  std::thread worker;
  mutable std::mutex mutex;
  std::condition_variable idle;
  std::deque<std::unique_ptr<Transfer>> queue;
  std::size_t inFlight = 0;
  bool stopping = false;
};

CurlHttpClient::CurlHttpClient(std::size_t maxReplyBytes) : impl_(std::make_unique<Impl>(maxReplyBytes)) {}
CurlHttpClient::~CurlHttpClient() = default;

std::shared_ptr<const HttpCall> CurlHttpClient::Send(HttpRequest request) {
  auto transfer = std::make_unique<Transfer>();
  transfer->call = std::make_shared<HttpCall>();
  transfer->request = std::move(request);
  std::shared_ptr<const HttpCall> call = transfer->call;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->queue.push_back(std::move(transfer));
    // Counted under the same lock as the push, so the worker cannot settle the call before it is
    // counted.
    ++impl_->inFlight;
  }
  curl_multi_wakeup(impl_->multi);
  return call;
}

std::size_t CurlHttpClient::InFlight() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->inFlight;
}

// Returns false when the limit passes first; calls sent meanwhile prolong the wait.
bool CurlHttpClient::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(impl_->mutex);
  return impl_->idle.wait_for(lock, limit, [this] { return impl_->inFlight == 0; });
}

}  // namespace anvil

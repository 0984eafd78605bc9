/*
 * Drives the plugin's requests against a fake HTTP client and a frame-stepped engine, and checks
 * what is sent, when it is sent and when the answer reaches a handler. A test issues a request,
 * answers it by its index in `http_->sent`, then steps frames, because handlers run on a later
 * frame than the call. The stored access token decides the path: with one, a request is sent at
 * once; without one, an access request goes first and the real request follows after a fixed wait.
 * The last two tests follow a screen capture from the asking object to its receiver in the same
 * stepped way.
 */
#include "tests/backend/BackendFixture.h"

#include "platform/Log.h"
#include "platform/ScreenCapture.h"

namespace anvil {
namespace {

using PlayORVIK::ResultDictionary;
using PlayORVIK::ResultType;
using PlayORVIK::StatusOf;

using BackendTransportTest = test::BackendFixture;

constexpr int kTokenWaitFrames = 300;  // 5 s at 1/60 s

std::string TokenReply(const std::string& token) { return R"({"token":")" + token + R"(","time":1709294400})"; }

// Index 0 is the access request and index 1 the postbox request it held back. The wait is a fixed
// length, so the early token does not shorten it: after 299 frames one request is out, after the
// 300th there are two.
TEST_F(BackendTransportTest, AFreshInstallPostsTheAccessRequestAtOnceAndTheRequestAfterTheTokenWait) {
  std::vector<ResultDictionary> results;
  plugin_->PostboxItem([&](const ResultDictionary& r) { results.push_back(r); });
  ASSERT_EQ(http_->sent.size(), 1u);
  EXPECT_EQ(http_->sent[0].request.url, "http://api.test/v20180501/access/init");
  http_->Reply(0, 200, TokenReply("fresh-token"));
  Frames(kTokenWaitFrames - 1);
  EXPECT_EQ(http_->sent.size(), 1u);  // still waiting, even though the token came
  Frames(1);
  ASSERT_EQ(http_->sent.size(), 2u);
  EXPECT_EQ(HeaderOf(http_->sent[1].request, "Authorization"), "Bearer fresh-token");
  // The token is stored under this key as well as used in the header, so a later request finds it
  // and skips the wait.
  EXPECT_EQ(Prefs().GetString("PlayORVIKAccessToken"), "fresh-token");
  http_->Reply(1, 200, "[]");
  Frames(1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(StatusOf(results[0]), ResultType::SUCCESS);
}

// The access request is left unanswered here. The end of the wait sends the request regardless,
// with the header prefix and nothing after it, so a silent server cannot hold a request back for
// good.
TEST_F(BackendTransportTest, WithoutATokenByTheEndOfTheWaitTheRequestGoesWithAnEmptyBearer) {
  plugin_->PostboxItem();
  Frames(kTokenWaitFrames);
  ASSERT_EQ(http_->sent.size(), 2u);
  EXPECT_EQ(HeaderOf(http_->sent[1].request, "Authorization"), "Bearer ");
}

TEST_F(BackendTransportTest, SeveralRequestsBeforeTheTokenShareOneAccessRequest) {
  plugin_->PostboxItem();
  plugin_->CouponCheck("A");
  EXPECT_EQ(http_->sent.size(), 1u);
  http_->Reply(0, 200, TokenReply("t"));
  Frames(kTokenWaitFrames);
  // Three is one access request plus the two held requests; a second access request would make it
  // four.
  EXPECT_EQ(http_->sent.size(), 3u);
}

TEST_F(BackendTransportTest, WithATokenARequestStartsAtOnce) {
  StoreToken("tok");
  plugin_->PostboxItem();
  ASSERT_EQ(http_->sent.size(), 1u);
  EXPECT_EQ(http_->sent[0].request.url, "http://api.test/v20180501/postbox/item");
}

// Both calls deliver through the same slot, so the handler has to be picked when a request is
// sent. If it were looked up on delivery, `heard` would be "second" twice.
TEST_F(BackendTransportTest, ARoutedRequestDeliversToTheHandlerTheSlotHeldWhenItWasSent) {
  StoreToken("tok");
  std::vector<std::string> heard;
  handler_->OnPostboxDelegate = [&](const ResultDictionary&) { heard.push_back("first"); };
  plugin_->PostboxItem();
  handler_->OnPostboxDelegate = [&](const ResultDictionary&) { heard.push_back("second"); };
  plugin_->PostboxClear();
  // The replies arrive in reverse order, yet the expected deliveries follow the order of sending,
  // because both replies are in before the one frame that delivers them.
  http_->Reply(1, 200, "{}");
  http_->Reply(0, 200, "[]");
  Frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
}

// However quickly the reply comes, even complete before the request's first look, the handler runs on a later
// frame than the request left, never inside the call that sent it; a request sent from that handler waits a
// frame of its own.
TEST_F(BackendTransportTest, AReplyCompleteBeforeTheFirstLookIsDeliveredOnTheNextFrame) {
  StoreToken("tok");
  // The fake then holds a finished reply from the moment of sending, which is the earliest a reply
  // can come.
  http_->replyAtOnce = HttpResponse{200, "[]", {}};
  std::vector<std::uint64_t> heard;  // the frame of each delivery
  plugin_->PostboxItem([&](const ResultDictionary&) {
    heard.push_back(engine_->FrameCount());
    // Sent from inside a delivery on frame sent + 1. Its reply is complete at once too, so
    // delivery on sent + 2 shows that the new request is not served within the frame that is
    // already running.
    plugin_->PostboxClear([&](const ResultDictionary&) { heard.push_back(engine_->FrameCount()); });
  });
  const std::uint64_t sent = engine_->FrameCount();
  ASSERT_EQ(http_->sent.size(), 1u);
  EXPECT_TRUE(heard.empty());
  Frames(1);
  EXPECT_EQ(heard, (std::vector<std::uint64_t>{sent + 1}));
  Frames(1);
  EXPECT_EQ(heard, (std::vector<std::uint64_t>{sent + 1, sent + 2}));
  const auto entries = engine_->Service<PlayORVIK::BackendActivity>()->TakeEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].endpoint, "URL_PLAYORVIK_API_POSTBOX_ITEM");
  // The activity entry carries the frame of delivery, not the frame on which the request left.
  EXPECT_EQ(entries[0].frame, sent + 1);
  EXPECT_EQ(entries[1].frame, sent + 2);
}

// The body is not JSON although the status is 200, and the handler still gets its one call. The
// exception is caught and logged as a warning, and the two extra frames would show a second
// delivery if the throw left the request pending.
TEST_F(BackendTransportTest, EachRequestDeliversExactlyOnceEvenWhenTheHandlerThrows) {
  StoreToken("tok");
  int calls = 0;
  ScopedLogCapture log;
  plugin_->PostboxItem([&](const ResultDictionary&) {
    ++calls;
    throw std::runtime_error("handler broke");
  });
  http_->Reply(0, 200, "not json");
  Frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log.Contains("handler broke", LogLevel::Warning));
}

TEST_F(BackendTransportTest, NetworkFailuresAndErrorStatusesReachTheGameClassified) {
  StoreToken("tok");
  struct Case {
    const char* name;
    std::function<void(test::FakeHttpClient&, std::size_t)> answer;
    ResultType status;
  };
  // A missing or empty answer gives ERROR whatever the status. With a JSON error body the code
  // inside decides between UPDATE for 503 and FAILED for 500.
  const std::vector<Case> cases = {
      {"refused", [](auto& h, std::size_t i) { h.Fail(i); }, ResultType::ERROR},
      {"empty 502", [](auto& h, std::size_t i) { h.Reply(i, 502, ""); }, ResultType::ERROR},
      {"json 503", [](auto& h, std::size_t i) { h.Reply(i, 503, R"({"error":{"http_code":503,"message_code":"M"}})"); },
       ResultType::UPDATE},
      {"json 500", [](auto& h, std::size_t i) { h.Reply(i, 500, R"({"error":{"http_code":500,"message_code":"M"}})"); },
       ResultType::FAILED},
  };
  for (const Case& c : cases) {
    std::vector<ResultDictionary> results;
    // `sent` keeps growing over the loop, so its size just before the call is the index the new
    // request will get: 0 for the first case, 1 for the second.
    const std::size_t index = http_->sent.size();
    plugin_->PostboxItem([&](const ResultDictionary& r) { results.push_back(r); });
    c.answer(*http_, index);
    Frames(1);
    ASSERT_EQ(results.size(), 1u) << c.name;
    EXPECT_EQ(StatusOf(results[0]), c.status) << c.name;
  }
}

TEST_F(BackendTransportTest, ARefusedTokenIsDroppedSoTheNextRequestAsksForANewOne) {
  StoreToken("stale");
  plugin_->PostboxItem();
  http_->Reply(0, 401, R"({"error":{"http_code":401,"message_code":"ACCESS_TOKEN_REFUSED"}})");
  Frames(1);
  // The 401 alone does not remove the token, since the HASH_INVALID reply below has the same
  // status. The message code makes the difference.
  EXPECT_FALSE(Prefs().HasKey("PlayORVIKAccessToken"));
  plugin_->PostboxItem();
  EXPECT_EQ(http_->sent.back().request.url, "http://api.test/v20180501/access/init");
  // Any other refusal keeps the token.
  StoreToken("good");
  plugin_->PostboxItem();
  // The index is counted from the end because the access request sits between the two postbox
  // requests: 0 is the refused one, 1 the access request, 2 this one.
  http_->Reply(http_->sent.size() - 1, 401, R"({"error":{"http_code":401,"message_code":"HASH_INVALID"}})");
  Frames(1);
  EXPECT_EQ(Prefs().GetString("PlayORVIKAccessToken"), "good");
}

TEST_F(BackendTransportTest, NothingIsDeliveredWhenThePluginsObjectIsGone) {
  StoreToken("tok");
  int calls = 0;
  plugin_->PostboxItem([&](const ResultDictionary&) { ++calls; });
  // Deactivating the object after the request has left is enough to stop delivery, even though the
  // reply still arrives.
  plugin_->gameObject().SetActive(false);
  http_->Reply(0, 200, "[]");
  Frames(2);
  EXPECT_EQ(calls, 0);
}

TEST_F(BackendTransportTest, OfflineEveryRequestAnswersNoConnectionOnALaterFrameAndSendsNothing) {
  // An empty API base is what puts the plugin offline. The answer still waits for the next frame,
  // so callers see the same timing as with a server.
  config_->apiBase.clear();
  std::vector<ResultDictionary> results;
  plugin_->CouponCheck("A", [&](const ResultDictionary& r) { results.push_back(r); });
  EXPECT_TRUE(results.empty());
  Frames(1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(StatusOf(results[0]), ResultType::INTERNET);
  EXPECT_TRUE(http_->sent.empty());
}

TEST_F(BackendTransportTest, ActivityLogNamesEndpointsAndStatusesOnly) {
  StoreToken("secret-token-text");
  plugin_->StorageSave("g1", "payload-text", false);
  http_->Reply(0, 200, "{}");
  Frames(1);
  auto entries = engine_->Service<PlayORVIK::BackendActivity>()->TakeEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].endpoint, "URL_PLAYORVIK_API_STORAGE_SAVE");
  // The logged status is the result's own code, not the HTTP status, which was 200 here.
  EXPECT_EQ(entries[0].status, 100);
}

// A screen that answers each capture at the end of the frame it was asked in, as the window does.
class FakeScreen final : public IScreenCapture {
 public:
  void Capture(std::function<void(std::vector<std::uint8_t>)> done) override { waiting.push_back(std::move(done)); }
  void EndFrame(std::vector<std::uint8_t> picture) {
    // The list is taken out before the callbacks run, so a callback that asks for another capture
    // joins the next frame's list and does not change the one being walked.
    auto now = std::move(waiting);
    waiting.clear();
    for (auto& done : now) done(picture);
  }
  std::vector<std::function<void(std::vector<std::uint8_t>)>> waiting;
};

TEST_F(BackendTransportTest, AScreenCaptureReachesItsReceiverWhichOnlyMakesSureATokenExists) {
  auto screen = std::make_unique<FakeScreen>();
  // Ownership moves to the engine on the next line. The raw pointer lets the test end the screen's
  // frame by hand and is valid while the engine keeps the service.
  FakeScreen* fake = screen.get();
  engine_->SetService<IScreenCapture>(std::move(screen));
  std::vector<std::vector<std::uint8_t>> got;
  handler_->OnScreenshotDelegate = [&](const std::vector<std::uint8_t>& bytes) { got.push_back(bytes); };
  handler_->Screenshot();
  Frames(1);
  ASSERT_EQ(fake->waiting.size(), 1u);
  // One frame passes the capture on to the screen, but nothing is delivered until the screen ends
  // its own frame.
  EXPECT_TRUE(got.empty());
  fake->EndFrame({0xFF, 0xD8, 0xFF, 0xD9});
  Frames(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}));

  // An empty picture (nothing could be read) is not delivered; the plugin's receiver asks for a token.
  handler_->Screenshot();
  Frames(1);
  fake->EndFrame({});
  Frames(2);
  EXPECT_EQ(got.size(), 1u);
  const std::size_t sentBefore = http_->sent.size();
  plugin_->OpenScreenshot();
  Frames(1);
  fake->EndFrame({0xFF, 0xD8});
  Frames(2);
  // No token is stored in this test, so the one new request is the access request. The picture
  // itself is not posted.
  ASSERT_EQ(http_->sent.size(), sentBefore + 1);
  EXPECT_EQ(http_->sent.back().request.url, "http://api.test/v20180501/access/init");
}

// No capture service is registered here, so the request ends in an information line in the log and
// not in a call with empty bytes.
TEST_F(BackendTransportTest, WithoutAScreenACaptureDeliversNothingAndSaysSo) {
  ScopedLogCapture log;
  int delivered = 0;
  handler_->OnScreenshotDelegate = [&](const std::vector<std::uint8_t>&) { ++delivered; };
  handler_->Screenshot();
  Frames(3);
  EXPECT_EQ(delivered, 0);
  EXPECT_TRUE(log.Contains("no screen to capture", LogLevel::Info));
}

}  // namespace
}  // namespace anvil

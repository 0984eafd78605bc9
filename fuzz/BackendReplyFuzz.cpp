// The backend client's reply reading: any reply text, for every handler, gives exactly one result with a
// status the game knows, and never throws.
#include "backend/Replies.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace anvil;
  using namespace anvil::PlayORVIK;
  // A static initializer runs once per process, so the log is silenced on the first input only.
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  const std::string_view text = fuzz::Text(data, size);
  const ReplyContext context{{"fuzz-service-key", "fuzz-channel", "fuzz-secret-key"}, "fuzz-uuid"};
  // Tests for an object with a "status" entry first, then for a code from 100 to 105.
  const auto known = [](const ResultDictionary& r) {
    const int status = static_cast<int>(StatusOf(r));
    return r.is_object() && r.contains("status") && status >= 100 && status <= 105;
  };
  fuzz::Require(known(OnReceiveController(text)), "the classifier gives a known status");
  for (const ReplyKind kind : {ReplyKind::Init, ReplyKind::InitWithForum, ReplyKind::Coupon, ReplyKind::Forum,
                               ReplyKind::PostboxList, ReplyKind::PostboxUse, ReplyKind::Plain, ReplyKind::StorageLoad,
                               ReplyKind::RankingSeasonInfo, ReplyKind::RankingList, ReplyKind::RankingMy,
                               ReplyKind::RankingTopRecord}) {
    // Every handler gets the same text, also one meant for another kind of reply.
    const ResultDictionary result = ReadReply(kind, text, context);
    // The dump that follows replaces invalid UTF-8, which the library's default strict handler
    // would answer with an exception.
    fuzz::Require(known(result), "every reply gives one result with a known status");
    (void)result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return 0;
}

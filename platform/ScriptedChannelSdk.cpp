/*
 * Answers payment and advert requests without a real channel. A request handler first takes the
 * oldest text queued for its kind and falls back to the mode when that queue is empty; whatever it
 * obtains goes to the base class's answer calls. Payments and adverts have separate queues but
 * share one mode, so changing the mode affects both.
 */
#include "platform/ScriptedChannelSdk.h"

#include <utility>


namespace anvil {

std::optional<ScriptedChannelSdk::Mode> ScriptedChannelSdk::ParseMode(std::string_view text) {
  if (text == "approve") return Mode::Approve;
  if (text == "decline") return Mode::Decline;
  if (text == "none") return Mode::None;
  return std::nullopt;
}

const char* ScriptedChannelSdk::ModeName(Mode mode) {
  switch (mode) {
    case Mode::Approve: return "approve";
    case Mode::Decline: return "decline";
    case Mode::None: return "none";
  }
  return "?";
}

ScriptedChannelSdk::ScriptedChannelSdk(Engine& engine, Mode mode, std::string entryClass)
    : ChannelSdkBase(engine, std::move(entryClass)), mode_(mode) {}

std::optional<std::string> ScriptedChannelSdk::NextAnswer(std::deque<std::string>& explicitResults) const {
  if (!explicitResults.empty()) {
    std::string next = std::move(explicitResults.front());
    explicitResults.pop_front();
    return next;
  }
  switch (mode_) {
    case Mode::Approve: return std::string(CHANNEL_RESULT_SUCCESS);
    case Mode::Decline: return std::string(CHANNEL_RESULT_FAILURE);
    case Mode::None: return std::nullopt;
  }
  return std::nullopt;
}

void ScriptedChannelSdk::OnPayment(const std::string& code, const std::string& payload, bool offer) {
  // An unscripted approval goes through AnswerPaid because it needs the code and payload, which a
  // bare result text lacks. The Approve case in NextAnswer therefore serves adverts alone.
  if (payments_.empty() && mode_ == Mode::Approve) {
    AnswerPaid(code, payload);
    return;
  }
  if (auto answer = NextAnswer(payments_)) AnswerPayment(std::move(*answer));
}

void ScriptedChannelSdk::OnAdvert(int position, int level) {
  if (auto answer = NextAnswer(adverts_)) AnswerAdvert(std::move(*answer));
}

}  // namespace anvil

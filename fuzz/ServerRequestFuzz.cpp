// anvil-server's request handling, as its HTTP layer hands requests over: the input's first line is the
// path, the lines up to an empty one are headers ("Name: value"), the rest is the body. With the first
// byte odd the harness also signs the form as a game would (the keys, a time stamp of now and its hash),
// so the fuzzer gets past the signature to the endpoints. Every request answers an HTTP status and a JSON
// body, and nothing crashes.
#include <sstream>

#include "backend/Protocol.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Crypto.h"
#include "server/Form.h"
#include "server/Service.h"
#include "server/SqliteStorage.h"

namespace {

constexpr std::int64_t kNow = 1'790'000'000;

anvil::server::ServerSettings Settings() {
  anvil::server::ServerSettings settings;
  settings.keys = {"fuzz-service-key", "fuzz-channel", "fuzz-secret-key-fuzz-secret-key!"};
  settings.socialLoginPublicKey = anvil::Bytes(32, 7);
  settings.http.workers = 1;
  return settings;
}

anvil::server::Service& TheService() {
  static anvil::server::SqliteStorage storage(anvil::fuzz::Scratch() / "server.db");
  static anvil::server::Service service(storage, Settings(), [] { return kNow; });
  return service;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace anvil;
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  if (size == 0) return 0;
  const bool sign = data[0] & 1;
  std::istringstream in(std::string(fuzz::Text(data + 1, size - 1)));
  server::ServiceRequest request;
  std::getline(in, request.path);
  for (std::string line; std::getline(in, line) && !line.empty();) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.erase(0, 1);
    request.headers.emplace_back(line.substr(0, colon), value);
  }
  request.body.assign(std::istreambuf_iterator<char>(in), {});
  if (sign) {
    const server::ServerSettings settings = Settings();
    request.headers.emplace_back(std::string(PlayORVIK::HEADER_KEY), settings.keys.serviceKey);
    request.headers.emplace_back(std::string(PlayORVIK::HEADER_ID), settings.keys.channelId);
    request.headers.emplace_back(std::string(PlayORVIK::HEADER_DEVICE), "fuzz-device");
    if (auto fields = server::ParseForm(request.body)) {
      std::erase_if(*fields, [](const auto& f) { return f.first == "ts" || f.first == "hash"; });
      fields->emplace_back("ts", std::to_string(kNow));
      for (const auto& info : PlayORVIK::kEndpoints) {
        if (request.path.find(std::string(info.path)) == std::string::npos) continue;
        fields->emplace_back("hash", PlayORVIK::HashMessage(PlayORVIK::SignedMessage(settings.keys, info.id, *fields),
                                                            settings.keys.secretKey));
        break;
      }
      request.body = EncodeForm(*fields);
    }
  }
  const server::ServiceReply reply = TheService().Handle(request);
  fuzz::Require(reply.status >= 200 && reply.status <= 599, "an HTTP status");
  const auto body = nlohmann::json::parse(reply.body, nullptr, false);
  fuzz::Require(!body.is_discarded(), "a JSON body");
  return 0;
}

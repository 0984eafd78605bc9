#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <mutex>
#include <unordered_map>
#include <variant>

#include <nlohmann/json.hpp>

#include "backend/Protocol.h"
#include "server/ServerSettings.h"
#include "server/Storage.h"

namespace anvil::server {

// One HTTP request as the service sees it, whatever carries it.
struct ServiceRequest {
  std::string path;     // "/v20180501/access/init", "/storage/v20180501/storage/save", "/health"
  NameValues headers;   // names compared without regard to case
  std::string body;     // the form
};

// What the service answers: an HTTP status and a JSON body.
struct ServiceReply {
  int status = 200;
  std::string body;
};

// A request that passed every check, ready for its endpoint: the fields as received, who sent it and when.
struct VerifiedRequest {
  PlayORVIK::Endpoint endpoint;
  NameValues fields;
  std::string uuid;
  std::string device;
  std::optional<std::string> identityHeader;  // the social login identity token, when sent
  std::int64_t now = 0;
  // A signed request as the storage remembers it (its key empty for an unsigned one). A cloud save records
  // it in its own write; every other signed request was recorded before its handler ran.
  RequestMark mark = {};
  // The secret key the request was signed with (the first of the settings' list for an unsigned one): its
  // replies are signed with the same, so a game built with the old key keeps working during a rotation.
  std::string secretKey = {};
  // The first value of a field (present for every required field).
  std::string Field(std::string_view name) const { return PlayORVIK::FieldValue(fields, name).value_or(""); }
  // True when the field was sent.
  bool Has(std::string_view name) const { return PlayORVIK::FieldValue(fields, name).has_value(); }
};

// A refusal: the HTTP status and the "message_code" of the error reply.
struct Refusal {
  int status;
  std::string code;
};

// The backend service behind anvil-server's HTTP layer: routes a request to its endpoint after checking it
// in one order (service key and channel id; fields present and well-formed; time stamp within the window;
// the signature rebuilt from the field texts as received, compared in constant time; the request not seen
// before; the bearer token bound to the player and device that send it), runs the endpoint and answers
// JSON. A cloud save is recorded as seen in the same transaction as the save itself, after its other checks.
// The reply of a request that changes something is kept under its key for the replay window: an identical
// resend gets that reply again, and nothing is applied twice. Safe to call from many threads and on any input; the fuzz targets call Handle directly.
class Service {
 public:
  using Clock = std::function<std::int64_t()>;  // seconds since 1970 UTC

  Service(Storage& storage, ServerSettings settings, Clock clock);

  // Answers one request. A damaged database answers 500 and sets Stopping(); a storage out of reach 503
  // STORAGE_UNAVAILABLE (logged once until it answers again); every other failure is an error reply.
  ServiceReply Handle(const ServiceRequest& request);
  // The health check: the server answers and its storage answers.
  ServiceReply Health();
  // True once the storage reported damage: the server must stop serving.
  bool Stopping() const { return stopping_.load(); }

  // The reply of a refusal: {"error":{"http_code":status,"message_code":code}}.
  static ServiceReply ErrorReply(int status, std::string_view code);
  // A 200 reply with this JSON.
  static ServiceReply JsonReply(const nlohmann::json& body);
  // The value of a header, names compared without regard to case.
  static std::optional<std::string> Header(const NameValues& headers, std::string_view name);
  // The endpoint a path names, for the base it came in on; nullopt for an unknown path.
  static std::optional<PlayORVIK::Endpoint> Route(std::string_view path);

  Storage& GetStorage() { return storage_; }
  const ServerSettings& Settings() const { return settings_; }
  std::int64_t Now() const { return clock_(); }

  // The social identity an identity token proves (its user id), checked once and then remembered until it
  // expires; nullopt when the token does not verify.
  std::optional<std::string> VerifiedIdentity(const std::string& token, std::int64_t now);

  // The hash of a token text, as tokens are stored.
  static std::string TokenHash(std::string_view token);
  // The signature of a guarded reply to `request` (see Protocol.h), with the key the request was signed with.
  std::string SignReply(const VerifiedRequest& request, std::string_view part) const;

  // True for an endpoint that changes something and whose reply is kept for a resend of the same request.
  // The access request is not one: its reply holds a token, which the server keeps only as a hash, and
  // asking again is harmless.
  static bool KeepsReply(PlayORVIK::Endpoint endpoint);
  // True for the endpoints whose storage write remembers the request and keeps its reply in the same
  // transaction (a cloud save, a coupon's redemption, a ranking record, a postbox item's use, a postbox
  // clear): one commit a request instead of three or more.
  static bool RemembersInItsWrite(PlayORVIK::Endpoint endpoint);
  // The answer to a request whose key was remembered before: the kept reply when it is the same request
  // as first received, 409 REQUEST_PENDING while that one has no reply yet, 403 REQUEST_REPLAYED otherwise.
  ServiceReply ResentReply(const VerifiedRequest& request);

 private:
  // The checks, in order; a Refusal or the verified request.
  // A ServiceReply when the request is a resend answered from what was kept.
  std::variant<VerifiedRequest, Refusal, ServiceReply> Verify(PlayORVIK::Endpoint endpoint, const ServiceRequest& request);
  // The bearer token's check (step 6 of Verify): the refusal, or nullopt when the token passes or the
  // endpoint takes none.
  std::optional<Refusal> CheckBearer(const PlayORVIK::EndpointInfo& info, const ServiceRequest& request,
                                     const VerifiedRequest& verified);
  ServiceReply Dispatch(const VerifiedRequest& request);
  void MaybeForgetExpired(std::int64_t now);

  Storage& storage_;
  ServerSettings settings_;
  Clock clock_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> storageAway_{false};
  std::atomic<std::uint64_t> handled_{0};
  struct KnownIdentity {
    std::string userId;
    std::int64_t expiresAt;
  };
  std::mutex identitiesMutex_;
  std::unordered_map<std::string, KnownIdentity> identities_;
};

// A new random postbox item id.
std::string NewItemUid();
// A coupon code as it is stored (upper case); nullopt for a code with characters other than letters, digits,
// "-" and "_", or a length outside 4..32.
std::optional<std::string> NormalizeCouponCode(std::string_view code);
// The message code of a redemption that did not redeem.
std::string_view RedeemStatusCode(RedeemStatus status);
// True when a ranking record's player description is one the server keeps: a JSON object of at most 64
// members whose values are texts of at most 64 characters, 4096 bytes in all.
bool IsValidPlayerData(std::string_view text);

// The endpoint handlers, one family per file. Each returns the reply or throws StorageUnavailable.
ServiceReply HandleAccessInit(Service& service, const VerifiedRequest& request);
ServiceReply HandleAdid(Service& service, const VerifiedRequest& request);
ServiceReply HandleStorageSave(Service& service, const VerifiedRequest& request);
ServiceReply HandleStorageLoad(Service& service, const VerifiedRequest& request);
ServiceReply HandlePostbox(Service& service, const VerifiedRequest& request);
ServiceReply HandleCoupon(Service& service, const VerifiedRequest& request);
ServiceReply HandleRanking(Service& service, const VerifiedRequest& request);
ServiceReply HandleForum(Service& service, const VerifiedRequest& request);
ServiceReply HandleUserBlock(Service& service, const VerifiedRequest& request);

}  // namespace anvil::server

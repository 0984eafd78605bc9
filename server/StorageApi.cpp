#include "server/Service.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace anvil::server {
namespace {

// The social identity a storage request proves with its identity token, or the refusal.
std::variant<std::string, Refusal> Identity(Service& service, const VerifiedRequest& request) {
  if (!request.identityHeader || request.identityHeader->empty()) return Refusal{403, "IDENTITY_REQUIRED"};
  auto userId = service.VerifiedIdentity(*request.identityHeader, request.now);
  if (!userId) return Refusal{403, "IDENTITY_INVALID"};
  return *userId;
}

// Load puts uuid and hash of its own into the reply beside the stored columns, so a column may not
// carry either name.
bool ReservedColumn(std::string_view name) { return name == "uuid" || name == "hash" || name.empty(); }

}  // namespace

ServiceReply HandleStorageSave(Service& service, const VerifiedRequest& request) {
  const std::string skey = request.Field("skey");
  if (skey.empty()) return Service::ErrorReply(400, "FIELD_INVALID");
  auto identity = Identity(service, request);
  if (auto* refusal = std::get_if<Refusal>(&identity)) return Service::ErrorReply(refusal->status, refusal->code);
  const std::string& owner = std::get<std::string>(identity);
  if (skey == PlayORVIK::SERVICE_INFO_KEY) return Service::ErrorReply(403, "RECORD_READ_ONLY");
  // A player's record is keyed by the player's own social id: nobody may take another's key.
  if (skey != owner) return Service::ErrorReply(403, "RECORD_NOT_YOURS");

  NameValues columns;
  if (request.Has("svalue")) {
    columns.emplace_back("value", request.Field("svalue"));
  } else {
    // Each field by its name (the first of a name counts), and the columns named so far: a save of a few
    // hundred columns looks each up once instead of searching every field for each.
    std::unordered_map<std::string_view, const std::string*> byName;
    byName.reserve(request.fields.size());
    for (const auto& [name, value] : request.fields) byName.emplace(name, &value);
    std::unordered_set<std::string_view> named;
    for (const auto& [name, value] : request.fields) {
      if (name != "column[]") continue;
      const auto columnValue = byName.find("_pns_" + value);
      if (ReservedColumn(value) || columnValue == byName.end() || !named.insert(value).second) {
        return Service::ErrorReply(400, "FIELD_INVALID");
      }
      columns.emplace_back(value, *columnValue->second);
    }
    if (columns.empty()) return Service::ErrorReply(400, "FIELD_MISSING");
  }
  Storage& storage = service.GetStorage();
  const std::size_t kept = service.Settings().recordVersionsKept;
  const ServiceReply saved = Service::JsonReply(nlohmann::json::object());
  const SaveOutcome outcome = storage.SaveRecordOnce(request.mark, {saved.status, saved.body}, skey, owner,
                                                     request.Has("private"), columns, request.now, kept);
  if (outcome == SaveOutcome::Replayed) return service.ResentReply(request);
  if (outcome == SaveOutcome::Saved) return saved;
  const ServiceReply refused =
      Service::ErrorReply(403, outcome == SaveOutcome::ReadOnly ? "RECORD_READ_ONLY" : "RECORD_NOT_YOURS");
  storage.KeepReply(request.mark.key, {refused.status, refused.body});
  return refused;
}

ServiceReply HandleStorageLoad(Service& service, const VerifiedRequest& request) {
  const std::string skey = request.Field("skey");
  const auto record = service.GetStorage().LoadRecord(skey);
  // The service-info record is shared whether or not the operator has written it yet.
  const bool shared = (record && record->owner.empty()) || skey == PlayORVIK::SERVICE_INFO_KEY;
  if (!shared) {
    auto identity = Identity(service, request);
    if (auto* refusal = std::get_if<Refusal>(&identity)) return Service::ErrorReply(refusal->status, refusal->code);
    if (skey != std::get<std::string>(identity) || (record && record->owner != std::get<std::string>(identity))) {
      return Service::ErrorReply(403, "RECORD_NOT_YOURS");
    }
  }
  if (!record) return Service::JsonReply(nlohmann::json::object());
  nlohmann::json reply = {{"uuid", request.uuid}};
  const auto column = PlayORVIK::FieldValue(request.fields, "column");
  for (const auto& [name, value] : record->columns) {
    if (!column || *column == name) reply[name] = value;
  }
  reply["hash"] = service.SignReply(request, "");
  return Service::JsonReply(reply);
}

}  // namespace anvil::server

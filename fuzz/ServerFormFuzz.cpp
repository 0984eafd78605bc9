// anvil-server's form reader: any body is read into fields within the limits or refused with a reason;
// what it reads writes back to a form that reads the same.
#include "fuzz/FuzzSupport.h"
#include "platform/Crypto.h"
#include "server/Form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace anvil;
  std::string error;
  const auto fields = server::ParseForm(fuzz::Text(data, size), &error);
  if (!fields) {
    fuzz::Require(!error.empty(), "a refused form says why");
    return 0;
  }
  fuzz::Require(fields->size() <= server::kMaxFormFields, "at most the allowed number of fields");
  for (const auto& [name, value] : *fields) {
    fuzz::Require(!name.empty() && name.size() <= server::kMaxFieldName, "names within their limits");
    fuzz::Require(IsValidUtf8(name) && IsValidUtf8(value), "fields are UTF-8");
  }
  const auto again = server::ParseForm(EncodeForm(*fields));
  fuzz::Require(again && *again == *fields, "a form read writes back to the same fields");
  return 0;
}

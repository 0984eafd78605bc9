#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"

namespace anvil {

// A paid purchase as the channel reports it: the token the store knows it by (the game grants a purchase
// once per token and acknowledges it by that token), the product code charged, and the payload the game
// sent with the charge (its own name of what was bought).
struct ChannelPurchase {
  std::string token;
  std::string code;
  std::string payload;
  bool operator==(const ChannelPurchase&) const = default;
};

// The result text of a paid purchase: "1|token|code|payload". It starts with "1", so a receiver that only
// reads the first character takes it as paid.
std::string PaidResultText(const ChannelPurchase& purchase);
// The purchase a paid result text names; nullopt for a text that is not paid or names no token.
std::optional<ChannelPurchase> ParsePaidResult(std::string_view text);

// The store's own record of the purchases it was paid for and the game has not acknowledged, as a device
// keeps it outside the game. Each purchase is written to the file (by atomic replace) before the payment
// is reported, and leaves it when the game acknowledges it; the next start reads what is left, so a
// purchase whose grant a crash cut short is delivered again. Without a file it lives in memory only.
class PurchaseLedger {
 public:
  // The most purchases kept waiting; a payment past it is refused (the store waits for the game).
  static constexpr std::size_t MAX_OPEN = 64;

  // Reads the record at `file` (missing: none open). Lines that cannot be read are skipped and logged; a
  // file that cannot be read at all is logged and left in place, and the record starts empty.
  void Open(std::filesystem::path file);

  // Records a paid purchase of `code` with `payload` under a new token, on disk before it returns;
  // nullopt (nothing recorded, logged) when the record cannot be written, the payload cannot be kept, or
  // too many purchases wait.
  std::optional<ChannelPurchase> Add(const std::string& code, const std::string& payload);
  // Forgets an acknowledged purchase; true once the record no longer holds it (an unknown token too).
  bool Acknowledge(std::string_view token);
  // True while the purchase of `token` waits for its acknowledgement.
  bool Holds(std::string_view token) const;
  // The purchases paid and not acknowledged, oldest first.
  const std::vector<ChannelPurchase>& Waiting() const { return open_; }
  // The writer of the record's file; tests install fault hooks on it.
  AtomicWriter& Writer() { return writer_; }

 private:
  IoStatus Write();

  std::filesystem::path file_;
  std::uint64_t next_ = 1;
  std::vector<ChannelPurchase> open_;
  AtomicWriter writer_;
};

}  // namespace anvil

/*
 * Keeps paid purchases in a text file until they are acknowledged: a header with the next token
 * number, then one line for each waiting purchase. Open loads the file into open_ and next_ and
 * has to come first for anything to reach the disk. Add and Acknowledge change memory, rewrite the
 * whole file through Write and undo the change in memory when that fails. Record lines and result
 * texts share one separator, so Add refuses fields that contain it.
 */
#include "platform/PurchaseLedger.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "platform/Log.h"

namespace anvil {
namespace {

constexpr char kSeparator = '|';
constexpr std::string_view kHeader = "purchases 1 next ";

// A field the record and the result text can hold as it is: no separator, no line break, no control byte.
bool Keepable(std::string_view field) {
  return std::none_of(field.begin(), field.end(),
                      [](char c) { return c == kSeparator || static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// `text` cut at every separator.
std::vector<std::string_view> Fields(std::string_view text) {
  // The views point into the caller's text. Empty fields are kept, so "pt3||" gives three: "pt3"
  // and two empty ones.
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t at = text.find(kSeparator);
    fields.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return fields;
    text.remove_prefix(at + 1);
  }
}

}  // namespace

std::string PaidResultText(const ChannelPurchase& purchase) {
  return std::string("1") + kSeparator + purchase.token + kSeparator + purchase.code + kSeparator + purchase.payload;
}

std::optional<ChannelPurchase> ParsePaidResult(std::string_view text) {
  const std::vector<std::string_view> fields = Fields(text);
  // A stray separator in the code or payload makes a fifth field, and the text is refused; an
  // empty payload still counts as a field.
  if (fields.size() != 4 || fields[0] != "1" || fields[1].empty() || !Keepable(fields[1])) return std::nullopt;
  return ChannelPurchase{std::string(fields[1]), std::string(fields[2]), std::string(fields[3])};
}

void PurchaseLedger::Open(std::filesystem::path file) {
  file_ = std::move(file);
  open_.clear();
  next_ = 1;
  const FileRead read = ReadWholeFile(file_, std::size_t{1} << 20);
  if (read.status.error == ENOENT) return;
  if (!read.status.ok()) {
    Log::Warning("the store's record of purchases cannot be read (" + read.status.message + "); none waits");
    return;
  }
  std::string_view rest = read.bytes;
  bool first = true;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // A last line without a line break takes all that is left; npos + 1 would wrap to 0 and the
    // loop would never end.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (first) {
      first = false;
      uint64_t next = 0;
      // Capped so that the pointer stays inside a line shorter than the header; the prefix itself
      // is checked below.
      const char* digits = line.data() + std::min(line.size(), kHeader.size());
      const auto parsed = std::from_chars(digits, line.data() + line.size(), next);
      if (!line.starts_with(kHeader) || parsed.ec != std::errc() || parsed.ptr != line.data() + line.size() || next == 0) {
        Log::Warning("the store's record of purchases has no header it knows; none waits");
        return;
      }
      next_ = next;
      continue;
    }
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() != 3 || fields[0].empty()) {
      Log::Warning("a line of the store's record of purchases cannot be read; skipped");
      continue;
    }
    open_.push_back({std::string(fields[0]), std::string(fields[1]), std::string(fields[2])});
  }
}

IoStatus PurchaseLedger::Write() {
  if (file_.empty()) return IoStatus::Ok();
  std::string bytes = std::string(kHeader) + std::to_string(next_) + "\n";
  for (const ChannelPurchase& p : open_) bytes += p.token + kSeparator + p.code + kSeparator + p.payload + "\n";
  return writer_.Replace(file_, bytes, 0600);
}

std::optional<ChannelPurchase> PurchaseLedger::Add(const std::string& code, const std::string& payload) {
  if (!Keepable(code) || !Keepable(payload)) {
    Log::Warning("a payment whose product code or payload the store cannot keep is refused");
    return std::nullopt;
  }
  if (open_.size() >= MAX_OPEN) {
    Log::Warning("the store holds " + std::to_string(open_.size()) + " purchases not acknowledged; the payment is refused");
    return std::nullopt;
  }
  while (Holds("pt" + std::to_string(next_))) ++next_;  // a record whose count fell behind its lines
  // With next_ at 5 and pt5 already held, the purchase becomes pt6 and the header is written with
  // 7.
  ChannelPurchase purchase{"pt" + std::to_string(next_), code, payload};
  open_.push_back(purchase);
  ++next_;
  if (const IoStatus written = Write(); !written.ok()) {
    // The new purchase is the last entry, and its number can be used again because the caller
    // never received the token.
    open_.pop_back();
    --next_;
    Log::Warning("the store could not record the payment (" + written.message + "); the payment is refused");
    return std::nullopt;
  }
  return purchase;
}

bool PurchaseLedger::Acknowledge(std::string_view token) {
  const auto at = std::find_if(open_.begin(), open_.end(), [token](const ChannelPurchase& p) { return p.token == token; });
  if (at == open_.end()) return true;
  // Copied before the erase, which invalidates `at`; the index still tells where to put it back,
  // so the order stays oldest first.
  const ChannelPurchase kept = *at;
  const auto index = at - open_.begin();
  open_.erase(at);
  if (const IoStatus written = Write(); !written.ok()) {
    open_.insert(open_.begin() + index, kept);
    Log::Warning("the store could not record the acknowledgement of " + kept.token + " (" + written.message + ")");
    return false;
  }
  return true;
}

bool PurchaseLedger::Holds(std::string_view token) const {
  return std::any_of(open_.begin(), open_.end(), [token](const ChannelPurchase& p) { return p.token == token; });
}

}  // namespace anvil

#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Storage.h"

namespace anvil::server {

// An operator's command, whatever face it came through: the words of the command line after its options
// (group, action and positional words), its options by name ("--item") and its flags ("--all"). The
// console builds the same command from a form, so that both faces share one implementation of each
// operation, its checks and its audit entry.
struct AdminCommand {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::vector<std::string> flags;

  const std::string& At(std::size_t i, const char* what) const;
  std::string Option(const std::string& name, const std::string& fallback = {}) const;
  bool Has(const std::string& name) const { return options.count(name) > 0; }
  bool Flag(const std::string& name) const;
};

// A command whose words do not read (an unknown item code, a count out of range, a time that does not
// parse): the command line's exit status 2, the console's refusal of the form. Nothing was changed.
struct CommandError {
  std::string what;
};

// Who runs commands and when: the actor named in the audit trail ("console:ada", "command line:root").
struct CommandContext {
  Storage& storage;
  std::int64_t now;
  std::string actor;
  // The password of `operator add`, which the command line reads from its input and never takes as a word.
  std::string password = {};
  // The folder of the pictures the game server serves, and the bytes of `picture add`.
  std::filesystem::path pictures = {};
  std::string upload = {};
};

// Runs one command: {"ok":true,...} with what it did or found, or {"ok":false,"error":"..."} when it was
// refused (no such coupon). A change that was done is recorded in the audit trail with the values before
// and after. Throws CommandError for words that do not read, and the storage's exceptions.
nlohmann::json RunAdminCommand(CommandContext& context, const AdminCommand& command);

// True for a command that changes something (and so is refused to a viewer, and recorded when done).
bool IsChangingCommand(const AdminCommand& command);

// A time as the operator's lines and pages show it: ISO-8601 in UTC, with its "Z".
std::string AdminTimeText(std::int64_t seconds);
// An ISO-8601 date-time in seconds since 1970 UTC: "Z", no zone (UTC) or an offset "+09:00" / "-0500".
std::optional<std::int64_t> ZonedSeconds(std::string_view text);
// What the coupon's changeable values were when it was shown: a form that edits it carries this, and the
// change is refused when the coupon changed since.
std::string CouponRevision(const CouponRow& coupon);
// The width and height of a PNG picture, from its header; nullopt when `bytes` is not a PNG file.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PngSize(std::string_view bytes);

// The roles of operators.
inline constexpr const char* kViewerRole = "viewer";
inline constexpr const char* kEditorRole = "editor";
// The shortest and the longest operator password, in bytes.
inline constexpr std::size_t kMinOperatorPassword = 12;
inline constexpr std::size_t kMaxOperatorPassword = 256;
// An operator's name as stored (lower case): 3 to 32 letters, digits, ".", "-" or "_"; nullopt otherwise.
std::optional<std::string> NormalizeOperatorName(std::string_view name);

}  // namespace anvil::server

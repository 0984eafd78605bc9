/*
 * Keeps a list of pending notifications in memory and mirrors it to a JSON file. Open fills the
 * list, Schedule and CancelAll change it and then call Save, and TakeDue splits off the entries
 * whose time has come. These last three also append to a log that lives in memory only. Failures
 * to read or write are logged as warnings and not passed to the caller.
 */
#include "platform/LocalNotifier.h"

#include <nlohmann/json.hpp>

#include "platform/DateTimeText.h"
#include "platform/Log.h"

namespace anvil {

LocalNotifier::LocalNotifier(std::filesystem::path file, const IClock& clock) : file_(std::move(file)), clock_(clock) {}

void LocalNotifier::Open() {
  pending_.clear();
  const FileRead read = ReadWholeFile(file_);
  if (!read.status.ok()) {
    if (read.status.error != ENOENT) Log::Warning("notifications not read: " + read.status.message);
    return;
  }
  try {
    const auto doc = nlohmann::json::parse(read.bytes);
    for (const auto& n : doc.at("pending")) {
      auto due = ParseIso8601(n.at("due").get<std::string>());
      if (!due) throw std::runtime_error("a due time is not a date-time");
      pending_.push_back({n.at("title").get<std::string>(), n.at("message").get<std::string>(), *due});
    }
  } catch (const std::exception& e) {
    // Entries before the bad one are already in the list, so it is cleared: one bad entry drops
    // them all.
    pending_.clear();
    Log::Warning(std::string("the notification file was unreadable and is dropped: ") + e.what());
  }
}

void LocalNotifier::CancelAll() {
  for (const auto& n : pending_) log_.push_back({"cancelled", n});
  pending_.clear();
  Save();
}

void LocalNotifier::Schedule(double minutes, std::string title, std::string message) {
  // For example, 1.5 minutes reach Plus as 90.0.
  LocalNotification n{std::move(title), std::move(message), clock_.Now().Plus(minutes * 60.0)};
  log_.push_back({"scheduled", n});
  pending_.push_back(std::move(n));
  Save();
}

std::vector<LocalNotification> LocalNotifier::TakeDue() {
  const DateTime now = clock_.Now();
  std::vector<LocalNotification> due, later;
  // An entry due exactly now counts as due, and both lists keep the order of scheduling.
  for (auto& n : pending_) (n.due <= now ? due : later).push_back(std::move(n));
  pending_ = std::move(later);
  for (const auto& n : due) log_.push_back({"shown", n});
  if (!due.empty()) Save();
  return due;
}

void LocalNotifier::Save() {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& n : pending_) {
    list.push_back({{"title", n.title}, {"message", n.message}, {"due", FormatIso8601(n.due)}});
  }
  const IoStatus status = writer_.Replace(file_, nlohmann::json{{"pending", list}}.dump(1) + "\n");
  if (!status.ok()) Log::Warning("notifications not written: " + status.message);
}

}  // namespace anvil

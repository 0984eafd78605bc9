#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"

namespace anvil {

// One local notification: what it says and when it is due, on the device's local clock.
struct LocalNotification {
  std::string title;
  std::string message;
  DateTime due;
};

// What the notifier did, for the headless driver's `log`.
struct NotifierLogEntry {
  std::string kind;  // "scheduled", "cancelled" (every pending one) or "shown"
  LocalNotification notification;
};

// Local notifications on the desktop: scheduled ones are kept in a file of their own, so that those due
// by the next start can be shown then. Every change rewrites the file at once (atomic replace).
class LocalNotifier {
 public:
  // A notifier keeping its notifications in `file`; `clock` must outlive it.
  LocalNotifier(std::filesystem::path file, const IClock& clock);

  // Reads the file; a missing one is empty, an unreadable one is logged and dropped.
  void Open();
  // Cancels every scheduled notification.
  void CancelAll();
  // Schedules a notification `minutes` from now.
  void Schedule(double minutes, std::string title, std::string message);
  // The notifications scheduled and not shown yet, in the order they were scheduled.
  const std::vector<LocalNotification>& Pending() const { return pending_; }
  // Removes and returns the notifications due by now (each is logged as shown); called at start.
  std::vector<LocalNotification> TakeDue();
  // The log since the last call, oldest first.
  std::vector<NotifierLogEntry> TakeLog() { return std::exchange(log_, {}); }

 private:
  void Save();

  std::filesystem::path file_;
  const IClock& clock_;
  AtomicWriter writer_;
  std::vector<LocalNotification> pending_;
  std::vector<NotifierLogEntry> log_;
};

}  // namespace anvil

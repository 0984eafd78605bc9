#pragma once
#include <memory>
#include <vector>

#include "platform/Routine.h"

namespace anvil {

// Runs the routines of one engine context: starts them, resumes them in the order they were started,
// and stops them when their owner asks.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Registers the routine and runs it up to its first wait; returns its id (0 when it ended at once).
  RoutineId Start(Component* owner, Routine routine, uint64_t frame);
  // Resumes the routines waiting for time or for the next frame; called once per frame.
  void ResumeFrame(uint64_t frame, float deltaTime);
  // Resumes the routines waiting for the end of the frame.
  void ResumeEndOfFrame(uint64_t frame);
  // Stops every routine of the owner without resuming it.
  void StopAll(Component* owner);
  // Stops one routine; unknown or finished ids are ignored.
  void Stop(RoutineId id);
  // True while the routine of `id` has neither ended nor been stopped.
  bool Running(RoutineId id) const;
  // Number of routines still running.
  size_t RunningCount() const;
  // Number of running routines owned by `owner`.
  size_t RunningCount(const Component* owner) const;
  // The frame whose steps are being run; read by the waits.
  uint64_t CurrentFrame() const { return frame_; }

 private:
  void Resume(RoutineEntry& entry);
  void Finish(RoutineEntry& entry);
  void Compact();

  std::vector<std::unique_ptr<RoutineEntry>> entries_;
  uint64_t nextId_ = 0;
  uint64_t frame_ = 0;
  int depth_ = 0;
  bool ended_ = false;  // some routine finished or stopped since the list was last compacted
};

}  // namespace anvil

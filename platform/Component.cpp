/*
 * Implements the parts of a component that need the engine, which is reached through the owning
 * object. Enabled changes are passed on while the object's scene is live, and routines are started
 * and stopped through the engine's routine store with this component as their owner. The routine
 * methods test object_ first because GetEngine dereferences it.
 */
#include "platform/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace anvil {

Component::~Component() = default;

Engine& Component::GetEngine() const { return object_->GetEngine(); }

void Component::SetEnabled(bool enabled) {
  // Setting the current value again ends here, so the engine hears of real changes only.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_ && object_->GetScene().Live()) {
    Engine& engine = GetEngine();
    engine.HierarchyChanged();
    engine.SyncComponent(*this);
  }
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_ && object_->ActiveInHierarchy() && enabledNow_;
}

RoutineId Component::StartRoutine(Routine routine) {
  if (!object_ || !object_->ActiveInHierarchy() || destroyed_ || !object_->GetScene().Live()) {
    Log::Warning("routine not started: object \"" + (object_ ? object_->Name() : std::string("?")) +
                 "\" is not active");
    return {};
  }
  Engine& engine = GetEngine();
  return engine.Routines().Start(this, std::move(routine), engine.FrameCount());
}

void Component::StopRoutine(RoutineId id) {
  if (object_) GetEngine().Routines().Stop(id);
}

bool Component::RoutineRunning(RoutineId id) const { return object_ && GetEngine().Routines().Running(id); }

void Component::StopAllRoutines() {
  if (object_) GetEngine().Routines().StopAll(this);
}

std::string Component::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangler allocates its result with malloc, so the pointer is released with free.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
  // Keeps what follows the last "::", so anvil::Door becomes Door.
  if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
  return name;
}

}  // namespace anvil

#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace anvil::test {

constexpr float kStep = 1.0f / 60.0f;

// Records every moment it receives, tagged with its label, into a shared journal.
class Recorder : public Component {
 public:
  Recorder(std::vector<std::string>* journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  void OnPause(bool p) override { Note(p ? "pause" : "resume"); }
  void OnQuit() override { Note("quit"); }
  void Note(const std::string& what) { journal_->push_back(label_ + ":" + what); }

 private:
  std::vector<std::string>* journal_;
  std::string label_;
};

// Loads a scene built by `build` into a fresh engine.
inline void LoadTestScene(Engine& engine, std::function<void(Scene&)> build, const std::string& name = "Test") {
  engine.RegisterScene(name, std::move(build));
  engine.LoadSceneNow(name);
}

// Entries of the journal that start with the prefix.
inline std::vector<std::string> Filter(const std::vector<std::string>& journal, const std::string& suffix) {
  std::vector<std::string> out;
  for (const auto& e : journal) {
    if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(e);
  }
  return out;
}

}  // namespace anvil::test

#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/Math.h"

namespace anvil {

class GameObject;

// A template of a scene object: a name and the code that builds its components and children. Every
// instance made from it carries exactly the template's name.
struct Prefab {
  std::string name;
  std::function<void(GameObject&)> build;
  bool active = true;  // whether instances start active
  Vec2 position{};     // the template's own position, where effects made from it start
};

using PrefabRef = std::shared_ptr<const Prefab>;

// Makes a template.
inline PrefabRef MakePrefab(std::string name, std::function<void(GameObject&)> build, bool active = true,
                            Vec2 position = {}) {
  return std::make_shared<const Prefab>(Prefab{std::move(name), std::move(build), active, position});
}

}  // namespace anvil

#pragma once
#include <array>

#include "platform/Component.h"

namespace anvil {

class GameObject;
class Load;
class PlayOneShot;

// The tutorial of the first run: two pages; the second one's next button ends the first run and opens
// the main scene.
class Tuto : public Component {
 public:
  // The pages.
  enum class Page { P_1 = 0, P_2 = 1 };

  Tuto() { SetPhases(0); }

  // Next on the page now shown.
  void ClickNextBtn();
  // The page now shown.
  Page Current() const { return _page; }

  // Scene values.
  std::array<GameObject*, 2> _pages{};
  PlayOneShot* _btn = nullptr;
  Load* _load = nullptr;

  Page _page = Page::P_1;
};

}  // namespace anvil

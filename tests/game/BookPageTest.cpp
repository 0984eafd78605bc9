#include <gtest/gtest.h>

#include <string>

#include "BoardHelpers.h"
#include "board/MainPanels.h"
#include "platform/UiButton.h"

namespace anvil::test {
namespace {

class BookPage : public BoardFixture {
 protected:
  // The book pages shown, by kind.
  std::vector<int> ShownPages() {
    std::vector<int> shown;
    static const char* names[] = {"BookPageweapon", "BookPageshield", "BookPagehelm", "BookPagepet"};
    for (int k = 0; k < KIND_COUNT; ++k) {
      if (Object(std::string("Canvas/Panels/BookPanel/BookPages/") + names[k]).ActiveSelf()) shown.push_back(k);
    }
    return shown;
  }
};

// The book opens on the page of the tab the board shows, each time it opens.
TEST_F(BookPage, TheBookOpensOnTheCurrentTabsPage) {
  StartPastGuide();
  for (const int kind : {KIND_SHIELD, KIND_PET, KIND_WEAPON, KIND_HELM}) {
    SCOPED_TRACE("tab " + std::to_string(kind));
    gm().ClickEquipBtn(kind);
    gm().ClickMainBtn(PANEL_BOOK);
    Frames(1);
    EXPECT_EQ(ShownPages(), std::vector<int>{kind});
    gm().ClickBackBtn();
    Frames(1);
  }
  // A page tab still turns the page while the book is open.
  gm().ClickEquipBtn(KIND_WEAPON);
  gm().ClickMainBtn(PANEL_BOOK);
  ASSERT_TRUE(Object("Canvas/Panels/BookPanel/BookTabpet").GetComponent<Button>()->Click());
  EXPECT_EQ(ShownPages(), std::vector<int>{KIND_PET});
}

}  // namespace
}  // namespace anvil::test

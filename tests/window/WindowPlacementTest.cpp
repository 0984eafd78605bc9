// The window's saved place and size: what a start takes from Window.txt and what it leaves alone.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "app/window/Window.h"
#include "tests/TestFolder.h"

namespace anvil {
namespace {

TEST(WindowPlacement, ASavedWindowTooSmallToPlayInOrDamagedIsNotUsed) {
  struct Case {
    const char* text;
    bool used;
  };
  const auto folder = test::FreshTestFolder("placement");
  for (const Case& c : {Case{"10 20 540 1170", true}, Case{"-5 0 135 292", true}, Case{"0 0 1 1", false},
                        Case{"0 0 134 600", false}, Case{"0 0 600 291", false}, Case{"0 0 20000 900", false},
                        Case{"0 0 540", false}, Case{"wide tall", false}}) {
    SCOPED_TRACE(c.text);
    const auto file = folder / "Window.txt";
    std::ofstream(file) << c.text << "\n";
    const std::optional<WindowPlacement> placed = Window::LoadPlacement(file);
    EXPECT_EQ(placed.has_value(), c.used);
  }
}

}  // namespace
}  // namespace anvil

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "files_app/controllers/type_ahead_controller.h"
#include "files_app/window_test_api.h"
#include "window_fixture.h"

namespace files::app {
namespace {

using namespace std::chrono_literals;

class TypeAheadTest : public WindowTest {
 protected:
  void SetUp() override {
    for (const char* name : {"alpha.txt", "Bravo.txt", "brown.txt", "charlie.txt"})
      folder.file(name);
    open();
  }
  std::string selected_name() const {
    const auto chosen = selected();
    return chosen.size() == 1 ? window->state().entries()[chosen[0]].name : "(none)";
  }
};

TEST_F(TypeAheadTest, LettersSelectTheFirstEntryBeginningWithThem) {
  struct Step {
    std::chrono::milliseconds pause;
    std::string typed;
    std::string selected;
  };
  const Step steps[] = {
      {0ms, "b", "Bravo.txt"},                                  // case does not matter
      {200ms, "r", "Bravo.txt"},    {200ms, "o", "brown.txt"},  // "bro"
      {1500ms, "c", "charlie.txt"},                             // a pause starts a new name
      {1500ms, "z", "charlie.txt"},  // nothing begins with "z": the selection stays
      {200ms, "A", "charlie.txt"},   // "zA" neither
      {1500ms, "A", "alpha.txt"},
  };
  for (const auto& step : steps) {
    clock.advance(step.pause);
    type(step.typed);
    EXPECT_EQ(selected_name(), step.selected) << "after " << step.typed;
  }
  // The focus moved with the selection: Enter and the arrows go on from there.
  key(Key::Down);
  EXPECT_EQ(selected_name(), "Bravo.txt");
}

TEST_F(TypeAheadTest, TheKeyboardTableKeepsItsCharacters) {
  type("a", kPrimary);
  EXPECT_EQ(selected().size(), 4u);  // Primary+A selects all, it does not type "a"
  type("?");
  ASSERT_TRUE(inspect(*window).sheet().has_value());  // the shortcut sheet, not a search for "?"
}

TEST(TypeAheadMatch, ComparesAsciiLettersWithoutCase) {
  std::vector<model::FileEntry> entries(3);
  entries[0].name = "Ünïcode";
  entries[1].name = "readme";
  entries[2].name = "README.md";
  EXPECT_EQ(first_entry_starting_with(entries, "READ"), 1u);
  EXPECT_EQ(first_entry_starting_with(entries, "readme."), 2u);
  EXPECT_EQ(first_entry_starting_with(entries, "Ünï"), 0u);
  EXPECT_FALSE(first_entry_starting_with(entries, "ünï").has_value());
  EXPECT_FALSE(first_entry_starting_with(entries, "").has_value());
}

}  // namespace
}  // namespace files::app

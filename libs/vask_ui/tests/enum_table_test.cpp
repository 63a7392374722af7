/*
 * Checks indexed_by_enumeration, which is given a table, a member pointer to each entry's
 * enumerator and the last enumerator as a template argument. It accepts only tables whose entry i
 * holds enumerator i for every i up to the last, with no entry beyond it. The static_asserts show
 * it can be evaluated at compile time, and the test runs it at run time on the same tables.
 */
#include "vask_ui/enum_table.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vask_ui {
namespace {

enum class Shade { Light, Medium, Dark };

struct ShadeName {
  Shade shade;
  std::string_view name;
};

constexpr std::array kComplete{ShadeName{Shade::Light, "light"}, ShadeName{Shade::Medium, "medium"},
                               ShadeName{Shade::Dark, "dark"}};
constexpr std::array kMissingTheLast{ShadeName{Shade::Light, "light"},
                                     ShadeName{Shade::Medium, "medium"}};
// The first three entries are correct, yet one extra entry past Dark still fails.
constexpr std::array kOneTooMany{ShadeName{Shade::Light, "light"},
                                 ShadeName{Shade::Medium, "medium"}, ShadeName{Shade::Dark, "dark"},
                                 ShadeName{Shade::Dark, "darker"}};
constexpr std::array kSwapped{ShadeName{Shade::Light, "light"}, ShadeName{Shade::Dark, "dark"},
                              ShadeName{Shade::Medium, "medium"}};
// Three entries is the right count, but the repeated Light fails, so position is checked, not just
// length.
constexpr std::array kRepeated{ShadeName{Shade::Light, "light"}, ShadeName{Shade::Light, "medium"},
                               ShadeName{Shade::Dark, "dark"}};

// The check runs where it is meant to: in a static_assert.
static_assert(indexed_by_enumeration<Shade::Dark>(kComplete, &ShadeName::shade));
static_assert(!indexed_by_enumeration<Shade::Dark>(kMissingTheLast, &ShadeName::shade));

TEST(EnumTable, AcceptsOnlyOneEntryPerEnumeratorInOrder) {
  EXPECT_TRUE(indexed_by_enumeration<Shade::Dark>(kComplete, &ShadeName::shade));
  EXPECT_FALSE(indexed_by_enumeration<Shade::Dark>(kMissingTheLast, &ShadeName::shade));
  EXPECT_FALSE(indexed_by_enumeration<Shade::Dark>(kOneTooMany, &ShadeName::shade));
  EXPECT_FALSE(indexed_by_enumeration<Shade::Dark>(kSwapped, &ShadeName::shade));
  EXPECT_FALSE(indexed_by_enumeration<Shade::Dark>(kRepeated, &ShadeName::shade));
}

}  // namespace
}  // namespace vask_ui

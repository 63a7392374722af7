/*
 * Checks the Autocomplete widget: a text field with a popup list of suggestions fetched from a
 * source function. The fixture's source filters four fixed names by case-insensitive prefix, the
 * field is laid out at the top of a 400×400 window, and it is opened with empty text. Tests type
 * text, send key and pointer events through the testing helpers, and inspect the popup, the
 * highlighted row, the input text, and the one-shot outcome from take_outcome. A second suite
 * feeds suggestions late through show_suggestions and checks chosen and the handling of answers
 * that arrive after the edit ended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "vask_ui/widgets/autocomplete.h"
#include "widget_test_support.h"

namespace vask_ui {
namespace {

using namespace vask_ui::testing;
using Kind = AutocompleteOutcome::Kind;

// Casts through unsigned char because passing a negative char to std::tolower is undefined.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

class AutocompleteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names ending in "/" get the folder icon, others the text-file icon; queries counts calls to
    // the source.
    field.set_source([this](std::string_view text) {
      ++queries;
      std::vector<Suggestion> out;
      for (const char* name : {"Desktop/", "Documents/", "Downloads/", "dev.txt"}) {
        if (lower(name).starts_with(lower(text))) {
          out.push_back({name, name,
                         std::string_view(name).ends_with("/") ? icons::Icon::Folder
                                                               : icons::Icon::FileText});
        }
      }
      return out;
    });
    // The field is 32 points tall at the top, leaving room for the popup below it.
    lay_out_in(field, {400, 400}, Rect{0, 0, 400, 32});
    field.open("");
  }
  EventResult send(const Event& e) { return field.handle_event(e); }

  Autocomplete field;
  int queries = 0;
};

// Empty text matches all four names, and no row is highlighted until an arrow key is pressed.
TEST_F(AutocompleteTest, OpeningShowsSuggestionsForTheText) {
  EXPECT_TRUE(field.is_popup_open());
  EXPECT_EQ(field.suggestions().size(), 4u);
  EXPECT_FALSE(field.highlighted().has_value());
  EXPECT_TRUE(field.input().is_focused());
}

// "Do" matches Documents/ and Downloads/ in source order; "Dox" matches nothing and closes the
// popup, and Backspace queries again and reopens it.
TEST_F(AutocompleteTest, TypingNarrowsTheSuggestions) {
  type(field, "Do");
  ASSERT_EQ(field.suggestions().size(), 2u);
  EXPECT_EQ(field.suggestions()[0].value, "Documents/");
  type(field, "x");
  EXPECT_TRUE(field.suggestions().empty());
  EXPECT_FALSE(field.is_popup_open());
  send(key(Key::Backspace));
  EXPECT_EQ(field.suggestions().size(), 2u);
  EXPECT_TRUE(field.is_popup_open());
}

// The highlight runs none, 0, 1 and clamps at the last row going down, while Up from none wraps to
// the last row. Enter writes the row into the input and the outcome is reported once.
TEST_F(AutocompleteTest, ArrowsMoveTheHighlightAndEnterSubmitsIt) {
  type(field, "do");
  send(key(Key::Down));
  EXPECT_EQ(field.highlighted(), 0u);
  send(key(Key::Down));
  send(key(Key::Down));
  EXPECT_EQ(field.highlighted(), 1u);  // stays on the last row
  send(key(Key::Up));
  EXPECT_EQ(field.highlighted(), 0u);
  send(key(Key::Up));
  EXPECT_FALSE(field.highlighted().has_value());  // back to the typed text
  send(key(Key::Up));
  EXPECT_EQ(field.highlighted(), 1u);  // and round to the last row
  EXPECT_EQ(send(key(Key::Enter)), EventResult::Handled);
  EXPECT_EQ(field.take_outcome(), (AutocompleteOutcome{Kind::Submitted, "Downloads/"}));
  EXPECT_EQ(field.input().text(), "Downloads/");
  EXPECT_FALSE(field.is_popup_open());
  EXPECT_FALSE(field.take_outcome().has_value());
}

// "/etc" matches nothing, so no row can be highlighted and Enter submits the raw text.
TEST_F(AutocompleteTest, EnterWithoutHighlightSubmitsTheTypedText) {
  type(field, "/etc");
  send(key(Key::Enter));
  EXPECT_EQ(field.take_outcome(), (AutocompleteOutcome{Kind::Submitted, "/etc"}));
}

// The first Escape only closes the popup; once it is closed, a further Escape cancels the edit
// with the current text.
TEST_F(AutocompleteTest, EscapeClosesThePopupThenCancels) {
  type(field, "d");
  send(key(Key::Escape));
  EXPECT_FALSE(field.is_popup_open());
  EXPECT_FALSE(field.take_outcome().has_value());
  // Down brings the list back without typing.
  send(key(Key::Down));
  EXPECT_TRUE(field.is_popup_open());
  send(key(Key::Escape));
  send(key(Key::Escape));
  EXPECT_EQ(field.take_outcome(), (AutocompleteOutcome{Kind::Cancelled, "d"}));
}

// A single match completes fully. For two matches the common prefix "Do" adds nothing, but Tab is
// still consumed. A highlighted row wins over the prefix, and with no matches Tab is Ignored so it
// can move focus.
TEST_F(AutocompleteTest, TabCompletesWithoutSubmitting) {
  type(field, "doc");
  EXPECT_EQ(send(key(Key::Tab)), EventResult::Handled);
  EXPECT_EQ(field.input().text(), "Documents/");
  EXPECT_FALSE(field.take_outcome().has_value());

  field.input().set_text("");
  type(field, "Do");
  // Two folders share only what is typed: nothing to add, but Tab stays in the field.
  EXPECT_EQ(send(key(Key::Tab)), EventResult::Handled);
  EXPECT_EQ(field.input().text(), "Do");
  send(key(Key::Down));
  send(key(Key::Down));
  send(key(Key::Tab));
  EXPECT_EQ(field.input().text(), "Downloads/");

  field.input().set_text("");
  type(field, "zzz");
  EXPECT_EQ(send(key(Key::Tab)), EventResult::Ignored);
}

// The replacement source ignores the text; "report-2024.pdf" and "report-2025.pdf" share
// "report-202", which Tab fills in.
TEST_F(AutocompleteTest, TabExtendsToTheCommonPrefix) {
  field.set_source([](std::string_view) {
    return std::vector<Suggestion>{{"report-2024.pdf", "report-2024.pdf", {}},
                                   {"report-2025.pdf", "report-2025.pdf", {}}};
  });
  type(field, "rep");
  send(key(Key::Tab));
  EXPECT_EQ(field.input().text(), "report-202");
}

TEST_F(AutocompleteTest, PointerHighlightsAndChoosesARow) {
  type(field, "d");
  Rect popup = field.popup_rect();
  ASSERT_FALSE(popup.is_empty());
  EXPECT_GE(popup.y0, field.input().rect().y1);
  // Aims at the middle of the second row, given the 4-point top padding and 28-point rows these
  // offsets assume.
  Point second{popup.x0 + 40, popup.y0 + 4 + 28 + 14};
  send(move(second.x, second.y));
  EXPECT_EQ(field.highlighted(), 1u);
  // The press alone produces no outcome; the release over the same row submits it.
  send(press(second.x, second.y));
  EXPECT_FALSE(field.take_outcome().has_value());
  send(release(second.x, second.y));
  EXPECT_EQ(field.take_outcome(), (AutocompleteOutcome{Kind::Submitted, "Documents/"}));
}

TEST_F(AutocompleteTest, APressOutsideOrLosingFocusCloses) {
  type(field, "De");
  // (200, 390) lies outside both the field and the popup; the press closes the popup but is passed
  // on as Ignored.
  EXPECT_EQ(send(press(200, 390)), EventResult::Ignored);
  EXPECT_EQ(field.take_outcome(), (AutocompleteOutcome{Kind::Closed, "De"}));

  field.open("x");
  field.focus_changed(false);
  EXPECT_EQ(field.take_outcome(), (AutocompleteOutcome{Kind::Closed, "x"}));
}

// Close also drops the Cancelled outcome left by the second Escape.
TEST_F(AutocompleteTest, CloseForgetsEverythingTransient) {
  type(field, "d");
  send(key(Key::Down));
  send(key(Key::Escape));
  send(key(Key::Escape));
  field.close();
  EXPECT_FALSE(field.is_popup_open());
  EXPECT_TRUE(field.suggestions().empty());
  EXPECT_FALSE(field.highlighted().has_value());
  EXPECT_FALSE(field.take_outcome().has_value());
}

TEST_F(AutocompleteTest, ThePopupOpensAboveWhenThereIsNoRoomBelow) {
  // A field at the bottom of a short window.
  Autocomplete low;
  low.set_source([](std::string_view) {
    return std::vector<Suggestion>(10, Suggestion{"row", "row", {}});
  });
  // The field spans y 260..292 of a 300-tall window, leaving no room for ten rows below, so the
  // popup must fit between 0 and 260.
  lay_out_in(low, {400, 300}, Rect{0, 260, 400, 292});
  low.open("");
  Rect popup = low.popup_rect();
  EXPECT_LE(popup.y1, 260);
  EXPECT_GE(popup.y0, 0);
}

TEST_F(AutocompleteTest, AccessibilityListsTheSuggestions) {
  type(field, "do");
  send(key(Key::Down));
  // The combobox value is the typed text, and it has one list child whose rows carry 1-based
  // positions; the highlighted first row is marked selected.
  AccessNode node = field.accessibility();
  EXPECT_EQ(node.role, AccessRole::ComboBox);
  EXPECT_EQ(node.value, "do");
  EXPECT_TRUE(node.states.expanded);
  ASSERT_EQ(node.children.size(), 1u);
  ASSERT_EQ(node.children[0].children.size(), 2u);
  EXPECT_TRUE(node.children[0].children[0].states.selected);
  EXPECT_EQ(node.children[0].children[1].position_in_set, 2);
  EXPECT_EQ(node.children[0].children[1].set_size, 2);
}

}  // namespace
}  // namespace vask_ui

namespace vask_ui {
namespace {

// A source that answers later: the field shows what arrives, tells which row was chosen, and
// drops an answer that comes after the edit ended.
TEST(AutocompleteLateSource, ShowsLateSuggestionsAndTellsTheChosenRow) {
  Autocomplete field;
  std::vector<std::string> asked;
  // This source returns nothing, so typing leaves the popup closed until show_suggestions supplies
  // rows.
  field.set_source([&](std::string_view text) {
    asked.emplace_back(text);
    return std::vector<Suggestion>{};
  });
  testing::lay_out_in(field, {400, 400}, Rect{0, 0, 400, 32});
  field.open("");
  testing::type(field, "re");
  EXPECT_EQ(asked.back(), "re");
  EXPECT_FALSE(field.is_popup_open());

  field.show_suggestions(
      {{"report.pdf", "report.pdf", {}, "/Docs"}, {"review.txt", "review.txt", {}, "/Notes"}});
  ASSERT_TRUE(field.is_popup_open());
  EXPECT_EQ(field.accessibility().children.at(0).children.at(1).description, "/Notes");
  field.handle_event(testing::key(Key::Down));
  field.handle_event(testing::key(Key::Down));
  field.handle_event(testing::key(Key::Enter));
  EXPECT_EQ(field.take_outcome(),
            (AutocompleteOutcome{AutocompleteOutcome::Kind::Submitted, "review.txt"}));
  // chosen gives the index of the submitted row: the second one after two Downs.
  EXPECT_EQ(field.chosen(), 1u);

  // Enter without a highlighted row submits the text: no row was chosen.
  field.open("x");
  field.handle_event(testing::key(Key::Enter));
  EXPECT_FALSE(field.chosen().has_value());

  // Losing focus ends the edit, so this late answer must not reopen the popup.
  field.focus_changed(false);
  field.show_suggestions({{"late", "late", {}, ""}});
  EXPECT_FALSE(field.is_popup_open());
}

}  // namespace
}  // namespace vask_ui

/*
 * Tests drive a TextInput that the fixture focuses and lays out at 320 by 32 before each test,
 * then check its text, caret, anchor, selection and what `draw` puts on a RecordingCanvas. Input
 * goes through the fixture's `send` and `set` and the support helpers `type`, `key`, `chord`,
 * `press`, `move` and `release`. The tests cover typing, caret movement, deletion by
 * user-perceived character, undo and redo, the clipboard, preedit, pointer gestures timed by a
 * ManualClock, hit testing, scrolling and accessibility. One test works on the clipboard functions
 * alone, without the fixture.
 */
#include <gtest/gtest.h>

#include "vask_ui/clipboard.h"
#include "vask_ui/clock.h"
#include "vask_ui/gesture.h"
#include "vask_ui/widgets/text_input.h"
#include "widget_test_support.h"

namespace vask_ui {
namespace {

using namespace vask_ui::testing;

// Each TEST_F builds a fresh fixture, so every test starts from an empty, focused field.
class TextInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    field.focus_changed(true);
    lay_out(field, {320, 32});
  }
  EventResult send(const Event& e) { return field.handle_event(e); }
  // Both selection ends are set to the same offset, so the field has no selection and the anchor
  // equals the caret.
  void set(std::string text, std::size_t caret) {
    field.set_text(std::move(text));
    field.set_selection(caret, caret);
  }

  TextInput field;
};

TEST_F(TextInputTest, TypingInsertsAtTheCaretAndReportsTheEdit) {
  type(field, "hello");
  type(field, " world");
  EXPECT_EQ(field.text(), "hello world");
  // Offsets count bytes: "hello world" is 11 bytes long, so the caret sits after the last one.
  EXPECT_EQ(field.caret(), 11u);
  // take_edited reports the flag and clears it, so a second call with no edit in between returns
  // false.
  EXPECT_TRUE(field.take_edited());
  EXPECT_FALSE(field.take_edited());
  send(key(Key::Home));
  type(field, ">");
  EXPECT_EQ(field.text(), ">hello world");
  EXPECT_EQ(field.caret(), 1u);
}

// set_text puts the caret at the end (10 here) and records no undo step, so the undo chord below
// leaves the text unchanged.
TEST_F(TextInputTest, ProgrammaticTextIsNotAnEditAndCannotBeUndone) {
  field.set_text("report.pdf");
  EXPECT_FALSE(field.take_edited());
  EXPECT_EQ(field.caret(), field.text().size());
  send(chord("z", kPrimary));
  EXPECT_EQ(field.text(), "report.pdf");
}

TEST_F(TextInputTest, TypingReplacesTheSelection) {
  field.set_text("report.pdf");
  field.set_selection(0, 6);  // the stem, as a rename starts
  type(field, "summary");
  EXPECT_EQ(field.text(), "summary.pdf");
  EXPECT_FALSE(field.has_selection());
}

// A case whose anchor equals its caret ends with no selection; only the two shift cases keep the
// anchor at the starting caret 8. For example, Primary+Right from 10 passes the dash and stops at
// the end of "gamma", 16.
TEST_F(TextInputTest, CaretMovesBySelectionWordAndLine) {
  struct Case {
    const char* name;
    Event event;
    std::size_t start_caret;
    std::size_t caret;
    std::size_t anchor;
  };
  // "alpha beta-gamma": word ends at 5, 10, 16; starts at 0, 6, 11.
  const Case cases[] = {
      {"left", key(Key::Left), 8, 7, 7},
      {"right", key(Key::Right), 8, 9, 9},
      {"word right from inside a word", key(Key::Right, kPrimary), 7, 10, 10},
      {"word right skips the dash", key(Key::Right, kPrimary), 10, 16, 16},
      {"word left to the word start", key(Key::Left, kPrimary), 16, 11, 11},
      {"word left over the space", key(Key::Left, kPrimary), 6, 0, 0},
      {"shift extends", key(Key::Left, kShift), 8, 7, 8},
      {"home", key(Key::Home), 8, 0, 0},
      {"shift end selects to the end", key(Key::End, kShift), 8, 16, 8},
      {"left at the start stays", key(Key::Left), 0, 0, 0},
  };
  // Each case resets the text and caret, so no case depends on the one before it.
  for (const Case& c : cases) {
    set("alpha beta-gamma", c.start_caret);
    EXPECT_EQ(send(c.event), EventResult::Handled) << c.name;
    EXPECT_EQ(field.caret(), c.caret) << c.name;
    EXPECT_EQ(field.anchor(), c.anchor) << c.name;
  }
}

// With a selection, Left stops at its left edge 4 instead of moving to 3, and Right goes to the
// right edge 7 even when the ends are given in the other order.
TEST_F(TextInputTest, ArrowsCollapseASelectionToItsEdge) {
  field.set_text("one two three");
  field.set_selection(4, 7);
  send(key(Key::Left));
  EXPECT_EQ(field.caret(), 4u);
  EXPECT_FALSE(field.has_selection());
  field.set_selection(7, 4);
  send(key(Key::Right));
  EXPECT_EQ(field.caret(), 7u);
}

// Trace: from 10, Backspace leaves "alpha bet"; Primary+Backspace deletes back to the word start
// at 6, leaving "alpha "; from 0, Primary+Delete removes "alpha"; Delete then removes the space;
// last, the selection 1..3 ("et") is deleted as one piece, leaving "ba".
TEST_F(TextInputTest, DeletingByCharacterWordAndSelection) {
  set("alpha beta", 10);
  send(key(Key::Backspace));
  EXPECT_EQ(field.text(), "alpha bet");
  send(key(Key::Backspace, kPrimary));
  EXPECT_EQ(field.text(), "alpha ");
  set("alpha beta", 0);
  send(key(Key::Delete, kPrimary));
  EXPECT_EQ(field.text(), " beta");
  send(key(Key::Delete));
  EXPECT_EQ(field.text(), "beta");
  field.set_selection(1, 3);
  send(key(Key::Backspace));
  EXPECT_EQ(field.text(), "ba");
}

TEST_F(TextInputTest, BackspaceAtTheStartIsStillConsumed) {
  // Otherwise the window would take it as "go up a folder" while someone edits a name.
  set("name", 0);
  // The key is Handled even though nothing is deleted, and no edit is reported.
  EXPECT_EQ(send(key(Key::Backspace)), EventResult::Handled);
  EXPECT_EQ(field.text(), "name");
  EXPECT_FALSE(field.take_edited());
}

// These keys come back Ignored so the owner of the field can act on them; Primary+L passes through
// the same way.
TEST_F(TextInputTest, KeysForTheOwnerPassThrough) {
  for (Key k : {Key::Enter, Key::Escape, Key::Up, Key::Down, Key::Tab, Key::F2}) {
    EXPECT_EQ(send(key(k)), EventResult::Ignored) << static_cast<int>(k);
  }
  EXPECT_EQ(send(chord("l", kPrimary)), EventResult::Ignored);
}

TEST_F(TextInputTest, BackspaceAndDeleteRemoveAWholeUserPerceivedCharacter) {
  const std::string de = "\U0001F1E9\U0001F1EA";  // the flag of Germany: two regional indicators
  const std::string fr = "\U0001F1EB\U0001F1F7";
  struct Case {
    const char* name;
    std::string text;             // typed after "x"
    std::string after_backspace;  // Backspace at the end
    std::string after_delete;     // Delete right after "x"
  };
  const Case cases[] = {
      {"flag", de, "x", "x"},
      {"two flags, one at a time", de + fr, "x" + de, "x" + fr},
      {"letter with two combining accents", "a\u0301\u0323", "x", "x"},
      {"emoji with skin tone", "\U0001F44D\U0001F3FD", "x", "x"},
      {"family joined with zero-width joiners", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "x",
       "x"},
      {"Hangul syllable from jamo", "\u1100\u1161\u11A8", "x", "x"},
  };
  // Backspace starts at the byte end, 1 + c.text.size(), and Delete starts at byte 1, right after
  // "x"; each must remove the whole character in a single press.
  for (const auto& c : cases) {
    set("x" + c.text, 1 + c.text.size());
    send(key(Key::Backspace));
    EXPECT_EQ(field.text(), c.after_backspace) << c.name;
    set("x" + c.text, 1);
    send(key(Key::Delete));
    EXPECT_EQ(field.text(), c.after_delete) << c.name;
  }
}

// "n" takes byte 0 and "e" with its two-byte accent takes bytes 1 to 3, so two Rights land at 4; a
// third Right crosses the whole family in one step.
TEST_F(TextInputTest, MultiByteCharactersMoveAndDeleteWhole) {
  // é as e + combining acute, an emoji, and a family joined with zero-width joiners.
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  set("ne\u0301" + family + "x", 0);
  send(key(Key::Right));
  send(key(Key::Right));
  EXPECT_EQ(field.caret(), 4u);  // past "e" and its accent together
  send(key(Key::Right));
  EXPECT_EQ(field.caret(), 4u + family.size());
  // Backspace removes the family as one unit, then the next removes "e" together with its accent,
  // leaving "nx".
  send(key(Key::Backspace));
  EXPECT_EQ(field.text(), "ne\u0301x");
  send(key(Key::Backspace));
  EXPECT_EQ(field.text(), "nx");
}

// The three type calls form one undo step, so one undo empties the field, and Primary+Shift+Z
// restores "abc" with the caret at 3.
TEST_F(TextInputTest, UndoTakesBackTheLastEditAndRedoReappliesIt) {
  type(field, "a");
  type(field, "b");
  type(field, "c");
  send(chord("z", kPrimary));
  // A run of typing is one edit.
  EXPECT_EQ(field.text(), "");
  send(chord("z", kPrimaryShift));
  EXPECT_EQ(field.text(), "abc");
  EXPECT_EQ(field.caret(), 3u);

  // Left puts the caret at 2, so "X" goes in before "c"; undo puts the caret back at 2, counts as
  // an edit for take_edited, and Primary+Y redoes it.
  send(key(Key::Left));
  type(field, "X");
  EXPECT_EQ(field.text(), "abXc");
  send(chord("z", kPrimary));
  EXPECT_EQ(field.text(), "abc");
  EXPECT_EQ(field.caret(), 2u);
  EXPECT_TRUE(field.take_edited());
  send(chord("y", kPrimary));
  EXPECT_EQ(field.text(), "abXc");
}

// Primary+Shift+Left from 11 selects back to the word start at 6, which is "world"; after End, the
// paste appends a second "world".
TEST_F(TextInputTest, ClipboardCutCopyPaste) {
  set("hello world", 11);
  send(key(Key::Left, kPrimaryShift));
  EXPECT_EQ(field.selected_text(), "world");
  send(chord("c", kPrimary));
  EXPECT_EQ(text_selection::clipboard_text(), "world");
  send(key(Key::End));
  send(chord("v", kPrimary));
  EXPECT_EQ(field.text(), "hello worldworld");

  // Cutting 0..6 removes "hello " and leaves the caret at 0, where Shift+Insert pastes it back;
  // undo then takes back only that paste.
  field.set_selection(0, 6);
  send(chord("x", kPrimary));
  EXPECT_EQ(field.text(), "worldworld");
  EXPECT_EQ(text_selection::clipboard_text(), "hello ");
  send(key(Key::Insert, kShift));
  EXPECT_EQ(field.text(), "hello worldworld");
  send(chord("z", kPrimary));
  EXPECT_EQ(field.text(), "worldworld");
}

// Line feed, tab and CR LF each become one space and the control byte is dropped, which turns
// "a\nb\tc\x01d\r\ne" into "a b cd e".
TEST_F(TextInputTest, PastedLineBreaksBecomeSpaces) {
  ASSERT_TRUE(text_selection::clipboard_copy("a\nb\tc\x01"
                                             "d\r\ne")
                  .has_value());
  send(chord("v", kPrimary));
  EXPECT_EQ(field.text(), "a b cd e");
}

// Each offered type reads back byte for byte, percent escapes included; a type that was not
// offered reads as none, and a later plain copy replaces the whole offer.
TEST(Clipboard, AnOfferIsReadBackInEveryFormAndKnownAsOurOwn) {
  // Percent-encoded bytes of a name that is not UTF-8 come back as they went.
  const std::string bytes = "file:///tmp/%FF%20a\r\nfile:///tmp/b\r\n";
  ASSERT_TRUE(text_selection::clipboard_offer(
      {{"text/uri-list", bytes}, {"x-special/gnome-copied-files", "cut\nfile:///tmp/a"}}));
  EXPECT_TRUE(text_selection::clipboard_holds_own_offer());
  EXPECT_EQ(text_selection::clipboard_bytes("text/uri-list"), bytes);
  EXPECT_EQ(text_selection::clipboard_bytes("x-special/gnome-copied-files"), "cut\nfile:///tmp/a");
  EXPECT_EQ(text_selection::clipboard_bytes("image/png"), std::nullopt);
  // Text copied since is not the offer any more.
  ASSERT_TRUE(text_selection::clipboard_copy("plain"));
  EXPECT_FALSE(text_selection::clipboard_holds_own_offer());
  EXPECT_EQ(text_selection::clipboard_bytes("text/uri-list"), std::nullopt);
}

// Space inserts a character like typed text, and Primary+A selects all three bytes.
TEST_F(TextInputTest, SelectAllAndSpace) {
  type(field, "ab");
  send(key(Key::Space));
  EXPECT_EQ(field.text(), "ab ");
  send(chord("a", kPrimary));
  EXPECT_EQ(field.selected_text(), "ab ");
}

// The preedit is drawn but kept out of text(); the commit inserts its text at the caret and clears
// the preedit.
TEST_F(TextInputTest, PreeditShowsWithoutChangingTheText) {
  type(field, "x");
  EXPECT_EQ(send(Preedit{"ka", 2}), EventResult::Handled);
  EXPECT_EQ(field.preedit(), "ka");
  EXPECT_EQ(field.text(), "x");
  RecordingCanvas canvas;
  field.draw(canvas);
  EXPECT_TRUE(canvas.drew("ka"));
  send(TextCommit{"\u304B"});
  EXPECT_EQ(field.text(), "x\u304B");
  EXPECT_TRUE(field.preedit().empty());
}

// The placeholder is drawn only while the text is empty; after one typed character only the text
// is drawn.
TEST_F(TextInputTest, PlaceholderShowsOnlyWhileEmpty) {
  field.set_placeholder("Type a path");
  RecordingCanvas empty;
  field.draw(empty);
  EXPECT_TRUE(empty.drew("Type a path"));
  type(field, "/");
  RecordingCanvas typed;
  field.draw(typed);
  EXPECT_FALSE(typed.drew("Type a path"));
  EXPECT_TRUE(typed.drew("/"));
}

// The clock moves two seconds between presses so that no press counts as part of a multi-click. A
// press just right of offset 10 still snaps to 10.
TEST_F(TextInputTest, PointerPlacesExtendsAndDragsTheSelection) {
  ui_clock::ManualClock clock;
  field.set_text("alpha beta gamma");
  float after_beta = field.x_of(10);
  send(press(after_beta + 1, 16));
  send(release(after_beta + 1, 16));
  EXPECT_EQ(field.caret(), 10u);
  EXPECT_FALSE(field.has_selection());

  clock.advance(std::chrono::seconds(2));
  // Shift+press keeps the anchor at 10; the x lies 20 past the text end, so the caret stops at 16,
  // the text's size.
  send(press(field.x_of(16) + 20, 16, PointerButton::Primary, kShift));
  EXPECT_EQ(field.anchor(), 10u);
  EXPECT_EQ(field.caret(), 16u);
  send(release(field.x_of(16), 16));

  clock.advance(std::chrono::seconds(2));
  // Dragging from offset 0 to 5 selects exactly "alpha".
  send(press(field.x_of(0), 16));
  send(move(field.x_of(5), 16));
  send(release(field.x_of(5), 16));
  EXPECT_EQ(field.selected_text(), "alpha");
}

// Clicks 50 ms apart: the second selects the word around offset 8, "beta" (6..10), and the third
// selects the whole text.
TEST_F(TextInputTest, DoubleClickSelectsAWordAndTripleClickEverything) {
  ui_clock::ManualClock clock;
  field.set_text("alpha beta gamma");
  float inside_beta = field.x_of(8);
  auto click = [&] {
    send(press(inside_beta, 16));
    send(release(inside_beta, 16));
    clock.advance(std::chrono::milliseconds(50));
  };
  click();
  click();
  EXPECT_EQ(field.selected_text(), "beta");
  click();
  EXPECT_EQ(field.selected_text(), "alpha beta gamma");

  // Clicks further apart than the double-click interval start over.
  clock.advance(gesture::multi_click_interval() + std::chrono::milliseconds(1));
  // With more than the interval between them, each click counts as a single click and only places
  // the caret, so no selection remains.
  click();
  clock.advance(gesture::multi_click_interval() + std::chrono::milliseconds(1));
  click();
  EXPECT_FALSE(field.has_selection());
}

// A point 1 left of the first boundary is still nearest to it; points far outside the text clamp
// to 0 and to the size, 4.
TEST_F(TextInputTest, HitTestingFindsTheNearestCharacterBoundary) {
  field.set_text("WWWW");
  float first = field.x_of(1);
  EXPECT_EQ(field.offset_at(first - 1), 1u);
  EXPECT_EQ(field.offset_at(-100), 0u);
  EXPECT_EQ(field.offset_at(10000), 4u);
}

// set_text leaves the caret at 200, and its x must still fall inside the field's rect, so the view
// has to scroll; Home scrolls back until offset 0 sits within 12 of the left edge.
TEST_F(TextInputTest, TheCaretStaysInViewInALongText) {
  std::string long_text(200, 'm');
  field.set_text(long_text);
  Rect box = field.rect();
  EXPECT_LE(field.x_of(field.caret()), box.x1);
  EXPECT_GE(field.x_of(field.caret()), box.x0);
  send(key(Key::Home));
  EXPECT_GE(field.x_of(0), box.x0);
  EXPECT_LE(field.x_of(0), box.x0 + 12);
}

// The placeholder serves as the accessible name, and a caret rect exists only while the field has
// focus.
TEST_F(TextInputTest, AccessibilityCarriesNameValueAndFocus) {
  field.set_placeholder("New name");
  field.set_text("draft.txt");
  AccessNode node = field.accessibility();
  EXPECT_EQ(node.role, AccessRole::TextInput);
  EXPECT_EQ(node.name, "New name");
  EXPECT_EQ(node.value, "draft.txt");
  EXPECT_TRUE(node.states.focused);
  ASSERT_TRUE(field.input_caret_rect().has_value());
  field.focus_changed(false);
  EXPECT_FALSE(field.accessibility().states.focused);
  EXPECT_FALSE(field.input_caret_rect().has_value());
}

}  // namespace
}  // namespace vask_ui

/*
 * Checks the text rules against expected normal forms, then the catalog. It tests which items a
 * query finds among six fixed titles and in what order, and how republishing and removal change
 * postings and the generation. It also covers removal scoped to an id prefix, paging by cursor
 * until a publish makes it stale, and that readers on other threads see only matching items while
 * one thread publishes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "vask_ui/search.h"

namespace vask_ui::search {
namespace {

TEST(SearchText, NormalisesAsAReaderExpects) {
  struct Case {
    std::string_view text;
    std::string_view normalized;
  };
  // The invalid byte sits in its own literal because a hex escape takes every hex digit after it,
  // and "b" is one; it becomes U+FFFD and thus a word break.
  const Case cases[] = {
      {"Müller", "muller"},
      {"MULLER", "muller"},
      {"Straße", "strasse"},
      {"Crème Brûlée.txt", "creme brulee txt"},
      {"  report__2024--final  ", "report 2024 final"},
      {"ﬁle", "file"},    // a ligature unfolds
      {"ＡＢＣ", "abc"},  // full-width forms
      {"Ångström", "angstrom"},
      {"ΣΊΣΥΦΟΣ", "σισυφοσ"},  // final sigma folds like the others
      {"bad\xff"
       "byte",
       "bad byte"},
      {"한국어", "한국어"},  // Hangul stays composed
      {"", ""},
      {"...", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(normalize_search_text(c.text), c.normalized) << c.text;
}

TEST(SearchText, TokensAndGrams) {
  // The repeated "plan" is kept once, in first-appearance order, and "ab" is too short for any
  // gram.
  EXPECT_EQ(index_tokens("plan b plan"), (std::vector<std::string>{"plan", "b"}));
  EXPECT_EQ(index_grams("plan ab"), (std::vector<std::string>{"pla", "lan"}));
  EXPECT_EQ(index_grams("über"), (std::vector<std::string>{"übe", "ber"}));
  EXPECT_EQ(code_point_count("über"), 4u);
}

// The text is empty, so the title is what gets searched.
SearchItem item(std::string id, std::string title) {
  return {std::move(id), std::move(title), "", "", "", "", {"", "open", ""}};
}

std::vector<std::string> titles(const SearchPage& page) {
  std::vector<std::string> out;
  for (const auto& i : page.items)
    out.push_back(i.title);
  return out;
}

std::vector<std::string> query(const SearchCatalog& catalog, std::string_view q) {
  auto page = catalog.query_page(q);
  // EXPECT rather than ASSERT, so one failing query still lets the remaining cases run.
  EXPECT_TRUE(page.has_value()) << q;
  return page ? titles(*page) : std::vector<std::string>{};
}

class SearchCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<SearchItem> items = {
        item("1", "Müller Quarterly Report.pdf"),
        item("2", "report-draft.txt"),
        item("3", "Reportage"),
        item("4", "Airport photos"),
        item("5", "Budget 2024.ods"),
        item("6", "notes"),
    };
    // All six ids are new, so every one counts as changed.
    ASSERT_EQ(catalog_.publish(items), items.size());
  }
  SearchCatalog catalog_;
};

TEST_F(SearchCatalogTest, MatchesEveryWordAndRanksWholeWordsFirst) {
  struct Case {
    std::string_view query;
    std::vector<std::string> expected;
  };
  // For "report" the scores are 4, 3 and 3, and the tie goes to "muller quarterly report pdf"
  // before "reportage" by text. For "port" every item scores 1, so the text alone orders them, and
  // "report draft txt" precedes "reportage" because a space sorts before "a".
  const Case cases[] = {
      {"muller", {"Müller Quarterly Report.pdf"}},
      {"MÜLLER report", {"Müller Quarterly Report.pdf"}},
      // A whole word at the start, a whole word, then a word that starts with it.
      {"report", {"report-draft.txt", "Müller Quarterly Report.pdf", "Reportage"}},
      // Inside words only: equal rank, then by text.
      {"port", {"Airport photos", "Müller Quarterly Report.pdf", "report-draft.txt", "Reportage"}},
      {"bu", {"Budget 2024.ods"}},
      {"no", {"notes"}},
      {"otes", {"notes"}},
      {"ot", {}},  // short words match the start of a word only
      {"report nothing", {}},
      {"", {}},
      {"!!", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(query(catalog_, c.query), c.expected) << c.query;
}

TEST_F(SearchCatalogTest, ReplacingAnItemReplacesItsPostings) {
  const auto before = catalog_.stats().generation;
  // Same id and same fields: publish reports no change and leaves the generation, so open cursors
  // stay current.
  EXPECT_EQ(catalog_.publish(item("6", "notes")), 0u) << "identical: nothing changes";
  EXPECT_EQ(catalog_.stats().generation, before);

  EXPECT_EQ(catalog_.publish(item("6", "minutes")), 1u);
  EXPECT_TRUE(query(catalog_, "notes").empty());
  EXPECT_EQ(query(catalog_, "minutes"), std::vector<std::string>{"minutes"});
  // Still six, because the replacement kept id 6.
  EXPECT_EQ(catalog_.stats().items, 6u);
  EXPECT_GT(catalog_.stats().generation, before);

  EXPECT_TRUE(catalog_.remove("6"));
  EXPECT_FALSE(catalog_.remove("6"));
  EXPECT_TRUE(query(catalog_, "minutes").empty());
  EXPECT_FALSE(catalog_.find("6"));
  EXPECT_EQ(catalog_.find("5")->title, "Budget 2024.ods");
}

TEST(SearchCatalog, RemoveOthersKeepsOnlyTheListedIdsOfOneSource) {
  SearchCatalog catalog;
  const std::vector<SearchItem> items = {item("place:/a", "alpha"), item("place:/b", "beta"),
                                         item("record:1", "alpha record")};
  catalog.publish(items);
  const std::vector<std::string> keep = {"place:/b"};
  // Only "place:/a" goes: "place:/b" is kept, and "record:1" lies outside the prefix run.
  EXPECT_EQ(catalog.remove_others("place:", keep), 1u);
  EXPECT_EQ(query(catalog, "alpha"), std::vector<std::string>{"alpha record"});
  EXPECT_EQ(catalog.stats().items, 2u);
}

TEST(SearchCatalog, PagesFollowCursorsUntilTheCatalogChanges) {
  SearchCatalog catalog;
  std::vector<SearchItem> items;
  for (int i = 0; i < 45; ++i) {
    char title[32];
    // Zero-padding makes text order match number order; every title scores 4 for "photo", so the
    // text decides.
    std::snprintf(title, sizeof title, "photo %02d", i);
    items.push_back(item(std::to_string(i), title));
  }
  catalog.publish(items);

  auto first = catalog.query_page("photo");
  ASSERT_TRUE(first && first->next_cursor);
  EXPECT_EQ(first->total, 45u);
  EXPECT_EQ(first->items.front().title, "photo 00");
  auto second = catalog.query_page("photo", *first->next_cursor);
  ASSERT_TRUE(second && second->next_cursor);
  EXPECT_EQ(second->items.front().title, "photo 20");
  // The cursor carries the hash of "photo", not "other".
  EXPECT_EQ(catalog.query_page("other", *second->next_cursor).error(), QueryError::InvalidCursor);
  EXPECT_EQ(catalog.query_page("photo", "garbage").error(), QueryError::InvalidCursor);

  EXPECT_TRUE(catalog.cursor_is_current(*second->next_cursor));
  // A new item bumps the generation, so the older cursor turns stale.
  catalog.publish(item("new", "photo new"));
  EXPECT_FALSE(catalog.cursor_is_current(*second->next_cursor));
  EXPECT_EQ(catalog.query_page("photo", *second->next_cursor).error(), QueryError::StaleCursor);

  auto fresh = catalog.query_page("photo");
  ASSERT_TRUE(fresh && fresh->next_cursor);
  auto rest =
      catalog.query_page("photo", *catalog.query_page("photo", *fresh->next_cursor)->next_cursor);
  ASSERT_TRUE(rest);
  // There are 46 matches now: pages of 20, 20 and 6, the last without a cursor.
  EXPECT_EQ(rest->items.size(), 6u);
  EXPECT_FALSE(rest->next_cursor);
}

// Queries on other threads while the owner publishes: every page holds only matching items.
TEST(SearchCatalog, QueriesRunBesidePublishing) {
  SearchCatalog catalog;
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    // Each reader takes the read side once per query; a title without "alpha" on a page would
    // count as bad.
    readers.emplace_back([&] {
      while (!done) {
        auto page = catalog.query_page("alpha");
        if (!page) continue;
        for (const auto& i : page->items)
          if (i.title.find("alpha") == std::string::npos) ++bad;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    // Fifty is even, so id k always gets the same word and only its number changes; each call
    // takes the write lock once, and 2000 publishes over 50 ids leave 50 items.
    catalog.publish(item(std::to_string(i % 50), (i % 2 ? "alpha " : "beta ") + std::to_string(i)));
  }
  done = true;
  for (auto& t : readers)
    t.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(catalog.stats().items, 50u);
}

}  // namespace
}  // namespace vask_ui::search

// Collaborative search against baselines measured in the same run:
//   1. the first page of a query over 100,000 items, against a linear scan of the normalised
//      texts (the search without postings); target: at most 2 ms;
//   2. publishing a 1,000-entry folder into that catalog, against normalising the same 1,000
//      names alone (the floor of any folded index); target: at most 5 ms;
//   3. loading a record index of 100,000 records (3,125 pages) one poll at a time, publishing
//      each page: the longest step, against reading one page attribute bare; target: no step
//      over 8 ms, so no frame waits longer.
// Usage: files_search_bench [base folder on tmpfs, default /dev/shm] [rounds, default 9]
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_result.h"
#include "collab_types/attribute_names.h"
#include "files_app/search_items.h"
#include "model/record_index_reader.h"
#include "vask_ui/search.h"

namespace {

namespace fs = std::filesystem;
namespace search = vask_ui::search;
using Clock = std::chrono::steady_clock;
using files::bench::fixed;
using files::bench::print_result;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts a copy and returns the element at size/2, the upper middle for even counts: 9 rounds of 6
// queries give 54 samples, and the 28th smallest is returned. The vector must not be empty.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The words include ß, ü and é, while the queries spell them without accents, so those queries
// match only if normalisation folds them; a miss shows up as a "no match" line.
const char* const kWords[] = {"report", "budget", "Müller",   "holiday", "photo",  "invoice",
                              "draft",  "final",  "Straße",   "meeting", "notes",  "résumé",
                              "plan",   "scan",   "contract", "design",  "review", "summary"};
const char* const kExtensions[] = {"pdf", "txt", "jpg", "ods", "odt", "png"};

// Two words chosen by n and n/18, then n itself and an extension chosen by n mod 6: n = 19 gives
// "budget budget 19.txt". The number makes each name unique.
std::string name_of(unsigned n) {
  const unsigned words = std::size(kWords);
  return std::string(kWords[n % words]) + " " + kWords[(n / words) % words] + " " +
         std::to_string(n) + "." + kExtensions[n % std::size(kExtensions)];
}

// Item n gets id "record:n" and the name name_of(n); no other field is set.
std::vector<search::SearchItem> items(unsigned from, unsigned count) {
  std::vector<search::SearchItem> out;
  for (unsigned n = from; n < from + count; ++n) {
    search::SearchItem item;
    item.id = "record:" + std::to_string(n);
    item.title = name_of(n);
    out.push_back(std::move(item));
  }
  return out;
}

const char* const kQueries[] = {"muller report", "invoice",         "strasse 42",
                                "resume final",  "photo holiday 7", "contract"};

// The baseline search: every query word must occur as a substring of a text normalised beforehand.
// The time includes normalising and tokenising the query, and a query that matches nothing is
// reported on stderr.
double linear_scan(const std::vector<std::string>& normalized, const std::string& query) {
  auto start = Clock::now();
  const auto words = search::index_tokens(search::normalize_search_text(query));
  std::size_t found = 0;
  for (const auto& text : normalized) {
    bool all = true;
    for (const auto& w : words)
      all = all && text.find(w) != std::string::npos;
    found += all ? 1 : 0;
  }
  const double took = ms_since(start);
  if (found == 0) std::fprintf(stderr, "no match for %s\n", query.c_str());
  return took;
}

// The 100,000 items are published once, untimed, and their titles are normalised up front, so the
// baseline times only the scan. Each round runs all six queries through query_page and through the
// scan in turn.
void bench_queries(search::SearchCatalog& catalog, int rounds) {
  const auto all = items(0, 100000);
  catalog.publish(all);
  std::vector<std::string> normalized;
  for (const auto& item : all)
    normalized.push_back(search::normalize_search_text(item.title));
  std::vector<double> ours, base;
  for (int r = 0; r < rounds; ++r) {
    for (const char* q : kQueries) {
      auto start = Clock::now();
      auto page = catalog.query_page(q);
      ours.push_back(ms_since(start));
      if (!page || page->items.empty()) std::fprintf(stderr, "no page for %s\n", q);
      base.push_back(linear_scan(normalized, q));
    }
  }
  const double value = median(ours), baseline = median(base);
  print_result("search: first page of a query over 100,000 items", fixed(value, 3, " ms"),
               fixed(baseline, 3, " ms (linear scan)"), fixed(value / baseline, 3), "<= 2 ms",
               value <= 2.0);
}

void bench_publish(search::SearchCatalog& catalog, int rounds) {
  std::vector<double> ours, base;
  for (int r = 0; r < rounds; ++r) {
    // Each round uses 1,000 fresh ids starting at 200,000 + 1,000 × round, so no round republishes
    // an item from an earlier round or from the 100,000 already published.
    const auto folder = items(200000 + 1000 * static_cast<unsigned>(r), 1000);
    auto start = Clock::now();
    // Baseline: normalising the same 1,000 titles alone, with the results discarded.
    for (const auto& item : folder)
      (void)search::normalize_search_text(item.title);
    base.push_back(ms_since(start));
    start = Clock::now();
    catalog.publish(folder);
    ours.push_back(ms_since(start));
  }
  const double value = median(ours), baseline = median(base);
  print_result("search: publishing a 1,000-entry folder", fixed(value, 3, " ms"),
               fixed(baseline, 3, " ms (normalising alone)"), fixed(value / baseline, 2), "<= 5 ms",
               value <= 5.0);
}

namespace names = collab_types::attribute_names;
// One revision string is shared by the index head, every page name and the floor read, so the page
// names match the revision the head announces.
const std::string kRevision(64, 'a');

// The first byte is fixed and the last four bytes hold k big-endian, so cursors for different k
// differ in those bytes.
collab_types::Uuid cursor(unsigned k) {
  collab_types::Uuid id;
  id.bytes[0] = 0xcc;
  id.bytes[12] = static_cast<std::uint8_t>(k >> 24);
  id.bytes[13] = static_cast<std::uint8_t>(k >> 16);
  id.bytes[14] = static_cast<std::uint8_t>(k >> 8);
  id.bytes[15] = static_cast<std::uint8_t>(k);
  return id;
}

/// A v3 index of `records` records on `root`, 32 a page.
void write_index(const fs::path& root, unsigned records) {
  const std::string& revision = kRevision;
  auto set = [&](const std::string& name, const std::string& value) {
    // Every attribute goes on the root folder itself, and any failure prints the reason and exits
    // the whole process.
    if (::setxattr(root.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) {
      std::perror(("setxattr " + name).c_str());
      std::exit(1);
    }
  };
  set(std::string(names::kRecordIndexV3), "{\"schema_version\":3,\"revision\":\"" + revision +
                                              "\",\"initial_cursor\":\"" + cursor(0).to_string() +
                                              "\",\"page_entries\":32}");
  // Pages round up: 100,000 records make exactly 3,125 pages, while 100,001 would make 3,126 with
  // one record on the last.
  const unsigned pages = (records + 31) / 32;
  // The head names cursor(0) as the first page; page k is stored under cursor(k) and links to
  // cursor(k+1), except the last page, which has no next_cursor.
  for (unsigned k = 0; k < pages; ++k) {
    std::string page = "{\"schema_version\":3,\"revision\":\"" + revision + "\",";
    if (k + 1 < pages) page += "\"next_cursor\":\"" + cursor(k + 1).to_string() + "\",";
    page += "\"records\":[";
    // Page k holds records 32k to 32k+31. Record ids reuse the cursor layout with a different
    // first byte, so none equals a cursor, and paths put 1,000 records in each folder: record
    // 1,234 lies under /Folder 1.
    for (unsigned i = 32 * k; i < std::min(records, 32 * k + 32); ++i) {
      collab_types::Uuid id = cursor(i);
      id.bytes[0] = 0x11;
      if (i > 32 * k) page += ",";
      page += "{\"record_id\":\"" + id.to_string() + "\",\"path\":\"/Folder " +
              std::to_string(i / 1000) + "/" + name_of(i) + "\",\"is_dir\":false}";
    }
    set(names::record_index_v3_page(revision, cursor(k)), page + "]}");
  }
}

// Writes a 100,000-record index under a per-process folder, then polls a fresh reader until it
// reports complete. Each step converts that poll's records and publishes them into a new catalog,
// and the step time covers poll, conversion and publish together.
void bench_index_load(const fs::path& base) {
  const fs::path root = base / ("files-search-bench-" + std::to_string(::getpid()));
  fs::create_directories(root);
  write_index(root, 100000);
  files::model::RecordIndexReader reader({root});
  search::SearchCatalog catalog;
  std::vector<double> steps;
  const auto started = Clock::now();
  for (;;) {
    auto start = Clock::now();
    auto batch = reader.poll();
    std::vector<search::SearchItem> page;
    for (const auto& record : batch.records)
      page.push_back(files::app::record_item(record));
    catalog.publish(page);
    steps.push_back(ms_since(start));
    if (batch.complete) break;
  }
  const double total = ms_since(started);
  // The floor: one bare read of a page attribute.
  std::vector<double> floor;
  // Floor: 200 bare reads of the second page's attribute into a 64 KiB buffer, with the result
  // ignored.
  const std::string name = names::record_index_v3_page(kRevision, cursor(1));
  std::vector<char> buffer(65536);
  for (int i = 0; i < 200; ++i) {
    auto start = Clock::now();
    (void)::lgetxattr(root.c_str(), name.c_str(), buffer.data(), buffer.size());
    floor.push_back(ms_since(start));
  }
  // The folder and its attributes are removed before the figures are reported.
  fs::remove_all(root);
  const double worst = *std::max_element(steps.begin(), steps.end());
  // Where the longest steps fall tells a one-time cost (the first steps) from growth (the
  // catalog's tables doubling) and from chance (anywhere).
  std::vector<std::size_t> order(steps.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // Indices of the five slowest steps, slowest first, or of all steps when there are fewer than
  // five.
  std::partial_sort(order.begin(), order.begin() + std::min<std::size_t>(5, order.size()),
                    order.end(), [&](auto a, auto b) { return steps[a] > steps[b]; });
  for (std::size_t i = 0; i < std::min<std::size_t>(5, order.size()); ++i)
    std::fprintf(stderr, "slow step %zu: %.3f ms\n", order[i], steps[order[i]]);
  const double bare = median(floor);
  print_result("search: longest step loading 100,000 records (" + std::to_string(steps.size()) +
                   " polls, " + fixed(total, 0, " ms") + " in all, " +
                   std::to_string(catalog.stats().items) + " items)",
               fixed(worst, 3, " ms"), fixed(bare, 4, " ms (one bare attribute read)"),
               fixed(worst / bare, 0), "<= 8 ms", worst <= 8.0);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? argv[1] : "/dev/shm";
  // Positional arguments are the base folder, then the rounds; atoi turns a non-number into 0,
  // which the max raises to 1.
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  // One catalog serves both the query and the publish benchmarks, so publishing is timed on a
  // catalog that already holds the 100,000 items; the index load builds its own.
  search::SearchCatalog catalog;
  bench_queries(catalog, rounds);
  bench_publish(catalog, rounds);
  bench_index_load(base);
  return 0;
}

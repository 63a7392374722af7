/*
 * Exercises the thumbnail service through its public calls. A test asks for a thumbnail by file or
 * through an embedded-thumbnail loader and gets Pending while a worker runs. It then blocks until
 * the service is idle and asks again, expecting Ready or None. The fixture gives each test its own
 * cache folder, a service with four workers and a 256-pixel edge, and a waker that counts how
 * often the window is woken. GatedLoader holds a worker inside its loader until the test releases
 * it, so tests can check deduplication, lock contention and shutdown while work is in flight.
 * Other tests cover the frame gate, the shared desktop thumbnail cache and where the explorer
 * service puts its cache.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "image_checks.h"
#include "image_fixtures.h"
#include "shared_cache.h"
#include "sys/unique_fd.h"
#include "temp_folder.h"
#include "thumbnail/service.h"

namespace thumbnail {
namespace {

using cache::CacheStore;
using cache::ThumbKey;
using category::Category;
using files::testing::TempFolder;
using service::Answer;
using service::Status;
using service::ThumbnailService;
using testing::Bytes;

// Upper bound on every wait for idle or for a worker to reach a point, so a hang fails the test
// instead of stalling it.
constexpr auto kPatience = std::chrono::seconds(20);

// Builds the path-and-metadata key the service would build for a file on disk: modification time
// in milliseconds, size in bytes and the 256 edge.
ThumbKey key_of(const std::filesystem::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  // Seconds times 1000 gives milliseconds, e.g. an mtime of 5 s becomes 5000.
  return ThumbKey::of_path_meta(path, st.st_mtime * 1000LL, static_cast<std::uint64_t>(st.st_size),
                                256);
}

/// A service over a fresh cache folder that counts its wake-ups and reads no shared cache.
class ServiceTest : public ::testing::Test {
 protected:
  // Opens the store in the scratch folder's cache subfolder, with the sizes 512 and 4096 as they
  // stand; the expectation reports a failed open as a test failure.
  std::shared_ptr<CacheStore> open_store() {
    auto store = CacheStore::open(scratch_.path() / "cache", 512, 4096);
    EXPECT_TRUE(store.has_value());
    return *store;
  }
  // Four workers, a 256-pixel edge and a waker that only bumps wakes_; the shared path defaults to
  // empty, which these tests use for no shared cache.
  std::unique_ptr<ThumbnailService> make_service(std::filesystem::path shared = {}) {
    return std::make_unique<ThumbnailService>(
        open_store(), 4, 256, [this] { ++wakes_; }, std::move(shared));
  }
  /// Asks until the answer is no longer Pending.
  static Answer settled(ThumbnailService& s, const std::function<Answer()>& ask) {
    // A first answer that is already Ready or None is returned as is; only Pending costs one wait
    // and one more ask, so a caller sees at most two requests.
    Answer answer = ask();
    if (answer.status == Status::Pending) {
      // If the service is not idle within kPatience the test fails, but the second ask still
      // happens and its answer is returned.
      EXPECT_TRUE(s.block_until_idle(kPatience));
      answer = ask();
    }
    return answer;
  }

  // Each test gets its own scratch folder, so caches don't carry over from one test to the next.
  TempFolder scratch_;
  // Atomic because the waker runs on worker threads while the test thread reads it.
  std::atomic<int> wakes_ = 0;
};

/// An embedded-thumbnail loader that counts its calls and waits until it is let go.
class GatedLoader {
 public:
  // Each call returns a new closure holding its own copy of the bytes. All closures from one
  // GatedLoader share its counter and gate, so once it is released every later call returns at
  // once. Because the closure captures this, the GatedLoader must outlive every loader it hands
  // out.
  service::EmbeddedLoader loader(Bytes bytes) {
    return [this, bytes] {
      // Counted before blocking, so a test can spin on calls to learn that a worker has entered
      // the loader while it is still held.
      ++calls;
      std::unique_lock lock(mutex_);
      // The predicate guards against spurious wake-ups and lets calls made after release pass
      // straight through.
      open_.wait(lock, [this] { return released_; });
      return bytes;
    };
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      // The flag is set under the mutex, so a waiter cannot check it between the set and the
      // notify and then sleep through the notify.
      released_ = true;
    }
    open_.notify_all();
  }
  std::atomic<int> calls = 0;

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  bool released_ = false;
};

TEST_F(ServiceTest, AFileIsPendingThenReadyAndTheWindowIsWoken) {
  const auto photo =
      scratch_.file("photo.jpg", testing::jpeg(1600, 1200, testing::quadrants(1600, 1200)));
  // A 1600x1200 photo scaled to the 256 edge keeps its 4:3 ratio: 256 wide and 256*1200/1600 = 192
  // high.
  auto service = make_service();
  const auto ask = [&] { return service->request_file(key_of(photo), Category::Image, photo); };
  // The first ask only queues work, so it answers Pending.
  EXPECT_EQ(ask().status, Status::Pending);
  const Answer answer = settled(*service, ask);
  ASSERT_EQ(answer.status, Status::Ready);
  EXPECT_EQ(answer.image->width, 256);
  EXPECT_EQ(answer.image->height, 192);
  // At least one wake-up shows that the finished worker called the waker.
  EXPECT_GE(wakes_.load(), 1);
  EXPECT_EQ(service->pending(), 0u);
}

TEST_F(ServiceTest, RepeatedRequestsForOneKeyStartNoNewWork) {
  GatedLoader gate;
  auto service = make_service();
  // The test keys differ only in the first byte of the hash, which is enough to keep them apart.
  const ThumbKey key = ThumbKey::of_content_hash(std::array<std::uint8_t, 32>{7}, 256);
  const Bytes picture = testing::png(64, 64, testing::solid(testing::kBlue));
  // Fifty asks, as from fifty frames, while the single loader call is held in the gate: each
  // answers Pending and only one job is counted.
  for (int frame = 0; frame < 50; ++frame) {
    EXPECT_EQ(service->request_embedded(key, gate.loader(picture)).status, Status::Pending);
  }
  EXPECT_EQ(service->pending(), 1u);
  gate.release();
  ASSERT_TRUE(service->block_until_idle(kPatience));
  // After release each of the fifty asks is served from memory; the call count staying at 1 shows
  // that none of them started new work.
  for (int frame = 0; frame < 50; ++frame) {
    EXPECT_EQ(service->request_embedded(key, gate.loader(picture)).status, Status::Ready);
  }
  EXPECT_EQ(gate.calls.load(), 1);
}

// The window never waits for a worker: a request made while one holds the service's lock
// (here: while its waker runs, which it does holding the lock) is held back, counted as
// pending, and handed over once the worker lets go and wakes the window again.
TEST_F(ServiceTest, ARequestMadeWhileAWorkerHoldsTheServiceIsHeldBackNotWaitedFor) {
  std::atomic<int> wakes = 0;
  GatedLoader first_wake;  // the first wake-up waits until the test lets it go
  // A single worker, so the held first wake-up ties up the only thread and keeps the service's
  // lock.
  auto service = std::make_unique<ThumbnailService>(
      open_store(), 1, 256,
      [&] {
        // The loader is called right here on the worker's thread, which is what blocks it; the
        // empty bytes it returns are discarded. Later wake-ups only count.
        if (++wakes == 1) first_wake.loader({})();
      },
      std::filesystem::path());
  const ThumbKey made = ThumbKey::of_content_hash(std::array<std::uint8_t, 32>{5}, 256);
  const ThumbKey later = ThumbKey::of_content_hash(std::array<std::uint8_t, 32>{6}, 256);
  const Bytes picture = testing::png(32, 32, testing::solid(testing::kGreen));
  const auto ask = [&](const ThumbKey& key) {
    return service->request_embedded(key, [picture] { return picture; });
  };
  EXPECT_EQ(ask(made).status, Status::Pending);
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // Spins until the worker is inside the waker, bounded by the deadline.
  while (first_wake.calls.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_EQ(first_wake.calls.load(), 1) << "the worker never finished";

  // The worker holds the lock: both requests answer at once, the made one too.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ask(made).status, Status::Pending);
  EXPECT_EQ(ask(later).status, Status::Pending);
  EXPECT_EQ(ask(later).status, Status::Pending);
  // One second bounds three asks that must not block on the held lock.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // Held back: the later key, once. The made key was answered Pending before, so the workers
  // were known to have it and nothing is held for it.
  EXPECT_EQ(service->pending(), 1u);
  service->hand_over_held();  // refused again: nothing changes
  EXPECT_EQ(service->pending(), 1u);

  first_wake.release();
  // The second wake-up comes once the lock is let go; it tells the window that held requests can
  // now be handed over.
  while (wakes.load() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_EQ(wakes.load(), 2) << "letting go of the lock did not wake the window";
  // Handing over now succeeds, so the later key becomes real work that block_until_idle waits for.
  service->hand_over_held();
  ASSERT_TRUE(service->block_until_idle(kPatience));
  EXPECT_EQ(service->pending(), 0u);
  EXPECT_EQ(ask(made).status, Status::Ready);
  EXPECT_EQ(ask(later).status, Status::Ready);
}

// A worker at a safe point waits while the window draws and goes on when the frame is done;
// a window that never opens the gate again only slows the workers down.
TEST(FrameGateTest, AWorkerWaitsWhileTheGateIsClosedButNeverForLongerThanItsLongestWait) {
  FrameGate open_gate;
  // A gate built with no argument starts open.
  open_gate.pass();  // returns at once

  // Thirty seconds is the longest a passer waits on this gate, far above the 50 ms sleep, so only
  // open can release the worker in time.
  FrameGate drawing(std::chrono::seconds(30));
  drawing.close();
  std::atomic<bool> passed = false;
  std::thread worker([&] {
    drawing.pass();
    passed = true;
  });
  // Fifty milliseconds gives the worker time to reach pass and, if the gate didn't hold it, to set
  // passed.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(passed.load()) << "the worker went on while the window drew";
  drawing.open();
  worker.join();  // woken by the opening, long before its 30 s
  EXPECT_TRUE(passed.load());

  // A gate with a 20 ms longest wait that is never opened: pass must still return, after at least
  // 20 ms.
  FrameGate forgotten(std::chrono::milliseconds(20));
  forgotten.close();
  const auto start = std::chrono::steady_clock::now();
  forgotten.pass();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST_F(ServiceTest, AWindowThatStopsWithTheFrameGateClosedOnlySlowsTheWorkersDown) {
  const auto photo =
      scratch_.file("photo.jpg", testing::jpeg(16, 12, testing::solid(testing::kRed)));
  auto service = make_service();
  // Closed before any work and never opened: each worker safe point then costs the gate's longest
  // wait, yet the job must still finish within kPatience.
  service->frame_gate().close();
  const auto ask = [&] { return service->request_file(key_of(photo), Category::Image, photo); };
  EXPECT_EQ(ask().status, Status::Pending);
  ASSERT_TRUE(service->block_until_idle(kPatience));
  EXPECT_EQ(ask().status, Status::Ready);
}

TEST_F(ServiceTest, ClosingDoesNotWaitForAStuckWorkerThatThenNeverWakesTheWindow) {
  // Shared with the loader, which the stuck worker still runs after the service is gone.
  auto gate = std::make_shared<GatedLoader>();
  auto service = make_service();
  const ThumbKey key = ThumbKey::of_content_hash(std::array<std::uint8_t, 32>{4}, 256);
  const Bytes picture = testing::png(8, 8, testing::solid(testing::kBlue));
  // The closure holds its own copy of the shared pointer, so the gate stays alive after the
  // service is reset while the stuck worker still waits in it.
  service->request_embedded(key, [gate, picture] { return gate->loader(picture)(); });
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (gate->calls.load() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_EQ(gate->calls.load(), 1);
  const auto start = std::chrono::steady_clock::now();
  // Destroying the service while a worker is stuck in the loader must return within five seconds,
  // not wait for that worker.
  service.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The wake count is read after the service is gone; releasing the stuck worker and giving it 100
  // ms must not raise it.
  const int wakes = wakes_.load();
  gate->release();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(wakes_.load(), wakes);
}

TEST_F(ServiceTest, TwoEntriesWithOneContentHashShareOneCachedThumbnail) {
  const Bytes content = testing::png(300, 200, testing::quadrants(300, 200));
  const auto first = scratch_.file("a/holiday.png", content);
  const auto copy = scratch_.file("b/holiday copy.png", content);
  // Both files share one explicit content-hash key, as two copies with the same content would.
  const ThumbKey key = ThumbKey::of_content_hash(std::array<std::uint8_t, 32>{1, 2, 3}, 256);
  auto service = make_service();
  // The first request is held in its (empty) embedded-thumbnail loader until both are made.
  GatedLoader gate;
  EXPECT_EQ(service->request_file(key, Category::Image, first, gate.loader({})).status,
            Status::Pending);
  // The copy's request under the same key joins the job in flight: still one pending and, after
  // release, one loader call, whose empty result sends the worker to the file's content.
  EXPECT_EQ(service->request_file(key, Category::Image, copy, gate.loader({})).status,
            Status::Pending);
  EXPECT_EQ(service->pending(), 1u);
  gate.release();
  ASSERT_TRUE(service->block_until_idle(kPatience));
  EXPECT_EQ(gate.calls.load(), 1);
  const Answer a = service->request_file(key, Category::Image, first);
  const Answer b = service->request_file(key, Category::Image, copy);
  ASSERT_EQ(a.status, Status::Ready);
  EXPECT_EQ(a.image, b.image);  // the very same image in memory
  // One file in the cache folder: the shared key was written to disk once.
  EXPECT_EQ(files::testing::files_in(scratch_.path() / "cache").size(), 1u);
}

/// Reports whether anything opened or read the watched file.
class OpenWatch {
 public:
  // Watches the path for open and read events; the descriptor is nonblocking and its events are
  // never read, so once touched it stays readable.
  explicit OpenWatch(const std::filesystem::path& path)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // The watch is added after the file is written, so earlier writes to it don't count.
    inotify_add_watch(fd_.get(), path.c_str(), IN_OPEN | IN_ACCESS);
  }
  bool touched() {
    pollfd p{fd_.get(), POLLIN, 0};
    // Waits up to 100 ms for any event to be queued.
    return ::poll(&p, 1, 100) > 0;
  }

 private:
  sys::UniqueFd fd_;
};

TEST_F(ServiceTest, OnlineOnlyFilesShowTheirEmbeddedThumbnailWithoutTheirContentBeingRead) {
  const auto photo =
      scratch_.file("Studio.jpg", testing::jpeg(640, 480, testing::solid(testing::kRed)));
  const Bytes embedded = testing::png(64, 48, testing::solid(testing::kBlue));
  // Stores a blue PNG in the file's thumbnail extended attribute; the JPEG content is red, so the
  // colour of the answer shows which source was used.
  ASSERT_EQ(::setxattr(photo.c_str(), "user.vask.thumb", embedded.data(), embedded.size(), 0), 0);
  auto service = make_service();
  // The watch starts after setxattr and after the service is made, so only reads caused by the
  // requests show up.
  OpenWatch watch(photo);
  const ThumbKey key = ThumbKey::of_content_hash(std::array<std::uint8_t, 32>{9}, 256);
  const Answer answer = settled(*service, [&] {
    return service->request_embedded(key, service::embedded_thumbnail_loader(photo));
  });
  ASSERT_EQ(answer.status, Status::Ready);
  // Exact blue with tolerance 0: the embedded PNG was used, not a decode of the red JPEG.
  EXPECT_TRUE(testing::near(testing::pixel(*answer.image, 10, 10), testing::kBlue, 0));
  EXPECT_FALSE(watch.touched()) << "the file's content was opened";
  // The same file asked for by name is opened: the watch does see reads.
  settled(*service, [&] { return service->request_file(key_of(photo), Category::Image, photo); });
  EXPECT_TRUE(watch.touched());
}

TEST_F(ServiceTest, EmbeddedThumbnailsComeBeforeTheContentAndAbsentOnesFallBackToIt) {
  const auto with =
      scratch_.file("with.jpg", testing::jpeg(640, 480, testing::solid(testing::kRed)));
  const auto without =
      scratch_.file("without.jpg", testing::jpeg(640, 480, testing::solid(testing::kRed)));
  const Bytes embedded = testing::png(64, 48, testing::solid(testing::kBlue));
  ASSERT_EQ(::setxattr(with.c_str(), "user.vask.thumb", embedded.data(), embedded.size(), 0), 0);
  // The attribute exists but holds zero bytes; that empty result makes the service decode the
  // file's content instead.
  ASSERT_EQ(::setxattr(without.c_str(), "user.vask.thumb", "", 0, 0), 0);  // empty: none
  auto service = make_service();
  const auto ask = [&](const std::filesystem::path& p) {
    return settled(*service, [&] {
      return service->request_file(key_of(p), Category::Image, p,
                                   service::embedded_thumbnail_loader(p));
    });
  };
  const Answer a = ask(with), b = ask(without);
  ASSERT_EQ(a.status, Status::Ready);
  ASSERT_EQ(b.status, Status::Ready);
  EXPECT_TRUE(testing::near(testing::pixel(*a.image, 5, 5), testing::kBlue, 0));
  // Red within 16 per channel, since JPEG compression shifts colours slightly; the blue from the
  // lossless PNG needs no tolerance.
  EXPECT_TRUE(testing::near(testing::pixel(*b.image, 5, 5), testing::kRed, 16));
}

TEST_F(ServiceTest, FilesWithoutAPreviewAnswerNoneAndAreNotDecodedAgain) {
  const auto notes = scratch_.file("notes.txt", std::string("plain text"));
  const Bytes whole = testing::jpeg(640, 480, testing::solid(testing::kRed));
  // Only the first 2000 bytes of a full JPEG: a file that starts like a JPEG but cannot be
  // decoded.
  const auto cut = scratch_.file("cut.jpg", Bytes(whole.begin(), whole.begin() + 2000));
  // Never created, so the request meets a missing file.
  const auto gone = scratch_.path() / "gone.png";
  auto service = make_service();
  // Text answers None at once and queues no work.
  EXPECT_EQ(service->request_file(key_of(notes), Category::Text, notes).status, Status::None);
  // An empty loader function likewise answers None without queuing anything.
  EXPECT_EQ(service->request_embedded(key_of(notes), {}).status, Status::None);
  EXPECT_EQ(service->pending(), 0u);
  for (const auto& path : {cut, gone}) {
    const auto ask = [&] { return service->request_file(key_of(path), Category::Image, path); };
    EXPECT_EQ(ask().status, Status::Pending);
    EXPECT_EQ(settled(*service, ask).status, Status::None);
    // A failed decode is remembered, so asking again neither queues work nor answers Pending.
    EXPECT_EQ(ask().status, Status::None);  // remembered: no new work
    EXPECT_EQ(service->pending(), 0u);
  }
}

TEST_F(ServiceTest, ANewServiceFindsThumbnailsMadeBeforeOnDisk) {
  const auto photo =
      scratch_.file("photo.png", testing::png(400, 300, testing::quadrants(400, 300)));
  const ThumbKey key = key_of(photo);
  {
    // The first service lives only inside this block, so its thumbnail is on disk before the
    // second service opens the same cache folder.
    auto first = make_service();
    ASSERT_EQ(
        settled(*first, [&] { return first->request_file(key, Category::Image, photo); }).status,
        Status::Ready);
  }
  std::filesystem::remove(photo);  // only the disk cache can answer now
  auto second = make_service();
  const Answer answer =
      settled(*second, [&] { return second->request_file(key, Category::Image, photo); });
  ASSERT_EQ(answer.status, Status::Ready);
  // Quadrant centres are checked, so the layout of the scaled picture must survive the trip
  // through the disk cache.
  EXPECT_TRUE(testing::quadrants_are(
      *answer.image, {testing::kRed, testing::kGreen, testing::kBlue, testing::kWhite}, 24));
}

TEST_F(ServiceTest, ValidEntriesOfTheSharedThumbnailCacheAreUsedInsteadOfDecoding) {
  const auto photo =
      scratch_.file("photos/me.png", testing::png(512, 512, testing::solid(testing::kRed)));
  struct stat st {};
  ASSERT_EQ(::stat(photo.c_str(), &st), 0);
  // The shared entry's text chunks must match the file's URI and its modification time in seconds.
  const std::string uri = detail::file_uri(photo);
  const std::string mtime = std::to_string(st.st_mtime);
  struct Case {
    const char* name;
    const char* folder;
    std::vector<std::pair<std::string, std::string>> text;
    testing::Rgba expected;
  };
  // Each case writes a 256x256 blue PNG entry into a size folder; blue in the answer means the
  // entry was used, red means the red photo was decoded instead. Going by the cases, an entry is
  // used only when URI and MTime match, a Size present matches, and its folder is large or
  // x-large.
  const std::vector<Case> cases = {
      {"valid large entry",
       "large",
       {{"Thumb::URI", uri}, {"Thumb::MTime", mtime}},
       testing::kBlue},
      {"valid with size",
       "x-large",
       {{"Thumb::URI", uri}, {"Thumb::MTime", mtime}, {"Thumb::Size", std::to_string(st.st_size)}},
       testing::kBlue},
      {"file changed since", "large", {{"Thumb::URI", uri}, {"Thumb::MTime", "12"}}, testing::kRed},
      {"other size",
       "large",
       {{"Thumb::URI", uri}, {"Thumb::MTime", mtime}, {"Thumb::Size", "1"}},
       testing::kRed},
      {"other file", "large", {{"Thumb::URI", uri + "x"}, {"Thumb::MTime", mtime}}, testing::kRed},
      {"no modification time", "large", {{"Thumb::URI", uri}}, testing::kRed},
      {"too small for the edge",
       "normal",
       {{"Thumb::URI", uri}, {"Thumb::MTime", mtime}},
       testing::kRed},
  };
  // Each round uses a modification time not seen before, so the service's own disk cache, shared
  // across rounds through scratch_, never answers with an earlier round's result.
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new shared folder for each case, so only that case's entry exists.
    TempFolder shared;
    const auto entry = testing::png(256, 256, testing::solid(testing::kBlue), {.text = c.text});
    shared.file(std::string(c.folder) + "/" + detail::shared_entry_name(uri), entry);
    auto service = make_service(shared.path());
    const ThumbKey key = ThumbKey::of_path_meta(photo, ++round, 0, 256);
    const Answer answer =
        settled(*service, [&] { return service->request_file(key, Category::Image, photo); });
    ASSERT_EQ(answer.status, Status::Ready);
    EXPECT_TRUE(testing::near(testing::pixel(*answer.image, 9, 9), c.expected, 0));
  }
}

TEST(SharedCacheTest, EntriesAreNamedAsOtherDesktopProgramsNameThem) {
  // The example of the freedesktop.org thumbnail specification.
  EXPECT_EQ(detail::shared_entry_name("file:///home/jens/photos/me.png"),
            "c6ee772d9e49320e97ec29a7eb5b1697.png");
  // Each pair is a path and the URI expected for it: spaces, non-ASCII bytes and characters such
  // as # ? % " < > are percent-escaped, while the other listed punctuation stays as is.
  const std::vector<std::pair<const char*, const char*>> uris = {
      {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
      {"/tmp/a b/\xC3\xBC.png", "file:///tmp/a%20b/%C3%BC.png"},
      {"/x/#?%\"<>.jpg", "file:///x/%23%3F%25%22%3C%3E.jpg"},
      {"/a/b+c,d;e=f@g:h!$&'()*~_-.png", "file:///a/b+c,d;e=f@g:h!$&'()*~_-.png"},
  };
  for (const auto& [path, uri] : uris)
    EXPECT_EQ(detail::file_uri(path), uri);
}

TEST(StartExplorerServiceTest, TheCacheFallsBackToTheTemporaryFolderAndThenToNoService) {
  TempFolder scratch;
  // A regular file where a folder should be: nothing can be created below it, even by root.
  const auto blocked = scratch.file("not-a-folder", std::string("x"));
  struct Case {
    const char* name;
    std::optional<std::filesystem::path> app_cache;
    std::filesystem::path temp;
    std::optional<std::filesystem::path> used;  // the cache folder, nothing: no service
  };
  const auto app = scratch.path() / "app-cache", temp = scratch.path() / "tmp";
  // The order of preference is a thumbnails folder in the application cache, then a named folder
  // in the temporary folder, then no service at all.
  const std::vector<Case> cases = {
      {"application cache", app, temp, app / "thumbnails"},
      {"application cache unwritable", blocked / "app", temp,
       temp / "vask-file-explorer-thumbnails"},
      {"no application cache", std::nullopt, temp, temp / "vask-file-explorer-thumbnails"},
      {"both unwritable", blocked / "app", blocked / "tmp", std::nullopt},
      {"temporary unwritable and no application cache", std::nullopt, blocked, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both folders are removed before each case, so a folder made by an earlier case cannot pass
    // for one made by this case.
    std::filesystem::remove_all(app);
    std::filesystem::remove_all(temp);
    const auto service = service::start_explorer_service(c.app_cache, c.temp, [] {});
    EXPECT_EQ(service != nullptr, c.used.has_value());
    if (c.used) {
      EXPECT_TRUE(std::filesystem::is_directory(*c.used));
      // Every service started this way uses the 256 edge.
      EXPECT_EQ(service->edge(), 256);
    }
  }
}

}  // namespace
}  // namespace thumbnail

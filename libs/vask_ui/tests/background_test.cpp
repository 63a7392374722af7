/*
 * Tests BackgroundJobs, which runs callables on other threads and hands each result to the UI
 * thread through take. A finished job makes wake_fd readable until drain_wakes clears it. The
 * tests check the take-once rule, that results come out in finish order rather than start order,
 * and that a job outliving its owner still finishes.
 */
#include "vask_ui/background.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

namespace vask_ui::background {
namespace {

// Uses poll with a zero timeout, so it only reports whether a wake is already waiting and never
// blocks.
bool wake_pending() {
  pollfd p{wake_fd(), POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

TEST(Background, AResultIsHandedOverOnceAndWakesTheUiThread) {
  ASSERT_GE(wake_fd(), 0);
  drain_wakes();
  EXPECT_FALSE(wake_pending()) << "an idle process has nothing to wake for";

  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  BackgroundJobs<std::string> jobs;
  // The job blocks on gate, so the test controls exactly when it finishes.
  jobs.start([gate] {
    gate.wait();
    return std::string("done");
  });
  EXPECT_TRUE(jobs.busy()) << "the slot is taken while the job runs";
  EXPECT_FALSE(jobs.take().has_value()) << "nothing to take before the job finished";
  EXPECT_FALSE(wake_pending());

  release.set_value();
  jobs.wait_idle();
  EXPECT_TRUE(wake_pending()) << "a finished job wakes the UI thread";
  EXPECT_TRUE(jobs.busy()) << "a result not yet taken still holds the slot";
  EXPECT_EQ(jobs.take(), "done");
  EXPECT_FALSE(jobs.take().has_value()) << "a result is handed over exactly once";
  EXPECT_FALSE(jobs.busy());
  drain_wakes();
  EXPECT_FALSE(wake_pending());
}

TEST(Background, ResultsComeOutInTheOrderTheJobsFinished) {
  BackgroundJobs<int> jobs;
  std::promise<void> second_done;
  auto second = second_done.get_future().share();
  // The first job waits until the second has run, so the second finishes first and its result is
  // taken first.
  jobs.start([second] {
    second.wait();
    return 1;
  });
  jobs.start([&second_done] {
    second_done.set_value();
    return 2;
  });
  jobs.wait_idle();
  EXPECT_EQ(jobs.in_flight(), 2u);
  EXPECT_EQ(jobs.take(), 2);
  EXPECT_EQ(jobs.take(), 1);
  drain_wakes();
}

// The owner is destroyed while its job is still blocked. The job still runs to the end, and its
// result is dropped.
TEST(Background, AJobOutlivingItsOwnerFinishesAndIsDropped) {
  auto ran = std::make_shared<std::atomic<bool>>(false);
  std::promise<void> release;
  {
    BackgroundJobs<int> jobs;
    auto gate = release.get_future().share();
    jobs.start([gate, ran] {
      gate.wait();
      *ran = true;
      return 7;
    });
  }
  release.set_value();
  for (int i = 0; i < 500 && !*ran; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(ran->load());
  drain_wakes();
}

}  // namespace
}  // namespace vask_ui::background

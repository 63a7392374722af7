#include "sys/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "sys/unique_fd.h"
#include "temp_folder.h"

namespace sys {
namespace {

using files::testing::TempFolder;

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read_end = UniqueFd(fds[0]);
      write_end = UniqueFd(fds[1]);
    }
  }
};

/// Bytes that differ from place to place, so a lost or repeated block shows.
std::string pattern(std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    out[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
  return out;
}

void on_signal(int) {}

/// Sends SIGUSR1, caught without SA_RESTART, to `thread` again and again for a while: each one
/// that lands while it waits in read() or write() cuts the call short or fails it with EINTR.
void interrupt_often(std::thread& thread) {
  struct sigaction action {};
  action.sa_handler = on_signal;
  struct sigaction saved {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);
  for (int i = 0; i < 50; ++i) {
    ::pthread_kill(thread.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::sigaction(SIGUSR1, &saved, nullptr);
}

TEST(FdIoTest, ALargeBufferCrossesAPipeWhole) {
  // A pipe holds 64 KiB, so 4 MiB take many transfers at both ends.
  Pipe pipe;
  ASSERT_TRUE(pipe.read_end && pipe.write_end);
  const std::string sent = pattern(4u << 20);
  std::thread writer([&] {
    EXPECT_EQ(write_all(pipe.write_end.get(), sent), 0);
    pipe.write_end.reset();
  });
  const auto received = read_all(pipe.read_end.get());
  writer.join();
  ASSERT_TRUE(received.has_value()) << received.error();
  EXPECT_EQ(received->size(), sent.size());
  EXPECT_TRUE(*received == sent);
}

TEST(FdIoTest, AnInterruptedReadGoesOn) {
  Pipe pipe;
  std::expected<std::string, int> received;
  std::thread reader([&] { received = read_all(pipe.read_end.get()); });
  interrupt_often(reader);
  ASSERT_EQ(write_all(pipe.write_end.get(), std::string_view("the end")), 0);
  pipe.write_end.reset();
  reader.join();
  EXPECT_EQ(received, "the end");
}

TEST(FdIoTest, AnInterruptedWriteGoesOn) {
  // Nobody reads at first, so the writer waits on a full pipe while the signals come.
  Pipe pipe;
  const std::string sent = pattern(1u << 20);
  int result = -1;
  std::thread writer([&] {
    result = write_all(pipe.write_end.get(), sent);
    pipe.write_end.reset();
  });
  interrupt_often(writer);
  const auto received = read_all(pipe.read_end.get());
  writer.join();
  EXPECT_EQ(result, 0);
  ASSERT_TRUE(received.has_value());
  EXPECT_TRUE(*received == sent);
}

TEST(FdIoTest, ReadAllStopsOneBytePastTheBound) {
  struct Case {
    std::size_t bound;
    std::size_t sent;
  };
  // 70,000 bytes are more than one read block and more than a pipe holds.
  for (const Case& c : {Case{0, 0}, Case{0, 1}, Case{5, 5}, Case{5, 6}, Case{70'000, 70'000},
                        Case{70'000, 70'001}}) {
    Pipe pipe;
    std::thread writer([&] {
      EXPECT_EQ(write_all(pipe.write_end.get(), std::string(c.sent, 'x')), 0);
      pipe.write_end.reset();
    });
    const auto read = read_all(pipe.read_end.get(), c.bound);
    writer.join();
    if (c.sent <= c.bound) {
      EXPECT_EQ(read, std::string(c.sent, 'x')) << c.bound;
    } else {
      EXPECT_EQ(read, std::unexpected(EFBIG)) << c.bound;
    }
  }
  // An endless source is refused once it passes the bound, never read whole.
  const UniqueFd zero(::open("/dev/zero", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(zero);
  EXPECT_EQ(read_all(zero.get(), 100'000), std::unexpected(EFBIG));
}

TEST(FdIoTest, FailuresGiveTheErrno) {
  Pipe pipe;
  // The read end cannot be written, and the write end cannot be read.
  EXPECT_EQ(write_all(pipe.read_end.get(), std::string_view("x")), EBADF);
  EXPECT_EQ(read_all(pipe.write_end.get()), std::unexpected(EBADF));
  EXPECT_EQ(write_all(-1, std::string_view("")), 0);  // nothing to write is no write
}

TEST(FdIoTest, ReadFileTakesOnlyRegularFilesWithinTheBound) {
  TempFolder folder;
  const auto file = folder.file("notes.txt", "twelve bytes");
  EXPECT_EQ(read_file(file), "twelve bytes");
  EXPECT_EQ(read_file(file, 12), "twelve bytes");
  const auto large = read_file(file, 11);
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().code, ErrorCode::TooLarge);
  EXPECT_EQ(large.error().subject, file.string());

  const auto missing = read_file(folder / "gone");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ErrorCode::NotFound);
  EXPECT_EQ(missing.error().os_error, ENOENT);

  // A FIFO without a writer would block an ordinary open; it is refused at once.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  const auto fifo = read_file(folder / "fifo");
  ASSERT_FALSE(fifo);
  EXPECT_EQ(fifo.error().code, ErrorCode::InvalidData);
  const auto folder_itself = read_file(folder.path());
  ASSERT_FALSE(folder_itself);
  EXPECT_EQ(folder_itself.error().code, ErrorCode::InvalidData);
}

}  // namespace
}  // namespace sys

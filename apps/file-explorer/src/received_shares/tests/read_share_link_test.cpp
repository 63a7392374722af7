/*
 * Tests read_share_link on pipes and other descriptors. A writer thread feeds each text into a
 * pipe and then closes it, while the test thread reads. A table checks the byte limit, the
 * trimming of trailing line ends, UTF-8 validation and empty input. Two more cases check that a
 * descriptor that cannot be read, or a writer that never closes, each produce the read-failed
 * notice within the deadline.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "i18n/i18n.h"
#include "received_shares/received_share.h"
#include "sys/unique_fd.h"

namespace files::received_shares {
namespace {

using namespace std::chrono_literals;

// The link as the desktop hands it over: written into a pipe that is then closed. The reader
// stops early on a long link; the writer then fails (EPIPE, not a signal) and ends.
std::expected<std::string, Notice> read_written(const std::string& written) {
  ::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  // Close-on-exec, so that no child process inherits the pipe ends and keeps them open.
  EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  sys::UniqueFd reader(fds[0]), writer(fds[1]);
  std::jthread feed([&] {
    std::size_t at = 0;
    while (at < written.size()) {
      const ssize_t n = ::write(writer.get(), written.data() + at, written.size() - at);
      // Stops on an error as well; after the reader closes early this is EPIPE, since SIGPIPE is
      // ignored.
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    // Closing the write end is what gives the reader its end of input.
    writer.reset();
  });
  auto link = read_share_link(reader.get(), wire_frame::deadline_after(5s));
  // The reader must be closed before returning: `feed` is destroyed first and joins, and a writer
  // blocked on a full pipe, as in the 100,000-byte case, only ends once the read end is gone.
  reader.reset();
  return link;
}

TEST(ReadShareLink, BoundsTextAndTrimming) {
  struct Case {
    const char* name;
    std::string written;
    std::expected<std::string, std::string> expected;
  };
  // Exactly kMaxShareLinkBytes. Adding a line feed makes 16,385 bytes read, which is refused
  // before any trimming, so the limit counts raw bytes.
  const std::string longest(kMaxShareLinkBytes, 'a');
  const auto refused = [](const char* id) { return std::unexpected(i18n::t(id)); };
  const Case cases[] = {
      {"plain link", "vask://share/abc", "vask://share/abc"},
      {"CR LF removed", "vask://share/abc\r\n", "vask://share/abc"},
      {"several line ends removed", "vask://share/abc\n\r\n\n", "vask://share/abc"},
      {"leading and inner white space kept", "  vask://a b\rc\n", "  vask://a b\rc"},
      {"trailing spaces kept", "vask://share/abc \n", "vask://share/abc "},
      {"16,384 bytes accepted", longest, longest},
      {"16,384 bytes and a line feed is too large", longest + "\n",
       refused("files-received-link-too-large")},
      {"16,385 bytes refused", longest + "a", refused("files-received-link-too-large")},
      {"far longer refused", std::string(100'000, 'a'), refused("files-received-link-too-large")},
      {"only line ends", "\r\n\n", refused("files-received-link-empty")},
      {"nothing", "", refused("files-received-link-empty")},
      {"not UTF-8", "vask://\xff\xfe\n", refused("files-received-link-invalid-text")},
      {"UTF-8 cut short", "vask://caf\xc3", refused("files-received-link-invalid-text")},
      {"UTF-8 link", "vask://share/café\n", "vask://share/café"},
  };
  for (const Case& c : cases) {
    auto link = read_written(c.written);
    if (c.expected) {
      ASSERT_TRUE(link) << c.name << ": " << link.error().text;
      EXPECT_EQ(*link, *c.expected) << c.name;
    } else {
      ASSERT_FALSE(link) << c.name;
      EXPECT_EQ(link.error().text, c.expected.error()) << c.name;
    }
  }
}

TEST(ReadShareLink, ReadFailuresAndAWriterThatNeverFinishes) {
  const std::string failed = i18n::t("files-received-link-read-failed");
  // Reading a directory descriptor fails, which gives the read-failed notice.
  sys::UniqueFd directory(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_EQ(read_share_link(directory.get(), wire_frame::deadline_after(1s)).error().text, failed);

  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  sys::UniqueFd reader(fds[0]), writer(fds[1]);
  // Seven bytes are written but the writer stays open, so the input never ends and only the 300 ms
  // deadline stops the read.
  ASSERT_EQ(::write(writer.get(), "vask://", 7), 7);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(read_share_link(reader.get(), wire_frame::deadline_after(300ms)).error().text, failed);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

}  // namespace
}  // namespace files::received_shares

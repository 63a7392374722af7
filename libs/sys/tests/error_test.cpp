/*
 * Tests the Error type and SYS_TRY. from_errno must map each errno to an ErrorCode while keeping
 * the number and the subject, and every code must have a distinct non-empty name. describe, fmt
 * and ostream must give the same line. SYS_TRY must either yield the value inside a std::expected
 * or return its error from the enclosing function. The reached counters show whether code after a
 * SYS_TRY ran.
 */
#include "sys/error.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <expected>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace sys {
namespace {

TEST(ErrorTest, AnErrnoGetsItsCodeAndKeepsTheNumberAndThePath) {
  struct Case {
    int error_number;
    ErrorCode code;
  };
  for (const Case& c : std::vector<Case>{
           {ENOENT, ErrorCode::NotFound},
           {ENODATA, ErrorCode::NotFound},
           {EACCES, ErrorCode::PermissionDenied},
           {EPERM, ErrorCode::PermissionDenied},
           {EROFS, ErrorCode::PermissionDenied},
           {EEXIST, ErrorCode::Exists},
           {ENOTEMPTY, ErrorCode::Exists},
           {ENOSPC, ErrorCode::NoSpace},
           {EDQUOT, ErrorCode::NoSpace},
           {EINVAL, ErrorCode::InvalidData},
           {EILSEQ, ErrorCode::InvalidData},
           {ENOTSUP, ErrorCode::Unsupported},
           {EXDEV, ErrorCode::Unsupported},
           {ETIMEDOUT, ErrorCode::Timeout},
           {ECANCELED, ErrorCode::Cancelled},
           {ECONNREFUSED, ErrorCode::Unavailable},
           {EPIPE, ErrorCode::Unavailable},
           {EMFILE, ErrorCode::Unavailable},
           {EAGAIN, ErrorCode::Unavailable},
           {EIO, ErrorCode::Io},
           {ENAMETOOLONG, ErrorCode::TooLarge},
           {E2BIG, ErrorCode::TooLarge},
           {ERANGE, ErrorCode::TooLarge},
           {ENOTDIR, ErrorCode::NotAFolder},
           {ELOOP, ErrorCode::Io},  // no kind of its own
       }) {
    // A path with a space and a non-ASCII character checks that the subject is stored unchanged.
    const Error error = Error::from_errno(c.error_number, "/srv/a b/ü.txt");
    // On a failure the message shows the system's text for the errno.
    EXPECT_EQ(error.code, c.code) << system_error_text(c.error_number);
    EXPECT_EQ(error.os_error, c.error_number);
    EXPECT_EQ(error.subject, "/srv/a b/ü.txt");
    // from_errno leaves detail empty when none is passed.
    EXPECT_EQ(error.detail, "");
  }
}

TEST(ErrorTest, EveryCodeHasItsOwnName) {
  const std::vector<ErrorCode> codes = {
      ErrorCode::NotFound, ErrorCode::PermissionDenied, ErrorCode::Exists,
      ErrorCode::NoSpace,  ErrorCode::InvalidData,      ErrorCode::Unsupported,
      ErrorCode::Timeout,  ErrorCode::Cancelled,        ErrorCode::Unavailable,
      ErrorCode::Io,       ErrorCode::TooLarge,         ErrorCode::NotAFolder,
  };
  std::vector<std::string_view> names;
  for (ErrorCode code : codes) {
    const std::string_view name = code_name(code);
    EXPECT_FALSE(name.empty());
    // Counting before the push catches any name that two codes share.
    EXPECT_EQ(std::ranges::count(names, name), 0) << name;
    names.push_back(name);
  }
}

TEST(ErrorTest, TheLogLineNamesTheCodeThePathTheSystemsTextAndTheDetail) {
  // The third argument becomes the detail, which is shown in parentheses at the end.
  const Error error = Error::from_errno(EACCES, "/srv/a.txt", "rename");
  EXPECT_EQ(describe(error),
            "permission-denied: /srv/a.txt: " + system_error_text(EACCES) + " (rename)");
  EXPECT_EQ(fmt::format("{}", error), describe(error));
  std::ostringstream streamed;
  streamed << error;
  EXPECT_EQ(streamed.str(), describe(error));
  // Without an errno or a subject those parts are left out rather than printed empty.
  EXPECT_EQ(describe(Error{.code = ErrorCode::TooLarge, .detail = "frame of 9 bytes"}),
            "too-large (frame of 9 bytes)");
  EXPECT_EQ(describe(Error{.code = ErrorCode::Timeout, .subject = "/run/share.sock"}),
            "timeout: /run/share.sock");
}

// The functions below stand for layers: each hands the error of the one it calls up unchanged.
std::expected<int, Error> parse_size(int raw) {
  if (raw < 0) return std::unexpected(Error{.code = ErrorCode::InvalidData, .subject = "size"});
  return raw;
}

std::expected<int, Error> doubled_size(int raw, int& reached) {
  // On an error SYS_TRY returns it from doubled_size at once; on success it gives the int inside.
  const int size = SYS_TRY(parse_size(raw));
  ++reached;  // only past a successful step
  return size * 2;
}

std::expected<void, Error> check_positive(int value) {
  if (value <= 0) return std::unexpected(Error::from_errno(ERANGE, "value"));
  return {};
}

std::expected<int, Error> checked(int value, int& reached) {
  // Used as a statement on std::expected<void>, it only checks and hands the error up.
  SYS_TRY(check_positive(value));
  ++reached;
  return value;
}

TEST(ErrorTest, TryHandsTheErrorUpAndStopsThere) {
  int reached = 0;
  const auto failed = doubled_size(-1, reached);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), (Error{.code = ErrorCode::InvalidData, .subject = "size"}));
  // The failing step stopped doubled_size before its increment.
  EXPECT_EQ(reached, 0);

  const auto refused = checked(0, reached);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), Error::from_errno(ERANGE, "value"));
  // checked also returned before its increment, so reached is still 0.
  EXPECT_EQ(reached, 0);
}

TEST(ErrorTest, TryGivesTheValueAndGoesOn) {
  int reached = 0;
  EXPECT_EQ(doubled_size(21, reached), 42);
  EXPECT_EQ(checked(5, reached), 5);
  // Each successful call got past its step once, so reached counts two.
  EXPECT_EQ(reached, 2);
}

// A move-only value flows through, an lvalue's value is left where it was, and the expression
// runs once.
std::expected<std::unique_ptr<int>, Error> boxed(int value) {
  return std::make_unique<int>(value);
}

std::expected<int, Error> unboxed(int value, int& calls) {
  // The comma expression increments calls and then gives the expected, so calls being 1 afterwards
  // shows the expression ran once. unique_ptr cannot be copied, so the value has to be moved out
  // of the temporary.
  std::unique_ptr<int> box = SYS_TRY((++calls, boxed(value)));
  return *box;
}

std::expected<std::string, Error> copied(const std::expected<std::string, Error>& kept) {
  // kept is a const lvalue, so the string is copied and kept still holds its value afterwards.
  std::string text = SYS_TRY(kept);
  return text + "!";
}

TEST(ErrorTest, TryMovesOnlyWhatItOwns) {
  int calls = 0;
  EXPECT_EQ(unboxed(7, calls), 7);
  EXPECT_EQ(calls, 1);
  const std::expected<std::string, Error> kept = std::string("kept");
  EXPECT_EQ(copied(kept), "kept!");
  EXPECT_EQ(kept, "kept");
}

// A layer with an error type of its own that can be made from an Error takes it through TRY.
struct LayerError {
  Error cause;
  // This implicit constructor is what lets SYS_TRY return an Error from a function whose error
  // type is LayerError.
  LayerError(Error e) : cause(std::move(e)) {}  // NOLINT: converts on purpose
};

std::expected<int, LayerError> layered(int raw) {
  const int size = SYS_TRY(parse_size(raw));
  return size + 1;
}

TEST(ErrorTest, TryConvertsTheErrorToTheCallersType) {
  EXPECT_EQ(layered(1).value(), 2);
  const auto failed = layered(-1);
  ASSERT_FALSE(failed.has_value());
  // The original Error survives inside the layer's own error.
  EXPECT_EQ(failed.error().cause.code, ErrorCode::InvalidData);
}

}  // namespace
}  // namespace sys

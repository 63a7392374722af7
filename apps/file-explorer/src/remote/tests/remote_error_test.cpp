// Which remote failures count against the account, and the words each is shown with.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "remote/remote_error.h"

namespace files::remote {
namespace {

TEST(RemoteErrorTest, OnlyTheServersOwnFailuresCountAgainstTheAccount) {
  struct Case {
    RemoteError error;
    bool account_failure;
  };
  const UploadStop stop{"a.txt", 1};
  const Case cases[] = {
      {remote_error(RemoteErrorKind::Unavailable), true},
      {remote_error(RemoteErrorKind::NeedsAttention), true},
      {remote_error(RemoteErrorKind::CrossOriginRedirect), true},
      {remote_error(RemoteErrorKind::InvalidResponse), true},
      {remote_error(RemoteErrorKind::TooLarge), true},
      // An upload stopped at one file is that file's failure.
      {RemoteError{.kind = RemoteErrorKind::NeedsAttention, .upload = stop}, false},
      {RemoteError{.kind = RemoteErrorKind::InvalidResponse, .upload = stop}, false},
      // This computer's failures, and the kinds reported in their own way.
      {RemoteError{.kind = RemoteErrorKind::NotSaved, .cause = sys::Error::from_errno(EACCES)},
       false},
      {RemoteError{.kind = RemoteErrorKind::FolderUpload, .item = "sub"}, false},
      {RemoteError{.kind = RemoteErrorKind::SourceUnreadable, .item = "gone.txt"}, false},
      {remote_error(RemoteErrorKind::SourceUnreadable), false},
      {remote_error(RemoteErrorKind::NameEmpty), false},
      {remote_error(RemoteErrorKind::NameSlash), false},
      {remote_error(RemoteErrorKind::NameInvalid), false},
      {remote_error(RemoteErrorKind::Changed), false},
      {remote_error(RemoteErrorKind::Cancelled), false},
      {remote_error(RemoteErrorKind::SignIn), false},
      {remote_error(RemoteErrorKind::Offline), false},
      {remote_error(RemoteErrorKind::TooSlow), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_account_failure(c.error), c.account_failure) << c.error.text();
  }
}

// The catalog's English for the reasons a download is not saved is the system's own, so the
// text reads as it always has.
TEST(RemoteErrorTest, ADownloadNotSavedGivesTheSystemsReason) {
  for (const int error_number : {EACCES, EROFS, ENOSPC, EEXIST, ENOTDIR, ENOENT, EIO}) {
    const RemoteError error{.kind = RemoteErrorKind::NotSaved,
                            .cause = sys::Error::from_errno(error_number)};
    EXPECT_EQ(error.text(),
              std::string("Could not save the download: ") + std::strerror(error_number));
  }
}

TEST(RemoteErrorTest, AStoppedUploadNamesTheFileAndWhatWentBeforeIt) {
  struct Case {
    RemoteError error;
    const char* text;
  };
  const Case cases[] = {
      {RemoteError{.kind = RemoteErrorKind::Changed, .upload = UploadStop{"a.txt", 0}},
       "“a.txt” is already on the server; it was not replaced"},
      {RemoteError{.kind = RemoteErrorKind::NeedsAttention, .upload = UploadStop{"a.txt", 0}},
       "Could not upload “a.txt”: This remote account needs attention in Settings"},
      {RemoteError{.kind = RemoteErrorKind::SourceUnreadable, .upload = UploadStop{"b.txt", 2}},
       "Could not upload “b.txt”: the file could not be read (2 uploaded before it)"},
      {RemoteError{.kind = RemoteErrorKind::FolderUpload, .item = "sub"},
       "Folders cannot be uploaded; “sub” is a folder"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.text(), c.text);
  }
}

}  // namespace
}  // namespace files::remote

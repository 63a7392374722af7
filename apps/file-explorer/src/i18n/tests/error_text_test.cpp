#include "i18n/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "i18n/bundle_table.h"
#include "sys/error.h"

namespace files::i18n {
namespace {

class ErrorTextTest : public ::testing::Test {
 protected:
  const vask_ui::EmbeddedCatalog en_{bundle_table(), kSourceLocale, "en-US"};
  const vask_ui::EmbeddedCatalog de_{bundle_table(), kSourceLocale, "de-DE"};
};

// The errors people meet most read in English exactly as the system words them, so nothing an
// English reader (or a script reading the window) saw before changes; in German they are German.
TEST_F(ErrorTextTest, CommonErrnosReadAsTheSystemsWordsInEnglishAndInGerman) {
  struct Case {
    int error_number;
    const char* german;
  };
  const Case cases[] = {
      {ENOENT, "Datei oder Ordner nicht gefunden"},
      {EACCES, "Zugriff verweigert"},
      {EPERM, "Vorgang nicht erlaubt"},
      {EEXIST, "Datei existiert bereits"},
      {ENOSPC, "Kein Speicherplatz mehr auf dem Gerät"},
      {EROFS, "Dateisystem ist schreibgeschützt"},
      {EIO, "Ein-/Ausgabefehler"},
      {ENOTDIR, "Kein Ordner"},
      {ENAMETOOLONG, "Dateiname zu lang"},
      {EMFILE, "Zu viele geöffnete Dateien"},
      {ECONNREFUSED, "Verbindung abgelehnt"},
      {ECONNRESET, "Verbindung von der Gegenseite zurückgesetzt"},
      {EPIPE, "Verbindung unterbrochen"},
      {ETIMEDOUT, "Zeitüberschreitung der Verbindung"},
  };
  for (const Case& c : cases) {
    const sys::Error error = sys::Error::from_errno(c.error_number, "/srv/a.txt");
    EXPECT_EQ(error_text_in(en_, error), sys::system_error_text(c.error_number));
    EXPECT_EQ(error_text_in(de_, error), c.german) << sys::system_error_text(c.error_number);
  }
}

// An errno without words of its own, and an error that did not come from a system call, read as
// their kind; the path and the detail are never part of the words.
TEST_F(ErrorTextTest, OtherErrorsReadAsTheirKind) {
  struct Case {
    sys::Error error;
    const char* english;
    const char* german;
  };
  const Case cases[] = {
      {sys::Error::from_errno(ENODATA, "/srv/a.txt"), "not found", "nicht gefunden"},
      {sys::Error::from_errno(ELOOP, "/srv/a.txt"), "input/output error", "Ein-/Ausgabefehler"},
      {sys::Error::from_errno(EXDEV), "not supported", "nicht unterstützt"},
      {{.code = sys::ErrorCode::Timeout, .detail = "timed out"}, "timed out", "Zeitüberschreitung"},
      {{.code = sys::ErrorCode::TooLarge, .subject = "/srv/a.txt"}, "too large", "zu groß"},
      {{.code = sys::ErrorCode::NotAFolder}, "not a folder", "kein Ordner"},
      {{.code = sys::ErrorCode::Cancelled}, "cancelled", "abgebrochen"},
      {{.code = sys::ErrorCode::InvalidData, .detail = "1 trailing bytes after value"},
       "the data is not valid",
       "die Daten sind ungültig"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_text_in(en_, c.error), c.english) << c.error;
    EXPECT_EQ(error_text_in(de_, c.error), c.german) << c.error;
  }
}

}  // namespace
}  // namespace files::i18n

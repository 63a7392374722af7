#include <gtest/gtest.h>

#include "remote/listing.h"
#include "remote/multistatus.h"

namespace files::remote {
namespace {

namespace url = vask_net::url;

// One response with a single propstat. The defaults give a 200 status and an empty prop, so the
// entry carries no properties at all.
std::string response(std::string_view href, std::string_view props = "",
                     std::string_view status = "HTTP/1.1 200 OK") {
  return "<D:response><D:href>" + std::string(href) + "</D:href><D:propstat><D:prop>" +
         std::string(props) + "</D:prop><D:status>" + std::string(status) +
         "</D:status></D:propstat></D:response>";
}

// The root element binds the D prefix to the DAV: namespace. A root without that namespace is
// refused, as the `RefusesWhatIsNoMultistatus` case shows.
std::string multistatus(std::string_view responses) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:multistatus xmlns:D=\"DAV:\">" +
         std::string(responses) + "</D:multistatus>";
}

// Parsed once, through a function-local static. The literal URL is dereferenced without a check,
// so parsing it must succeed.
const url::Url& root() {
  static const url::Url url = *url::parse("https://dav.example.org/dav/");
  return url;
}

// The folder defaults to the root's own path, so a response for /dav/ is the listed folder itself.
// Entry paths come out relative to the root passed last: with folder /dav/Photos/, the href
// /dav/Photos/a.jpg gets the path "Photos/a.jpg".
std::expected<std::vector<RemoteEntry>, RemoteError> list(const std::string& document,
                                                          std::string_view folder = "/dav/") {
  auto responses = parse_multistatus(document);
  // Maps a document that cannot be parsed to the same kind that `entries_of` returns when a value
  // is over its bound.
  if (!responses) return std::unexpected(remote_error(RemoteErrorKind::InvalidResponse));
  return entries_of(*responses, *url::resolve(root(), folder), root());
}

// The 404 propstat holds empty displayname and getcontenttype elements, and they must stay unset.
// The lp1 prefix is also bound to DAV:, so elements are matched by namespace, not by prefix.
TEST(MultistatusTest, ReadsPropertiesOnlyFromSuccessfulPropstats) {
  // Apache answers properties it does not have in a 404 propstat of empty elements.
  auto parsed = parse_multistatus(
      multistatus("<D:response xmlns:lp1=\"DAV:\"><D:href>/dav/a.txt</D:href>"
                  "<D:propstat><D:prop><lp1:getcontentlength>12</lp1:getcontentlength>"
                  "<D:getetag>\"e1\"</D:getetag><D:resourcetype/></D:prop>"
                  "<D:status>HTTP/1.1 200 OK</D:status></D:propstat>"
                  "<D:propstat><D:prop><D:displayname/><D:getcontenttype/></D:prop>"
                  "<D:status>HTTP/1.1 404 Not Found</D:status></D:propstat></D:response>"));
  ASSERT_TRUE(parsed) << parsed.error();
  ASSERT_EQ(parsed->size(), 1u);
  const DavResponse& r = (*parsed)[0];
  EXPECT_EQ(r.href, "/dav/a.txt");
  // Still raw text here: turning it into a number happens in `entries_of`. That is why "12x" later
  // gives no size.
  EXPECT_EQ(r.content_length, "12");
  // The entity tag keeps its surrounding quotes.
  EXPECT_EQ(r.etag, "\"e1\"");
  EXPECT_FALSE(r.display_name);
  EXPECT_FALSE(r.content_type);
  // An empty resourcetype, with no collection child, means the entry is a file.
  EXPECT_FALSE(r.is_collection);
}

TEST(MultistatusTest, RefusesWhatIsNoMultistatus) {
  // Refused in turn: empty input, a foreign root, a root without the namespace, an unclosed root,
  // an internal entity declared in a DOCTYPE, and an undefined entity reference. The two entity
  // cases show that no entity is expanded.
  for (const char* document : {
           "",
           "<html/>",
           "<multistatus/>",  // no DAV: namespace
           "<D:multistatus xmlns:D=\"DAV:\">",
           "<!DOCTYPE m [<!ENTITY x \"xx\">]><D:multistatus xmlns:D=\"DAV:\">&x;</D:multistatus>",
           "<D:multistatus xmlns:D=\"DAV:\">&undefined;</D:multistatus>",
       }) {
    EXPECT_FALSE(parse_multistatus(document)) << document;
  }
}

// Four responses give three entries, because the root's own response is the listed folder and is
// dropped. The absolute href with the root's origin is accepted like a path. "12x" is not a whole
// number, so that entry gets no size, and its display name is ignored.
TEST(ListingRulesTest, NamesFoldersAndSizesAsTheServersWriteThem) {
  auto entries =
      list(multistatus(response("/dav/", "<D:resourcetype><D:collection/></D:resourcetype>") +
                       // nginx: a folder href without its trailing slash, no type or tag.
                       response("/dav/Photos", "<D:resourcetype><D:collection/></D:resourcetype>") +
                       response("https://dav.example.org/dav/Report%202024.pdf",
                                "<D:getcontentlength>2048</D:getcontentlength>"
                                "<D:getcontenttype>application/pdf</D:getcontenttype>") +
                       response("/dav/raw.bin",
                                "<D:displayname>Shown name</D:displayname>"
                                "<D:getcontentlength>12x</D:getcontentlength>")));
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  // An href without a trailing slash is still a folder when its resourcetype holds a collection,
  // and its name has no slash.
  EXPECT_EQ((*entries)[0].name, "Photos");
  EXPECT_TRUE((*entries)[0].is_folder);
  EXPECT_EQ((*entries)[1].name, "Report 2024.pdf");
  EXPECT_EQ((*entries)[1].path, "Report 2024.pdf");
  // `href_path` keeps the percent escapes, while `name` and `path` are decoded: %20 becomes a
  // space.
  EXPECT_EQ((*entries)[1].href_path, "/dav/Report%202024.pdf");
  EXPECT_EQ((*entries)[1].size, 2048u);
  EXPECT_EQ((*entries)[1].content_type, "application/pdf");
  EXPECT_EQ((*entries)[2].name, "raw.bin");
  EXPECT_FALSE((*entries)[2].size);
}

// For every case the name and path come from the last href segment with its escapes decoded. The
// display name, whether misleading, multi-line or empty, is never used.
TEST(ListingRulesTest, NamesAnEntryByItsHrefWhateverItsDisplayNameClaims) {
  struct Case {
    std::string href;
    std::string display_name;
    std::string name;
  };
  for (const Case& c : std::vector<Case>{
           // A download of this entry is saved as "evil.sh": that is the name shown.
           {"/dav/evil.sh", "notes.txt", "evil.sh"},
           {"/dav/report.pdf", "Report for\nthe board", "report.pdf"},
           // The real name is kept as it is; the views mark what it holds (sys::visible_text).
           {"/dav/invoice%E2%80%AEtxt.exe", "invoice.txt", "invoice\xe2\x80\xaetxt.exe"},
           {"/dav/next%C2%85line", "", "next\xc2\x85line"},
           {"/dav/Fotos%20%C3%BC/", "Photos", "Fotos \xc3\xbc"},
       }) {
    // A single response that is not the folder itself, so exactly one entry is expected for each
    // case.
    auto entries = list(
        multistatus(response(c.href, "<D:displayname>" + c.display_name + "</D:displayname>")));
    ASSERT_TRUE(entries) << c.href;
    ASSERT_EQ(entries->size(), 1u) << c.href;
    EXPECT_EQ(entries->front().name, c.name) << c.href;
    // The path equals the name because the listed folder is the root.
    EXPECT_EQ(entries->front().path, c.name) << c.href;
  }
}

// The folder is /dav/Photos/. These are dropped: another host, another port, the http scheme, user
// info, a query, a fragment, an escaped %0A, an escaped slash, a path outside /dav/, and the
// folder itself both with and without its slash. /dav/kept.txt is dropped too, despite its name,
// since it lies in the root and not in Photos.
TEST(ListingRulesTest, SkipsHrefsThatAreNotPlainlyInsideTheFolder) {
  auto entries = list(
      multistatus(response("https://elsewhere.example.org/dav/foreign.txt") +
                  response("https://dav.example.org:8443/dav/other-port.txt") +
                  response("http://dav.example.org/dav/plain.txt") +
                  response("https://bob:pw@dav.example.org/dav/with-user.txt") +
                  response("/dav/query.txt?x=1") + response("/dav/fragment.txt#top") +
                  response("/dav/control%0A.txt") + response("/dav/a%2Fb.txt") +
                  response("/elsewhere/outside.txt") + response("/dav/Photos/a.jpg") +
                  response("/dav/Photos") + response("/dav/Photos/") + response("/dav/kept.txt")),
      "/dav/Photos/");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  // Relative to the root, not to the listed folder.
  EXPECT_EQ((*entries)[0].path, "Photos/a.jpg");
}

// The 600 files are listed in document order, and entries past `kMaxListedEntries` are cut rather
// than failing. The kept entries are file-0 to file-511, so the last one is file-511.txt.
TEST(ListingRulesTest, KeepsTheFirst512Entries) {
  std::string responses;
  for (int i = 0; i < 600; ++i)
    responses += response("/dav/file-" + std::to_string(i) + ".txt");
  auto entries = list(multistatus(responses));
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), kMaxListedEntries);
  EXPECT_EQ(entries->back().name, "file-511.txt");
}

// The bounds taken from these cases: a 256-byte name fails and 255 passes; a 256-byte content type
// fails; a 1025-byte etag fails and 1024 passes. The last href is 5 + 2040 + 6 = 2051 bytes with a
// short final name, so the href's own length bound is what trips.
TEST(ListingRulesTest, AValueOverItsBoundInvalidatesTheWholeListing) {
  const std::string ok = response("/dav/ok.txt");
  const std::string cases[] = {
      response("/dav/" + std::string(256, 'n')),
      // A short display name does not hide a name over its bound.
      response("/dav/" + std::string(256, 'n'), "<D:displayname>short</D:displayname>"),
      response("/dav/x", "<D:getcontenttype>" + std::string(256, 't') + "</D:getcontenttype>"),
      response("/dav/x", "<D:getetag>" + std::string(1025, 'e') + "</D:getetag>"),
      // A short name deep down: only the href's length is over.
      response("/dav/" + std::string(2040, 'h') + "/b.txt"),
  };
  for (const std::string& bad : cases) {
    // A valid response comes first, so one bad response fails the whole listing instead of being
    // skipped.
    auto entries = list(multistatus(ok + bad));
    // Only the first 80 characters are printed, to keep messages about the long cases short.
    ASSERT_FALSE(entries) << bad.substr(0, 80);
    EXPECT_EQ(entries.error().kind, RemoteErrorKind::InvalidResponse);
  }
  // At the bounds exactly, all is well.
  auto at_bounds = list(multistatus(response(
      "/dav/" + std::string(255, 'n'), "<D:getetag>" + std::string(1024, 'e') + "</D:getetag>")));
  // Exactly at the bounds (255-byte name, 1024-byte etag) the listing succeeds.
  ASSERT_TRUE(at_bounds);
  EXPECT_EQ(at_bounds->size(), 1u);
}

}  // namespace
}  // namespace files::remote

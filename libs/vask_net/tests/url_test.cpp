/*
 * Tests the URL helpers with literal inputs and expected outputs. Parsing lowercases the scheme
 * and host, supplies a default port and keeps any embedded user and password. Text that is not a
 * URL is refused. References resolve against a base with dot segments removed, and origins compare
 * by scheme, host and port. Path segments are percent-encoded and decoded, and paths are split
 * into segments. Each test calls the free functions directly, with no shared state or setup.
 */
#include <gtest/gtest.h>

#include "vask_net/url.h"

namespace vask_net::url {
namespace {

TEST(UrlTest, ParsesPartsWithTheDefaultPort) {
  auto url = parse("HTTPS://Cloud.Example.org/remote.php/dav/?q=1#top");
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->host, "cloud.example.org");
  // No port is written, so https gets 443, and origin() shows the port even when it is the
  // default.
  EXPECT_EQ(url->port, 443u);
  EXPECT_EQ(url->path, "/remote.php/dav/");
  EXPECT_EQ(url->query, "q=1");
  EXPECT_EQ(url->fragment, "top");
  EXPECT_FALSE(url->user);
  EXPECT_EQ(url->origin(), "https://cloud.example.org:443");
}

TEST(UrlTest, KeepsEmbeddedCredentialsVisibleSoTheyCanBeRefused) {
  auto url = parse("https://bob:pw@example.org:8443/dav");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->user, "bob");
  EXPECT_EQ(url->password, "pw");
  EXPECT_EQ(url->port, 8443u);
}

TEST(UrlTest, RefusesWhatIsNoUrl) {
  // The inputs are empty text, text with no scheme, a space inside the host and a control byte in
  // the path.
  for (const char* text : {"", "not a url", "https://exa mple.org/", "https://example.org/a\x01"})
    EXPECT_FALSE(parse(text)) << text;
}

TEST(UrlTest, ResolvesReferencesAndRemovesDotSegments) {
  auto base = parse("https://example.org/dav/folder/");
  ASSERT_TRUE(base);
  struct Case {
    const char* reference;
    const char* text;
  } cases[] = {
      {"file.txt", "https://example.org/dav/folder/file.txt"},
      {"/dav/other/", "https://example.org/dav/other/"},
      {"../up", "https://example.org/dav/up"},
      {"https://else.example.org:444/x", "https://else.example.org:444/x"},
  };
  for (const Case& c : cases) {
    auto resolved = resolve(*base, c.reference);
    ASSERT_TRUE(resolved) << c.reference;
    EXPECT_EQ(resolved->text(), c.text);
  }
  // Origins match only with the same scheme, host and port, so an explicit 8443 or plain http
  // differs from the base.
  EXPECT_TRUE(same_origin(*base, *resolve(*base, "/x")));
  EXPECT_FALSE(same_origin(*base, *resolve(*base, "https://example.org:8443/x")));
  EXPECT_FALSE(same_origin(*base, *resolve(*base, "http://example.org/x")));
}

TEST(UrlTest, EncodesEverySegmentAsOneSegment) {
  EXPECT_EQ(encode_segment("a b/c%d.txt"), "a%20b%2Fc%25d.txt");
  EXPECT_EQ(encode_segment("Grüße"), "Gr%C3%BC%C3%9Fe");
  auto base = parse("https://example.org/dav");
  ASSERT_TRUE(base);
  // The base path has no trailing slash, yet a '/' is put before the segments; the bool asks for a
  // trailing slash after them.
  EXPECT_EQ(with_segments(*base, {"a b", "c"}, false).text(), "https://example.org/dav/a%20b/c");
  EXPECT_EQ(with_segments(*base, {}, true).text(), "https://example.org/dav/");
  EXPECT_EQ(with_segments(*parse("https://example.org/"), {"x"}, true).path, "/x/");
}

TEST(UrlTest, DecodesPercentEscapesAndRefusesBrokenOnes) {
  EXPECT_EQ(decode("a%20b%2Fc"), "a b/c");
  EXPECT_EQ(decode("plain"), "plain");
  // The three refusals are a truncated escape, non-hex digits and a lone '%'.
  EXPECT_FALSE(decode("bad%2"));
  EXPECT_FALSE(decode("bad%zz"));
  EXPECT_FALSE(decode("%"));
  // The double slash and the leading and trailing slashes give empty segments, which are dropped.
  EXPECT_EQ(split_path("/dav//a/b/"), (std::vector<std::string_view>{"dav", "a", "b"}));
}

}  // namespace
}  // namespace vask_net::url

/*
 * Tests build documents as JSON trees with the helpers in identity_documents.h, change one field,
 * write them out as text and check the readers, schema_version_of, validate and
 * is_valid_public_key. Keys are made from names, so "person Ada" gives the same key in the
 * document and in the expectations. Reading cases check only whether parsing succeeds, while
 * validation cases must parse and then check validate(0). Each case starts from a fresh document,
 * so changes never accumulate.
 */
#include "vask_user_identity/trusted_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identity_documents.h"

namespace vask_user_identity {
namespace {

using namespace testing;

// The laptop has an expiry and the own and host capabilities; the phone has no expiry, so its
// certificate has no expires_at_ns key at all.
json ada() {
  return human_v2("Ada", {{.label = "laptop", .expires_at_ns = 5, .own = true, .host = true},
                          {.label = "phone"}});
}

TEST(TrustedIdentityJson, AVersionTwoDocumentIsReadWhole) {
  const auto read = parse_projection_v2(document(2, {ada()}).dump());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->schema_version, 2);
  ASSERT_EQ(read->humans.size(), 1u);
  const GovernedHumanIdentityV2& person = read->humans[0];
  EXPECT_EQ(person.display_name, "Ada");
  EXPECT_EQ(person.root_public_key, key_of("person Ada"));
  ASSERT_EQ(person.devices.size(), 2u);
  const DeviceCert& laptop = person.devices[0].certificate;
  EXPECT_EQ(laptop.user_public_key, key_of("person Ada"));
  EXPECT_EQ(laptop.device_public_key, key_of("device laptop"));
  EXPECT_EQ(laptop.device_label, "laptop");
  // The fields in order are own, admit, host and read_all, which makes the laptop {true, false,
  // true, false}.
  EXPECT_EQ(laptop.capabilities, (DeviceCapabilities{true, false, true, false}));
  EXPECT_EQ(laptop.issued_at_ns, 1'700'000'000'000'000'000u);
  EXPECT_EQ(laptop.expires_at_ns, 5u);
  // The helper writes a signature of 64 sevens.
  Signature sevens;
  sevens.fill(7);
  EXPECT_EQ(laptop.signature, sevens);
  EXPECT_EQ(person.devices[1].certificate.expires_at_ns, std::nullopt);
  EXPECT_TRUE(read->validate(0));
}

TEST(TrustedIdentityJson, AVersionOneDocumentIsReadWhole) {
  const auto read = parse_projection_v1(document(1, {human_v1("Grace")}).dump());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->humans.size(), 1u);
  EXPECT_EQ(read->humans[0].display_name, "Grace");
  EXPECT_EQ(read->humans[0].root_public_key, key_of("person Grace"));
  EXPECT_TRUE(read->validate());
}

// One change to a version-2 document of Ada; `read` says whether the document still reads. A
// document that is not exactly the record is not read.
struct RecordCase {
  const char* what;
  void (*change)(json& document);
  bool read;
};

// Only the has_value of the parse is compared, so a case expected to read may still fail
// validation.
void expect_reading(const std::vector<RecordCase>& cases) {
  for (const RecordCase& c : cases) {
    json d = document(2, {ada()});
    c.change(d);
    EXPECT_EQ(parse_projection_v2(d.dump()).has_value(), c.read) << c.what;
  }
}

// The only rule shown for a string signature is its length: 64 bytes read and 63 do not. erase(0)
// on the key array drops its first integer, which leaves 31.
TEST(TrustedIdentityJson, ValuesHaveTheirTypesAndSizes) {
  expect_reading({
      {"as written", [](json&) {}, true},
      {"expiry null",
       [](json& d) { d["humans"][0]["devices"][1]["certificate"]["expires_at_ns"] = nullptr; },
       true},
      {"signature as a 64-byte string",
       [](json& d) {
         d["humans"][0]["devices"][0]["certificate"]["signature"] = std::string(64, 's');
       },
       true},
      {"signature as a 63-byte string",
       [](json& d) {
         d["humans"][0]["devices"][0]["certificate"]["signature"] = std::string(63, 's');
       },
       false},
      {"signature of 65 integers",
       [](json& d) {
         d["humans"][0]["devices"][0]["certificate"]["signature"] = std::vector<int>(65, 1);
       },
       false},
      {"a byte above 255", [](json& d) { d["humans"][0]["root_public_key"][3] = 256; }, false},
      {"a key of 31 bytes", [](json& d) { d["humans"][0]["root_public_key"].erase(0); }, false},
      {"negative issue time",
       [](json& d) { d["humans"][0]["devices"][0]["certificate"]["issued_at_ns"] = -1; }, false},
      {"a name that is no text", [](json& d) { d["humans"][0]["display_name"] = 7; }, false},
  });
}

// Every record refuses keys it does not define and needs every key it defines (the expiry
// alone may be absent or null, as the case above shows).
TEST(TrustedIdentityJson, RecordsHaveExactlyTheKeysTheyDefine) {
  // Every unknown key refuses the document, at any depth, and so does every missing key except the
  // expiry.
  expect_reading({
      {"unknown top-level key", [](json& d) { d["generated_by"] = "x"; }, false},
      {"unknown person key", [](json& d) { d["humans"][0]["email"] = "a@b"; }, false},
      {"unknown device key", [](json& d) { d["humans"][0]["devices"][0]["note"] = 1; }, false},
      {"unknown certificate key",
       [](json& d) { d["humans"][0]["devices"][0]["certificate"]["serial"] = 1; }, false},
      {"unknown capability",
       [](json& d) {
         d["humans"][0]["devices"][0]["certificate"]["capabilities"]["can_fly"] = true;
       },
       false},
      {"missing capability",
       [](json& d) {
         d["humans"][0]["devices"][0]["certificate"]["capabilities"].erase("can_act_as_host");
       },
       false},
      {"missing devices", [](json& d) { d["humans"][0].erase("devices"); }, false},
      {"missing signature",
       [](json& d) { d["humans"][0]["devices"][0]["certificate"].erase("signature"); }, false},
      {"missing issue time",
       [](json& d) { d["humans"][0]["devices"][0]["certificate"].erase("issued_at_ns"); }, false},
  });
}

TEST(TrustedIdentityJson, PeopleAndTheirListHaveTheirShapes) {
  expect_reading({
      {"a person as an array",
       [](json& d) {
         // A person given as an array is refused because records are read only as objects.
         d["humans"][0] = json::array({1, "Ada", json::array()});
       },
       false},
      {"humans not a list", [](json& d) { d["humans"] = json::object(); }, false},
  });
}

TEST(TrustedIdentityJson, AKeyGivenTwiceOrTextAfterTheDocumentRefusesIt) {
  const std::string text = document(1, {human_v1("Grace")}).dump();
  // A repeated key refuses the document even when both values agree; trailing text and a cut-off
  // end refuse it too, while white space around it is accepted.
  EXPECT_FALSE(parse_projection_v1(R"({"schema_version":1,"schema_version":1,"humans":[]})"));
  EXPECT_FALSE(parse_projection_v1(text + " x"));
  EXPECT_FALSE(parse_projection_v1(text.substr(0, text.size() - 1)));
  EXPECT_TRUE(parse_projection_v1(" \n" + text + "\n "));
  // A version-2 person in a version-1 document has a key the record does not define.
  EXPECT_FALSE(parse_projection_v1(document(1, {human_v2("Ada")}).dump()));
}

TEST(TrustedIdentityJson, TheVersionIsAnUnsignedIntegerOfAnObject) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> version;
  };
  // Keys other than the version are skipped unread, so a nonsense "humans" list still gives 2, and
  // a version no reader handles, 3, is returned as it is.
  const Case cases[] = {
      {R"({"schema_version": 2, "humans": [{"anything": [1, {"x": null}]}]})", 2},
      {R"({"humans": [], "schema_version": 1})", 1},
      {R"({"schema_version": 3})", 3},
      {R"({"schema_version": 2.0})", std::nullopt},
      {R"({"schema_version": 2e0})", std::nullopt},
      {R"({"schema_version": "2"})", std::nullopt},
      {R"({"schema_version": -1})", std::nullopt},
      {R"({"schema_version": null})", std::nullopt},
      {R"({"humans": []})", std::nullopt},
      {R"([2])", std::nullopt},
      {R"(2)", std::nullopt},
      {R"({"schema_version": 2)", std::nullopt},
      {R"({"schema_version": 2, "x": 1, "x": 2})", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(schema_version_of(c.text), c.version) << c.text;
}

// The bound is on the whole document: white space counts.
TEST(TrustedIdentityJson, DocumentsAboveTheBoundAreNotRead) {
  const std::string text = document(1, {human_v1("Grace")}).dump();
  // Spaces pad the text to exactly kMaxProjectionBytes; one more byte makes both functions refuse
  // it.
  const std::string at_bound = text + std::string(kMaxProjectionBytes - text.size(), ' ');
  ASSERT_EQ(at_bound.size(), 131'072u);
  EXPECT_TRUE(parse_projection_v1(at_bound));
  EXPECT_EQ(schema_version_of(at_bound), 1u);
  EXPECT_FALSE(parse_projection_v1(at_bound + " "));
  EXPECT_FALSE(schema_version_of(at_bound + " "));
}

TEST(TrustedIdentityValidation, KeysMustBeEd25519PointsAndBelongToTheirPerson) {
  struct Case {
    const char* what;
    void (*change)(json& document);
    bool valid;
  };
  // Every change here still parses, so failures come only from validate; "version 3" reads because
  // the version is any unsigned integer.
  const Case cases[] = {
      {"as written", [](json&) {}, true},
      {"a person key of zeros",
       [](json& d) { d["humans"][0]["root_public_key"] = std::vector<int>(32, 0); }, false},
      {"a device key that is no point",
       [](json& d) {
         d["humans"][0]["devices"][0]["certificate"]["device_public_key"] =
             std::vector<int>(32, 255);
       },
       false},
      {"a certificate issued by someone else",
       [](json& d) {
         d["humans"][0]["devices"][0]["certificate"]["user_public_key"] =
             bytes(key_of("person Grace"));
       },
       false},
      {"the same person twice", [](json& d) { d["humans"].push_back(d["humans"][0]); }, false},
      {"one device listed twice",
       [](json& d) { d["humans"][0]["devices"].push_back(d["humans"][0]["devices"][0]); }, false},
      {"another person",
       [](json& d) { d["humans"].push_back(human_v2("Grace", {{.label = "desk"}})); }, true},
      {"version 3", [](json& d) { d["schema_version"] = 3; }, false},
  };
  for (const Case& c : cases) {
    json d = document(2, {ada()});
    c.change(d);
    const auto read = parse_projection_v2(d.dump());
    ASSERT_TRUE(read) << c.what;
    EXPECT_EQ(read->validate(0).has_value(), c.valid) << c.what;
  }
  // The version-1 reader accepts the number 2; only validate refuses it.
  EXPECT_FALSE(parse_projection_v1(document(2, {human_v1("Grace")}).dump())->validate());
}

TEST(TrustedIdentityValidation, RealKeysArePointsAndSmallOrderOnesAreNot) {
  // A key made by crypto_sign_seed_keypair is a valid curve point.
  EXPECT_TRUE(is_valid_public_key(key_of("anyone")));
  EXPECT_FALSE(is_valid_public_key(PublicKey{}));
  PublicKey identity{};  // the neutral element, y = 1
  identity[0] = 1;
  EXPECT_FALSE(is_valid_public_key(identity));
}

}  // namespace
}  // namespace vask_user_identity

/*
 * Checks the trusted-identities JSON written by write_trusted_identities. It checks the schema
 * version and one entry per sample person. It checks that each root key is a valid ed25519 point
 * matching the returned key, and that each device certificate carries the root key and a signature
 * that verifies over device_certificate_message. A second test checks that keys depend only on the
 * people, not on the issue time, and differ between people and between devices.
 */
#include "workspace_sim/identity_file.h"

#include <sodium.h>

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "raw_client.h"

namespace workspace_sim {
namespace {

// A size mismatch is recorded as a non-fatal failure. At most N elements are copied, so a short
// array leaves the remaining bytes zero.
template <std::size_t N>
std::array<std::uint8_t, N> bytes_of(const nlohmann::json& array) {
  EXPECT_EQ(array.size(), N);
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N && i < array.size(); ++i)
    out[i] = array[i].get<std::uint8_t>();
  return out;
}

TEST(IdentityFile, WritesSignedVersion2CertificatesWithRealKeys) {
  // libsodium needs initialising before any call. The call returns 1 when it is already
  // initialised, hence >= 0.
  ASSERT_GE(sodium_init(), 0);
  testing::TempDir tmp;
  const auto path = tmp.path / "trusted-identities.json";
  std::vector<SimPerson> people = sample_people();
  // An expiry is set on one device so that both certificate shapes, with and without
  // expires_at_ns, are exercised.
  people[1].devices[0].expires_at_ns = 2'000'000'000'000'000'000;
  auto written = write_trusted_identities(path, people, 1'700'000'000'000'000'000);
  ASSERT_TRUE(written) << written.error();

  const auto doc = nlohmann::json::parse(std::ifstream(path));
  EXPECT_EQ(doc.at("schema_version"), 2);
  ASSERT_EQ(doc.at("humans").size(), 3u);
  std::size_t certificates = 0;
  for (std::size_t p = 0; p < people.size(); ++p) {
    const auto& human = doc["humans"][p];
    EXPECT_EQ(human.at("display_name"), people[p].display_name);
    const auto root = bytes_of<32>(human.at("root_public_key"));
    EXPECT_EQ(root, (*written)[p].root_public_key);
    EXPECT_EQ(crypto_core_ed25519_is_valid_point(root.data()), 1);
    for (std::size_t d = 0; d < people[p].devices.size(); ++d) {
      const SimDevice& sim = people[p].devices[d];
      const auto& cert = human.at("devices")[d].at("certificate");
      // A certificate has seven fields when an expiry is set and six without one.
      EXPECT_EQ(cert.size(), sim.expires_at_ns ? 7u : 6u);  // "expires_at_ns" only when set
      const auto device_key = bytes_of<32>(cert.at("device_public_key"));
      EXPECT_EQ(bytes_of<32>(cert.at("user_public_key")), root);
      EXPECT_EQ(crypto_core_ed25519_is_valid_point(device_key.data()), 1);
      const auto signature = bytes_of<64>(cert.at("signature"));
      // The message is rebuilt from the test's inputs and the file's own issued_at_ns. The
      // signature fails to verify if any signed field differs.
      const auto message = device_certificate_message(root, device_key, sim.label, sim.capabilities,
                                                      cert.at("issued_at_ns"), sim.expires_at_ns);
      EXPECT_EQ(crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                            root.data()),
                0)
          << sim.label;
      ++certificates;
    }
  }
  // Three certificates in total across all sample people.
  EXPECT_EQ(certificates, 3u);
}

TEST(IdentityFile, KeysAreTheSameEveryRun) {
  testing::TempDir tmp;
  const auto people = sample_people();
  // The two writes differ only in the issue time, 1 and 2, so equal root keys show that the keys
  // do not depend on it.
  auto first = write_trusted_identities(tmp.path / "a.json", people, 1);
  auto second = write_trusted_identities(tmp.path / "b.json", people, 2);
  ASSERT_TRUE(first && second);
  EXPECT_EQ((*first)[0].root_public_key, (*second)[0].root_public_key);
  EXPECT_NE((*first)[0].root_public_key, (*first)[1].root_public_key);
  EXPECT_NE((*first)[0].devices[0].public_key, (*first)[0].devices[1].public_key);
}

}  // namespace
}  // namespace workspace_sim

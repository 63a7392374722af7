/*
 * Checks that write_trusted_identities writes a schema-2 file listing every simulated person with
 * their root key and one certificate per device. Each certificate's signature must verify under
 * that person's root key over the message that device_certificate_message rebuilds from the file's
 * own fields. libsodium is initialised first because the signature and point checks depend on it.
 */
#include "workspace_sim/identity_file.h"
#include "temp_folder.h"

#include <sodium.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace workspace_sim {
namespace {

// Turns a JSON array of numbers into a fixed-size byte array. A length other than N is flagged,
// extra entries are dropped, and missing ones stay zero.
template <std::size_t N>
std::array<std::uint8_t, N> bytes_of(const nlohmann::json& array) {
  EXPECT_EQ(array.size(), N);
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N && i < array.size(); ++i)
    out[i] = array[i].get<std::uint8_t>();
  return out;
}

// The file names the workspace's people with the keys the filesystem's history and grants use,
// every certificate signed by its person's root key over exactly what it states.
TEST(IdentityFile, WritesThePeopleWithSignedVersion2Certificates) {
  ASSERT_GE(sodium_init(), 0);
  const files::testing::TempFolder dir;
  const auto path = dir / "trusted-identities.json";
  std::vector<SimPerson> people = workspace_sim::people();
  // Giving one device an expiry means both the six-key and the seven-key certificate forms are
  // checked.
  people[1].devices[0].expires_at_ns = 2'000'000'000'000'000'000;
  auto written = write_trusted_identities(path, people, 1'700'000'000'000'000'000);
  ASSERT_TRUE(written) << written.error();

  const auto doc = nlohmann::json::parse(std::ifstream(path));
  EXPECT_EQ(doc.at("schema_version"), 2);
  ASSERT_EQ(doc.at("humans").size(), people.size());
  std::size_t certificates = 0;
  for (std::size_t p = 0; p < people.size(); ++p) {
    const auto& human = doc["humans"][p];
    EXPECT_EQ(human.at("display_name"), people[p].display_name);
    const auto root = bytes_of<32>(human.at("root_public_key"));
    EXPECT_EQ(root, people[p].root_key);
    ASSERT_EQ(human.at("devices").size(), people[p].devices.size());
    for (std::size_t d = 0; d < people[p].devices.size(); ++d) {
      const SimDevice& sim = people[p].devices[d];
      const auto& cert = human.at("devices")[d].at("certificate");
      EXPECT_EQ(cert.size(), sim.expires_at_ns ? 7u : 6u);  // "expires_at_ns" only when set
      const auto device_key = bytes_of<32>(cert.at("device_public_key"));
      EXPECT_EQ(device_key, sim.key);
      EXPECT_EQ(bytes_of<32>(cert.at("user_public_key")), root);
      EXPECT_EQ(crypto_core_ed25519_is_valid_point(device_key.data()), 1);
      EXPECT_EQ(cert.at("capabilities").at("can_act_as_host"), sim.capabilities.act_as_host);
      const auto signature = bytes_of<64>(cert.at("signature"));
      // The message is rebuilt from the values read back, so a passing check shows that the
      // signature covers exactly what the file states.
      const auto message = device_certificate_message(root, device_key, sim.label, sim.capabilities,
                                                      cert.at("issued_at_ns"), sim.expires_at_ns);
      EXPECT_EQ(crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                            root.data()),
                0)
          << sim.label;
      ++certificates;
    }
  }
  // The shown people have six devices in total, and every one of them must appear.
  EXPECT_EQ(certificates, 6u);
}

}  // namespace
}  // namespace workspace_sim

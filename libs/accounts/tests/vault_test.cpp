// The secret vault against gnome-keyring's Secret Service (run under with_keyring.sh), and with no
// Secret Service reachable at all.
#include <gtest/gtest.h>

#include "accounts/vault.h"

namespace accounts::vault {
namespace {

TEST(VaultTest, StoresLooksUpAndClearsACredential) {
  auto vault = SecretVault::open();
  ASSERT_TRUE(vault) << vault.error();
  auto none = vault->get("personal");
  ASSERT_TRUE(none) << none.error();
  EXPECT_FALSE(none->has_value());
  ASSERT_TRUE(vault->store("personal", "Personal cloud", vask_net::SecretText("app password")));
  auto found = vault->get("personal");
  ASSERT_TRUE(found && found->has_value());
  EXPECT_EQ((*found)->reveal(), "app password");
  // Another account's credential is another item.
  auto other = vault->get("work");
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->has_value());
  ASSERT_TRUE(vault->clear("personal"));
  auto cleared = vault->get("personal");
  ASSERT_TRUE(cleared);
  EXPECT_FALSE(cleared->has_value());
}

TEST(UnreachableVaultTest, WithoutASecretServiceTheVaultDoesNotOpen) {
  EXPECT_FALSE(SecretVault::open());
}

}  // namespace
}  // namespace accounts::vault

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

// Every test binary runs with a UTF-8 C library locale and renders headless, whatever the
// developer's desktop provides. FILES_TEST_LOCALE names another locale for a second run of
// code that must not depend on it (the archive tests also run under "C", as with LANG=C).
int main(int argc, char** argv) {
  const char* locale = std::getenv("FILES_TEST_LOCALE");
  std::setlocale(LC_ALL, locale != nullptr ? locale : "C.UTF-8");
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

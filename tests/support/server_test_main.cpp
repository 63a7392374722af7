#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

// For test programs that need servers or services this machine may lack: when every case was
// skipped the program exits 77, so ctest reports it as skipped rather than passed.
int main(int argc, char** argv) {
  const char* locale = std::getenv("FILES_TEST_LOCALE");
  std::setlocale(LC_ALL, locale != nullptr ? locale : "C.UTF-8");
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  if (status == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0) return 77;
  return status;
}

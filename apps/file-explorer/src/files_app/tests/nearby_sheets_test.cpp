#include "files_app/nearby_sheets.h"

#include <gtest/gtest.h>

#include <limits>

#include "i18n/i18n.h"

namespace files::app {
namespace {

namespace rc = runtime_collab;

rc::NearbyTransferStatus offer(std::size_t destinations, std::uint64_t size) {
  rc::NearbyTransferStatus t;
  t.transfer_id.bytes.fill(0xa1);
  t.direction = rc::NearbyDirection::Incoming;
  t.state = rc::NearbyTransferState::Offered;
  t.item_name = "Harbour sketch.txt";
  t.size_bytes = size;
  for (std::size_t i = 0; i < destinations; ++i)
    t.approved_destinations.push_back(
        {{}, "Folder " + std::to_string(i), "/w/" + std::to_string(i)});
  return t;
}

TEST(NearbySheets, AnOfferSaysWhatAcceptingMeansAndOffersItsDestinations) {
  const Sheet sheet = nearby_offer_sheet(offer(2, 1234567), "Ada's phone");
  EXPECT_EQ(sheet.title, "Nearby Send from Ada's phone");
  EXPECT_EQ(sheet.summary, "Receive Harbour sketch.txt?");
  EXPECT_EQ(sheet.details, (std::vector<std::string>{
                               "Nothing is saved until you accept this exact transfer.",
                               "Choose from 2 approved destinations.",
                               "Transfer size: 1,234,567 bytes",
                           }));
  ASSERT_TRUE(sheet.action);
  EXPECT_EQ(i18n::t(action_label_id(*sheet.action)), "Choose a Destination");
  EXPECT_EQ(i18n::t(action_description_id(*sheet.action)),
            "Nothing is saved until you accept this exact transfer.");
  EXPECT_FALSE(action_destructive(*sheet.action));
  const auto command = action_command(*sheet.action);
  EXPECT_EQ(std::get<command::ChooseNearbyDestination>(command).transfer.bytes[0], 0xa1);
}

TEST(NearbySheets, AnOfferWithoutDestinationsSaysSoAndCannotBeSaved) {
  const Sheet sheet = nearby_offer_sheet(offer(0, 10), "Ada's phone");
  EXPECT_EQ(sheet.details.at(1), "No approved writable workspace folder is available.");
  EXPECT_FALSE(sheet.action);
}

TEST(NearbySheets, AnOfferLargerThanASignedNumberShowsTheLargestOne) {
  auto size_line = [](std::uint64_t size) {
    return nearby_offer_sheet(offer(1, size), "d").details.at(2);
  };
  // The catalog formats numbers as doubles: exact up to 2^53, rounded above.
  EXPECT_EQ(size_line((1ull << 53) - 1), "Transfer size: 9,007,199,254,740,991 bytes");
  const auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(size_line(std::numeric_limits<std::uint64_t>::max()), size_line(largest));
  EXPECT_EQ(size_line(largest), "Transfer size: 9,223,372,036,854,776,000 bytes");
}

TEST(NearbySheets, AFailureOffersRetryOnlyWhenTheRuntimeCanResume) {
  rc::NearbyTransferStatus failed;
  failed.transfer_id.bytes.fill(0xb1);
  failed.state = rc::NearbyTransferState::Failed;
  failed.item_name = "report.pdf";
  const Sheet plain = nearby_failure_sheet(failed, "Ada's tablet");
  EXPECT_EQ(plain.title, "Nearby Send failed");
  EXPECT_EQ(plain.summary, "report.pdf");
  EXPECT_EQ(plain.details, std::vector<std::string>{"Certified device: Ada's tablet"});
  EXPECT_FALSE(plain.action);

  failed.retryable = true;
  const Sheet resumable = nearby_failure_sheet(failed, "Ada's tablet");
  EXPECT_EQ(resumable.details,
            (std::vector<std::string>{
                "Certified device: Ada's tablet",
                "The source remains available, so this resumable transfer can be retried safely.",
            }));
  ASSERT_TRUE(resumable.action);
  EXPECT_EQ(i18n::t(action_label_id(*resumable.action)), "Retry");
  EXPECT_EQ(std::get<command::RetryNearbyTransfer>(action_command(*resumable.action)).transfer,
            failed.transfer_id);
}

}  // namespace
}  // namespace files::app

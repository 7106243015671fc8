/*
 * Checks the text shown for a device error and the reading of the error record through the
 * scripted library. The text cases only format records built by hand. The reading cases first
 * queue a failing call, make it, and only then read the record on the same handle.
 */
#include "device/device_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orselctrl/testing/fake_orselctrl.h"

namespace orsel {
namespace {

using fake::Op;
using testing::ElementsAre;

TEST(DeviceErrorTextTest, ErrorNumberOrSenseBytesOnTheLastLine) {
  const std::string head = "SCSIコマンドのエラーが発生しました。\n\n";
  struct Case {
    ErrorInfo error;
    std::string lastLine;
  };
  // Holds both an error number and sense bytes: the number takes the line, so 31 with 05-74-40
  // gives ERROR: 31.
  ErrorInfo numberWithSense = ErrorInfo::FromSense(0x05, 0x74, 0x40);
  numberWithSense.SetErrorCode(31);
  // The number is printed unsigned, and number 0 brings the sense line even when the sense bytes
  // are zero too.
  const Case cases[] = {
      {ErrorInfo::FromCode(5), "ERROR: 5"}, {ErrorInfo::FromCode(0xFFFFFFFF), "ERROR: 4294967295"},
      {numberWithSense, "ERROR: 31"},       {ErrorInfo::FromSense(0x05, 0x74, 0x40), "SENSE: 05-74-40"},
      {ErrorInfo(), "SENSE: 00-00-00"},     {ErrorInfo::FromSense(0xAB, 0xCD, 0xEF), "SENSE: AB-CD-EF"},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceErrorText(c.error), head + c.lastLine);
}

class ReadErrorInfoTest : public testing::Test {
 protected:
  fake::ScopedFake fake_;
};

TEST_F(ReadErrorInfoTest, ReadsTheLastFailureOnTheGivenHandle) {
  fake::Queue(Op::kSetErasePeriod, fake::Fail(ErrorInfo::FromSense(0x05, 0x74, 0x40)));
  ASSERT_EQ(ORSEL_SetErasePeriod(9, 60), 0);
  const ErrorInfo error = ReadErrorInfo(9);
  EXPECT_EQ(error, ErrorInfo::FromSense(0x05, 0x74, 0x40));
  ASSERT_EQ(fake::CallsTo(Op::kGetErrorInfo).size(), 1u);
  EXPECT_THAT(fake::CallsTo(Op::kGetErrorInfo)[0].args, ElementsAre(9u));
}

TEST_F(ReadErrorInfoTest, ARecordTheLibraryLeavesUntouchedReadsAsSense000000) {
  fake::Queue(Op::kSetErasePeriod, fake::Fail(ErrorInfo::FromCode(5)));
  ASSERT_EQ(ORSEL_SetErasePeriod(9, 60), 0);
  // With its buffer left alone, the read must return zeros of its own, not the code 5 of the
  // failure above.
  fake::Queue(Op::kGetErrorInfo, fake::LeaveBufferUntouched());
  const ErrorInfo error = ReadErrorInfo(9);
  EXPECT_EQ(error, ErrorInfo());
  EXPECT_EQ(DeviceErrorText(error), "SCSIコマンドのエラーが発生しました。\n\nSENSE: 00-00-00");
}

}  // namespace
}  // namespace orsel

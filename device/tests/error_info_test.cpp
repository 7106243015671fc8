#include "device/error_info.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orsel {
namespace {

TEST(ErrorInfoTest, StartsZeroFilled) {
  const ErrorInfo error;
  EXPECT_EQ(error.Bytes(), (std::array<uint8_t, ErrorInfo::kSize>{}));
}

TEST(ErrorInfoTest, ErrorCodeIsInHostByteOrderAndSenseBytesFollowIt) {
  ErrorInfo error;
  const uint32_t code = 0x01020304;
  std::memcpy(error.data(), &code, sizeof code);
  error.data()[4] = 0x05;
  error.data()[5] = 0x74;
  error.data()[6] = 0x40;
  error.data()[7] = 0xEE;
  EXPECT_EQ(error.ErrorCode(), 0x01020304u);
  EXPECT_EQ(error.SenseKey(), 0x05);
  EXPECT_EQ(error.Asc(), 0x74);
  EXPECT_EQ(error.Ascq(), 0x40);
  EXPECT_EQ(ErrorInfo::FromCode(0x01020304).ErrorCode(), 0x01020304u);
}

TEST(ErrorInfoTest, SensePredicatesNeedErrorCode0AndTheExactPair) {
  struct Case {
    uint32_t code;
    uint8_t key, asc, ascq;
    bool authFailedIllegalRequest;
    bool authFailedNotReady;
    bool securityError;
  };
  const Case cases[] = {
      {0, 0x05, 0x74, 0x40, true, false, false},   // the wrong password as both programs see it
      {0, 0x02, 0x74, 0x40, false, true, false},   // accepted by Auth only
      {0, 0x06, 0x74, 0x40, false, false, false},  // another key
      {0, 0x05, 0x74, 0x41, false, false, false},
      {0, 0x05, 0x75, 0x40, false, false, false},
      {1, 0x05, 0x74, 0x40, false, false, false},  // an error number always wins
      {0, 0x05, 0x74, 0x00, false, false, true},
      {0, 0x0B, 0x74, 0x00, false, false, true},  // security error with any key
      {0, 0x00, 0x74, 0x00, false, false, true},
      {7, 0x05, 0x74, 0x00, false, false, false},
      {0, 0x00, 0x00, 0x00, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " sense " << std::hex << int{c.key} << "-"
                                    << int{c.asc} << "-" << int{c.ascq});
    ErrorInfo error = ErrorInfo::FromSense(c.key, c.asc, c.ascq);
    error.SetErrorCode(c.code);
    EXPECT_EQ(error.IsAuthenticationFailed(kSenseIllegalRequest), c.authFailedIllegalRequest);
    EXPECT_EQ(error.IsAuthenticationFailed(kSenseNotReady), c.authFailedNotReady);
    EXPECT_EQ(error.IsSecurityError(), c.securityError);
  }
}

}  // namespace
}  // namespace orsel

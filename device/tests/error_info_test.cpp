/*
 * Fixes the byte layout of the error record and the predicates that sort failures by it. The error
 * code takes the first four bytes and the three sense bytes follow. The predicates look at the
 * sense bytes only while the error code is 0, so a record with both counts as a numbered error.
 */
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
  // Copies the code in as the host stores it, so the test holds for either byte order.
  std::memcpy(error.data(), &code, sizeof code);
  error.data()[4] = 0x05;
  error.data()[5] = 0x74;
  error.data()[6] = 0x40;
  // The byte after the three sense bytes; a distinct value would show if an accessor were off by
  // one.
  error.data()[7] = 0xEE;
  EXPECT_EQ(error.ErrorCode(), 0x01020304u);
  EXPECT_EQ(error.SenseKey(), 0x05);
  EXPECT_EQ(error.Asc(), 0x74);
  EXPECT_EQ(error.Ascq(), 0x40);
  EXPECT_EQ(ErrorInfo::FromCode(0x01020304).ErrorCode(), 0x01020304u);
}

// Each row names the predicates that hold; all others must not.
TEST(ErrorInfoTest, SensePredicatesNeedErrorCode0AndTheExactPair) {
  struct Case {
    ErrorInfo error;
    bool wrongAtAuthentication = false;
    bool wrongCurrentAtChange = false;
    bool securityError = false;
  };
  // Setting the code leaves the sense bytes in place, so this record differs from the first row
  // below by its code alone.
  ErrorInfo codeWithWrongPassword = ErrorInfo::FromSense(0x05, 0x74, 0x40);
  codeWithWrongPassword.SetErrorCode(1);
  ErrorInfo codeWithSecurityError = ErrorInfo::FromSense(0x05, 0x74, 0x00);
  codeWithSecurityError.SetErrorCode(7);
  // The key matters differently to each predicate. With 74-40, authentication accepts keys 05 and
  // 02, but a password change accepts only 05, and key 06 matches neither. With 74-00 the security
  // error holds for each key tried here: 05, 0B and 00.
  const Case cases[] = {
      {.error = ErrorInfo::FromSense(0x05, 0x74, 0x40),
       .wrongAtAuthentication = true,
       .wrongCurrentAtChange = true},
      // Not ready: a wrong password to Auth only.
      {.error = ErrorInfo::FromSense(0x02, 0x74, 0x40), .wrongAtAuthentication = true},
      {.error = ErrorInfo::FromSense(0x06, 0x74, 0x40)},  // another key
      {.error = ErrorInfo::FromSense(0x05, 0x74, 0x41)},
      {.error = ErrorInfo::FromSense(0x05, 0x75, 0x40)},
      {.error = codeWithWrongPassword},  // an error number always wins
      {.error = ErrorInfo::FromSense(0x05, 0x74, 0x00), .securityError = true},
      {.error = ErrorInfo::FromSense(0x0B, 0x74, 0x00), .securityError = true},  // with any key
      {.error = ErrorInfo::FromSense(0x00, 0x74, 0x00), .securityError = true},
      {.error = codeWithSecurityError},
      {.error = ErrorInfo()},
  };
  for (const Case& c : cases) {
    const ErrorInfo& e = c.error;
    // The sense bytes are converted to int because a uint8_t would be printed as a character. The
    // code goes out before std::hex and so stays decimal.
    SCOPED_TRACE(testing::Message() << "code " << e.ErrorCode() << " sense " << std::hex << int{e.SenseKey()}
                                    << "-" << int{e.Asc()} << "-" << int{e.Ascq()});
    EXPECT_EQ(e.IsWrongPasswordAtAuthentication(), c.wrongAtAuthentication);
    EXPECT_EQ(e.IsWrongCurrentPasswordAtChange(), c.wrongCurrentAtChange);
    EXPECT_EQ(e.IsSecurityError(), c.securityError);
  }
}

}  // namespace
}  // namespace orsel

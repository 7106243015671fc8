// The drive file's bytes: a full round trip, and every kind of damage refused.
#include "drive_file_format.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cerrno>

#include "device/big_endian.h"

namespace orsel::vdrive {
namespace {

DriveState EveryFieldSet() {
  DriveState state = NewDriveState(123'456'789'012, true, -5);
  AreaEntryRecord normal, protectedArea;
  normal.SetAreaFlags(0x41);
  normal.SetSectorCount(1000);
  protectedArea.SetAreaType(0x40);
  protectedArea.SetAreaFlags(0xC1);
  protectedArea.SetStartLba(1000);
  protectedArea.SetSectorCount(2000);
  state.areas = {normal, protectedArea};
  state.lockState = 6;
  state.level2PasswordSet = true;
  state.encryption = true;
  state.keyHash = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA";
  state.retryLimit = 99;
  state.failedAttempts = 42;
  state.erasePeriodSeconds = 0xFFFFFFFF;
  state.idleLockPeriodSeconds = 60;
  state.expired = true;
  state.clockOffset = -86400;
  state.scriptedFailures = {{Operation::kAuthenticate, 3, DriveError::Sense(2, 0x74, 0x40)},
                            {Operation::kReconnectDevice, 1, DriveError::Errno(EIO)}};
  return state;
}

// Re-seals changed bytes with a fresh checksum, so only the content is judged.
std::vector<uint8_t> Resealed(std::vector<uint8_t> bytes) {
  const std::size_t body = bytes.size() - crypto_generichash_BYTES;
  crypto_generichash(bytes.data() + body, crypto_generichash_BYTES, bytes.data(), body, nullptr, 0);
  return bytes;
}

TEST(DriveFileFormatTest, RoundTripKeepsEveryField) {
  const DriveState original = EveryFieldSet();
  DriveState decoded;
  ASSERT_EQ(DecodeDriveFile(EncodeDriveFile(original), decoded), std::nullopt);
  EXPECT_EQ(decoded, original);

  const DriveState fresh = NewDriveState(kDefaultTotalSectors, false, 1'700'000'000);
  ASSERT_EQ(DecodeDriveFile(EncodeDriveFile(fresh), decoded), std::nullopt);
  EXPECT_EQ(decoded, fresh);
}

TEST(DriveFileFormatTest, AnyFlippedBitOrMissingByteIsCorrupt) {
  const auto bytes = EncodeDriveFile(EveryFieldSet());
  DriveState decoded;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto damaged = bytes;
    damaged[i] ^= 0x10;
    ASSERT_EQ(DecodeDriveFile(damaged, decoded), DriveError::Errno(EBADMSG)) << "byte " << i;
  }
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    ASSERT_EQ(DecodeDriveFile(truncated, decoded), DriveError::Errno(EBADMSG)) << "length " << length;
  }
  auto longer = bytes;
  longer.push_back(0);
  EXPECT_EQ(DecodeDriveFile(longer, decoded), DriveError::Errno(EBADMSG));
  EXPECT_EQ(decoded, DriveState{});
}

TEST(DriveFileFormatTest, IntactFileWithUnknownContentIsRefused) {
  const auto bytes = EncodeDriveFile(NewDriveState(1000, false, 0));
  // Payload offsets: totalSectors 16, area count 24, area 25..44, lock state 45, flags 46, retry limit 47.
  struct Case {
    const char* what;
    std::size_t offset;
    uint8_t value;
  };
  const std::vector<Case> cases = {
      {"other magic", 0, 'X'},      {"newer version", 9, 2},      {"no areas", 24, 0},
      {"26 areas", 24, 26},         {"lock state 8", 45, 8},      {"unknown flag", 46, 0x80},
      {"retry limit 100", 47, 100}, {"payload length", 15, 0xFF},
  };
  DriveState decoded;
  for (const auto& c : cases) {
    auto changed = bytes;
    changed[c.offset] = c.value;
    EXPECT_EQ(DecodeDriveFile(Resealed(changed), decoded), DriveError::Errno(EBADMSG)) << c.what;
  }
  EXPECT_EQ(DecodeDriveFile(Resealed(bytes), decoded), std::nullopt);
}

}  // namespace
}  // namespace orsel::vdrive

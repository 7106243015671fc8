// The drive file's bytes: a full round trip, and every kind of damage refused.
#include "drive_file_format.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cerrno>

#include "byte_order.h"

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
  state.lockState = LockState::kOtherLocked6;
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
  const auto decoded = DecodeDriveFile(EncodeDriveFile(original));
  ASSERT_EQ(ErrorOf(decoded), std::nullopt);
  EXPECT_EQ(*decoded, original);

  const DriveState fresh = NewDriveState(kDefaultTotalSectors, false, 1'700'000'000);
  const auto decodedFresh = DecodeDriveFile(EncodeDriveFile(fresh));
  ASSERT_EQ(ErrorOf(decodedFresh), std::nullopt);
  EXPECT_EQ(*decodedFresh, fresh);
}

TEST(DriveFileFormatTest, AnyFlippedBitOrMissingByteIsCorrupt) {
  const auto bytes = EncodeDriveFile(EveryFieldSet());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto damaged = bytes;
    damaged[i] ^= 0x10;
    ASSERT_EQ(ErrorOf(DecodeDriveFile(damaged)), DriveError::Errno(EBADMSG)) << "byte " << i;
  }
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    ASSERT_EQ(ErrorOf(DecodeDriveFile(truncated)), DriveError::Errno(EBADMSG)) << "length " << length;
  }
  auto longer = bytes;
  longer.push_back(0);
  EXPECT_EQ(ErrorOf(DecodeDriveFile(longer)), DriveError::Errno(EBADMSG));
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
      {"other magic", 0, 'X'},        {"version 0", 9, 0},
      {"newer version", 9, 3},        {"reserved byte 10", 10, 1},
      {"reserved byte 11", 11, 0x80}, {"no areas", 24, 0},
      {"26 areas", 24, 26},           {"lock state 8", 45, 8},
      {"unknown flag", 46, 0x80},     {"retry limit 100", 47, 100},
      {"payload length", 15, 0xFF},
  };
  for (const auto& c : cases) {
    auto changed = bytes;
    changed[c.offset] = c.value;
    EXPECT_EQ(ErrorOf(DecodeDriveFile(Resealed(changed))), DriveError::Errno(EBADMSG)) << c.what;
  }
  EXPECT_EQ(ErrorOf(DecodeDriveFile(Resealed(bytes))), std::nullopt);
}

// Drives written before the scripted failures had `after` still load.
TEST(DriveFileFormatTest, VersionOneFileLoadsWithNothingLetThrough) {
  DriveState state = NewDriveState(1000, true, 1'700'000'000);
  state.scriptedFailures = {{Operation::kGetTimeStatus, 2, DriveError::Errno(EIO), 0}};
  auto bytes = EncodeDriveFile(state);
  // Without the last payload field (`after` of the one failure), as version 1 wrote it.
  bytes.erase(bytes.end() - crypto_generichash_BYTES - 4, bytes.end() - crypto_generichash_BYTES);
  std::array<uint8_t, 16> header{};
  std::copy(bytes.begin(), bytes.begin() + 16, header.begin());
  SetField<8, 2>(header, 1);
  SetField<12, 4>(header, GetField<12, 4>(header) - 4);
  std::copy(header.begin(), header.end(), bytes.begin());

  const auto decoded = DecodeDriveFile(Resealed(bytes));
  ASSERT_EQ(ErrorOf(decoded), std::nullopt);
  EXPECT_EQ(*decoded, state);
}

// A key hash is checked at every authentication: a planted one must not make
// that check cost more than the drive's own, nor be anything but Argon2id.
TEST(DriveFileFormatTest, CostlyOrForeignKeyHashIsRefused) {
  const char* const kSalt = "c2FsdHNhbHRzYWx0c2FsdA";
  const char* const kHash = "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g";
  struct Case {
    std::string parameters;
    bool accepted;
  };
  const Case cases[] = {
      {"$argon2id$v=19$m=65536,t=2,p=1$", true},  {"$argon2id$v=19$m=8,t=1,p=1$", true},
      {"$argon2id$v=19$m=65537,t=2,p=1$", false}, {"$argon2id$v=19$m=4194304,t=2,p=1$", false},
      {"$argon2id$v=19$m=65536,t=3,p=1$", false}, {"$argon2id$v=19$m=65536,t=4000000000,p=1$", false},
      {"$argon2id$v=19$m=65536,t=2,p=4$", false}, {"$argon2i$v=19$m=65536,t=2,p=1$", false},
      {"$argon2id$v=16$m=65536,t=2,p=1$", false}, {"$argon2id$v=19$m=,t=2,p=1$", false},
      {"$argon2id$v=19$m=-1,t=2,p=1$", false},
  };
  for (const auto& c : cases) {
    DriveState state;
    state.keyHash = c.parameters + kSalt + "$" + kHash;
    EXPECT_EQ(bool(DecodeDriveFile(EncodeDriveFile(state))), c.accepted) << state.keyHash;
  }
  DriveState noHashPart;
  // Appended, not added: GCC 12 sees a false out-of-bounds copy in a
  // temporary's operator+ once the standard headers come precompiled.
  noHashPart.keyHash = "$argon2id$v=19$m=65536,t=2,p=1$";
  noHashPart.keyHash += kSalt;
  EXPECT_EQ(ErrorOf(DecodeDriveFile(EncodeDriveFile(noHashPart))), DriveError::Errno(EBADMSG));
}

}  // namespace
}  // namespace orsel::vdrive

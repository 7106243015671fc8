// The error record as the library fills it, read the way the programs read it
// (through the scripted library): the text of the device error box and the
// sense tests the programs make on it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "device/device_error.h"
#include "device/error_info.h"
#include "fuzz_check.h"
#include "orselctrl/testing/fake_orselctrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using orsel::fuzz::Expect;
  orsel::ErrorInfo filled;
  std::memcpy(filled.data(), data, std::min<std::size_t>(size, orsel::ErrorInfo::kSize));
  const orsel::fake::ScopedFake library;
  orsel::fake::Queue(orsel::fake::Op::kGetErrorInfo, orsel::fake::Reply{.error = filled});
  const orsel::ErrorInfo error = orsel::ReadErrorInfo(1);
  Expect(error == filled, "the record as the library filled it");

  uint32_t code = 0;
  std::memcpy(&code, error.data(), sizeof code);
  char detail[32];
  if (code != 0) {
    std::snprintf(detail, sizeof detail, "ERROR: %u", code);
  } else {
    std::snprintf(detail, sizeof detail, "SENSE: %02X-%02X-%02X", error.data()[4], error.data()[5],
                  error.data()[6]);
  }
  Expect(orsel::DeviceErrorText(error) == std::string("SCSIコマンドのエラーが発生しました。\n\n") + detail,
         "device error text");

  const bool sense = code == 0;
  const uint8_t key = error.data()[4], asc = error.data()[5], ascq = error.data()[6];
  Expect(error.IsSecurityError() == (sense && asc == 0x74 && ascq == 0x00), "security error test");
  Expect(error.IsAuthenticationFailed(key) == (sense && asc == 0x74 && ascq == 0x40), "auth failed test");
  Expect(!error.IsAuthenticationFailed(static_cast<uint8_t>(key + 1)), "auth failed wants its sense key");
  return 0;
}

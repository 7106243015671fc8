// Latency of each operation of the device-control library over a virtual
// drive: median and 99th percentile of many calls. The drive directory
// (ORSEL_VDRIVE_DIR) must hold exactly one new drive, made with
// `orsel-vdrive create --clock-valid`; the run leaves it configured.
//
//   library_latency [RUNS [KEY_RUNS]]    (defaults 1000 and 10)
//
// Reads are what the programs' timers and dialogs call again and again;
// writes sync the drive file and its directory to disk; key operations hash
// with Argon2 on purpose and are slow by design.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "orselctrl.h"

namespace {

struct Row {
  std::string operation;
  std::string kind;
  std::vector<double> micros;
};

std::vector<Row> rows;

Row& RowFor(const std::string& operation, const std::string& kind) {
  for (auto& row : rows) {
    if (row.operation == operation) return row;
  }
  return rows.emplace_back(Row{operation, kind, {}});
}

// Times one call, which must succeed: a failed call says nothing about the
// cost of the operation.
void Time(const std::string& operation, const std::string& kind, const std::function<int64_t()>& call) {
  const auto start = std::chrono::steady_clock::now();
  const int64_t result = call();
  const auto end = std::chrono::steady_clock::now();
  if (result == 0) {
    std::fprintf(stderr, "%s failed\n", operation.c_str());
    std::exit(1);
  }
  RowFor(operation, kind).micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
}

void Repeat(int runs, const std::string& operation, const std::string& kind,
            const std::function<int64_t()>& call) {
  for (int i = 0; i < runs; ++i) Time(operation, kind, call);
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  // Nearest rank.
  auto rank = static_cast<std::size_t>(fraction * static_cast<double>(values.size()) + 0.999999);
  rank = std::clamp<std::size_t>(rank, 1, values.size());
  return values[rank - 1];
}

// A normal and a protected area; the first takes `numerator`/4 of the drive.
std::array<uint8_t, 40> Layout(uint64_t totalSectors, uint64_t numerator) {
  std::array<uint8_t, 40> entries{};
  const uint64_t first = totalSectors / 4 * numerator;
  auto put64 = [&](std::size_t at, uint64_t v) {
    for (int i = 7; i >= 0; --i, v >>= 8) entries[at + i] = static_cast<uint8_t>(v);
  };
  entries[1] = 0x41;
  put64(12, first);
  entries[20] = 0x40;
  entries[21] = 0xC1;
  put64(24, first);
  put64(32, totalSectors / 4 * (4 - numerator));
  return entries;
}

std::array<uint8_t, 7> ClockAt(std::time_t instant) {
  std::tm utc{};
  gmtime_r(&instant, &utc);
  const int year = utc.tm_year + 1900;
  return {static_cast<uint8_t>(year >> 8),      static_cast<uint8_t>(year),
          static_cast<uint8_t>(utc.tm_mon + 1), static_cast<uint8_t>(utc.tm_mday),
          static_cast<uint8_t>(utc.tm_hour),    static_cast<uint8_t>(utc.tm_min),
          static_cast<uint8_t>(utc.tm_sec)};
}

std::array<uint8_t, 32> KeyOf(const char* password) {
  std::array<uint8_t, 32> key{};
  for (std::size_t i = 0; password[i] != '\0'; ++i) key[i % key.size()] += static_cast<uint8_t>(password[i]);
  return key;
}

void TimeReads(int runs, ORSEL_HANDLE h) {
  std::array<uint8_t, 36> status{};
  std::array<uint8_t, 512> table{};
  std::array<uint8_t, 28> time{};
  std::array<uint8_t, 8> error{};
  Repeat(runs, "SearchDevices", "read", [] { return ORSEL_SearchDevices(); });
  Repeat(runs, "GetDeviceHandle", "read", [] { return ORSEL_GetDeviceHandle(0); });
  Repeat(runs, "GetDeviceStatus", "read", [&] { return ORSEL_GetDeviceStatus(h, status.data(), 36); });
  Repeat(runs, "GetAreaInfos", "read", [&] { return ORSEL_GetAreaInfos(h, table.data(), 512); });
  Repeat(runs, "GetTimeStatus", "read", [&] { return ORSEL_GetTimeStatus(h, time.data(), 28, 0); });
  Repeat(runs, "GetErrorInfo", "read", [&] {
    ORSEL_GetErrorInfo(h, error.data());
    return 1;
  });
}

uint64_t TotalSectors(ORSEL_HANDLE h) {
  std::array<uint8_t, 512> table{};
  ORSEL_GetAreaInfos(h, table.data(), 512);
  uint64_t total = 0;
  for (int i = 4; i < 12; ++i) total = (total << 8) | table[i];
  return total;
}

// On a drive without a key. Each call changes the drive (a call that changes
// nothing writes nothing): values alternate, and the layout, encryption,
// clearing and reset follow each other.
void TimeWrites(int runs, ORSEL_HANDLE h) {
  const uint64_t total = TotalSectors(h);
  const std::array<std::array<uint8_t, 40>, 2> layouts = {Layout(total, 2), Layout(total, 1)};
  const std::time_t now = std::time(nullptr);
  const std::array<std::array<uint8_t, 7>, 2> clocks = {ClockAt(now), ClockAt(now - 86400)};
  for (int i = 0; i < runs; ++i) {
    const int odd = i % 2;
    Time("SetCurrentTime", "write", [&] { return ORSEL_SetCurrentTime(h, clocks[odd].data(), 7); });
    Time("SetErasePeriod", "write", [&] { return ORSEL_SetErasePeriod(h, odd ? 7200 : 3600); });
    Time("SetIdleLockPeriod", "write", [&] { return ORSEL_SetIdleLockPeriod(h, odd ? 300 : 600); });
    Time("SetAreaInfos", "write", [&] { return ORSEL_SetAreaInfos(h, layouts[odd].data(), 40, 0); });
    Time("SetEncryptionInfo", "write", [&] { return ORSEL_SetEncryptionInfo(h, 0, 1, 0); });
    Time("ClearEncryptionInfo", "write", [&] { return ORSEL_ClearEncryptionInfo(h, 1, 0); });
    Time("ResetAreaInfos", "write", [&] { return ORSEL_ResetAreaInfos(h, 1, 0); });
  }
  ORSEL_SetIdleLockPeriod(h, 0);
}

// The set-up, lock, unlock, change and logout of a key, then clearing for
// the next round. Logout and reconnect change the lock state each time here.
void TimeKeyOperations(int runs, ORSEL_HANDLE h) {
  const auto first = KeyOf("first password");
  const auto second = KeyOf("second password");
  ORSEL_SetAreaInfos(h, Layout(TotalSectors(h), 2).data(), 40, 0);
  for (int i = 0; i < runs; ++i) {
    ORSEL_SetEncryptionInfo(h, 0, 1, 0);
    Time("SetAuthInfo_L1", "key", [&] { return ORSEL_SetAuthInfo_L1(h, first.data(), 1, 0, 3, 0, 0, 0); });
    Time("ReconnectDevice", "write", [&] {
      ORSEL_ReconnectDevice(h);
      return 1;
    });
    Time("Authenticate", "key", [&] { return ORSEL_Authenticate(h, 0, first.data()); });
    Time("ChangeAuthInfo_L1", "key",
         [&] { return ORSEL_ChangeAuthInfo_L1(h, second.data(), first.data(), 1, 0, 3, 0, 0, 0); });
    Time("Logout", "write", [&] { return ORSEL_Logout(h); });
    ORSEL_ClearEncryptionInfo(h, 1, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int keyRuns = argc > 2 ? std::atoi(argv[2]) : 10;
  if (runs < 1 || keyRuns < 1 || ORSEL_SearchDevices() != 1) {
    std::fprintf(stderr,
                 "usage: library_latency [RUNS [KEY_RUNS]], with one new drive in ORSEL_VDRIVE_DIR\n");
    return 2;
  }
  const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(0);
  TimeReads(runs, h);
  TimeWrites(runs, h);
  TimeKeyOperations(keyRuns, h);

  std::printf("| Operation | Kind | Calls | Median (µs) | p99 (µs) | p99 under 1 ms |\n");
  std::printf("|---|---|---:|---:|---:|---|\n");
  for (const auto& row : rows) {
    const double p99 = Percentile(row.micros, 0.99);
    const char* target = row.kind != "read" ? "not counted" : p99 < 1000 ? "yes" : "NO";
    std::printf("| %s | %s | %zu | %.1f | %.1f | %s |\n", row.operation.c_str(), row.kind.c_str(),
                row.micros.size(), Percentile(row.micros, 0.5), p99, target);
  }
  return 0;
}

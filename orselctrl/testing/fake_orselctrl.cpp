/*
 * Implements the ORSEL_ functions on top of one process-wide State that tests script and inspect.
 * Each C function packs its integers and copies of its input buffers into Answer, or into
 * AnswerErrorInfo for the error query. These record the call, take the next reply, update the last
 * error if the reply carries one, and fill the output buffer. Replies have to be queued before the
 * call they are meant for, and Reset drops the whole State between tests.
 */
#include "orselctrl/testing/fake_orselctrl.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "orselctrl.h"

namespace orsel::fake {
namespace {

// The key parameters come as bare pointers without a size, so this is how many bytes get copied
// from each.
constexpr uint32_t kKeySize = 32;

// An operation without an entry in `defaults` gets a default-constructed Reply, which is a success
// with an empty record. That is why a new State needs no set-up.
struct State {
  std::map<Op, std::deque<Reply>> queues;
  std::map<Op, Reply> defaults;
  ErrorRecord lastError;
  std::vector<Call> calls;
};

// A function-local static is created on first use, so calls made during static initialisation find
// it ready.
State& TheState() {
  static State state;
  return state;
}

// A queued reply is used up, while the default is returned as a copy and can answer any number of
// calls.
Reply NextReply(Op op) {
  State& state = TheState();
  std::deque<Reply>& queue = state.queues[op];
  if (queue.empty()) return state.defaults[op];
  // Moved out before pop_front destroys the element.
  Reply reply = std::move(queue.front());
  queue.pop_front();
  return reply;
}

// A null pointer is recorded as an empty input, so a test can see that it was passed without the
// fake reading through it.
std::vector<uint8_t> CopyOf(const uint8_t* input, uint32_t size) {
  if (input == nullptr) return {};
  return std::vector<uint8_t>(input, input + size);
}

// Writes exactly `size` bytes whatever the record's length. A 3-byte record into 28 bytes gives 3
// copied and 25 zeros; a 40-byte record is cut to 28 with nothing left to fill.
void WriteRecord(const std::vector<uint8_t>& record, uint8_t* output, uint32_t size) {
  if (output == nullptr) return;
  const std::size_t copied = std::min<std::size_t>(record.size(), size);
  std::copy_n(record.begin(), copied, output);
  std::fill(output + copied, output + size, uint8_t{0});
}

// The default, a null buffer, stands for operations without an output record, and WriteRecord then
// does nothing.
struct Output {
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
};

// Records the call and answers it from the script.
uint32_t Answer(Op op, std::vector<uint32_t> args, std::vector<std::vector<uint8_t>> inputs = {},
                Output output = {}) {
  State& state = TheState();
  // Recorded before the reply is chosen, so failing calls are in the list as well.
  state.calls.push_back(Call{op, OpName(op), std::move(args), std::move(inputs)});
  const Reply reply = NextReply(op);
  // A reply without an error keeps the previous one, so a success in between does not hide an
  // earlier failure.
  if (reply.error) state.lastError = *reply.error;
  if (reply.writesBuffer) WriteRecord(reply.record, output.buffer, output.size);
  return reply.result;
}

// The error record is the last failing reply's, unless this reply brings its
// own error first.
int32_t AnswerErrorInfo(ORSEL_HANDLE h, uint8_t* error) {
  // Does not go through Answer, because the bytes written come from lastError and not from the
  // reply's record.
  State& state = TheState();
  state.calls.push_back(Call{Op::kGetErrorInfo, OpName(Op::kGetErrorInfo), {h}, {}});
  const Reply reply = NextReply(Op::kGetErrorInfo);
  if (reply.error) state.lastError = *reply.error;
  // There is no size argument, so a buffer that is not null must have room for all 8 bytes.
  if (reply.writesBuffer && error != nullptr) std::memcpy(error, state.lastError.data(), ErrorRecord::kSize);
  return static_cast<int32_t>(reply.result);
}

int32_t AnswerStatus(Op op, std::vector<uint32_t> args, std::vector<std::vector<uint8_t>> inputs = {},
                     Output output = {}) {
  return static_cast<int32_t>(Answer(op, std::move(args), std::move(inputs), output));
}

}  // namespace

// Copies the number in host byte order and leaves the sense bytes zero. On a little-endian host,
// code 5 gives 05 00 00 00 00 00 00 00.
ErrorRecord ErrorRecord::FromCode(uint32_t errorCode) {
  ErrorRecord record;
  std::memcpy(record.bytes_.data(), &errorCode, sizeof errorCode);
  return record;
}

// Leaves the error number and the last byte zero: 0x05, 0x74, 0x00 gives 00 00 00 00 05 74 00 00.
ErrorRecord ErrorRecord::FromSense(uint8_t senseKey, uint8_t asc, uint8_t ascq) {
  ErrorRecord record;
  record.bytes_[4] = senseKey;
  record.bytes_[5] = asc;
  record.bytes_[6] = ascq;
  return record;
}

// These strings are what CallNames returns, so they must match the exported function names
// exactly.
const char* OpName(Op op) {
  // Without a default case, compilers that check enum switches can warn when a new Op has no name
  // here.
  switch (op) {
    case Op::kSearchDevices:
      return "ORSEL_SearchDevices";
    case Op::kGetDeviceHandle:
      return "ORSEL_GetDeviceHandle";
    case Op::kGetDeviceStatus:
      return "ORSEL_GetDeviceStatus";
    case Op::kGetAreaInfos:
      return "ORSEL_GetAreaInfos";
    case Op::kGetTimeStatus:
      return "ORSEL_GetTimeStatus";
    case Op::kGetErrorInfo:
      return "ORSEL_GetErrorInfo";
    case Op::kSetCurrentTime:
      return "ORSEL_SetCurrentTime";
    case Op::kSetAreaInfos:
      return "ORSEL_SetAreaInfos";
    case Op::kResetAreaInfos:
      return "ORSEL_ResetAreaInfos";
    case Op::kSetEncryptionInfo:
      return "ORSEL_SetEncryptionInfo";
    case Op::kClearEncryptionInfo:
      return "ORSEL_ClearEncryptionInfo";
    case Op::kSetAuthInfoL1:
      return "ORSEL_SetAuthInfo_L1";
    case Op::kChangeAuthInfoL1:
      return "ORSEL_ChangeAuthInfo_L1";
    case Op::kAuthenticate:
      return "ORSEL_Authenticate";
    case Op::kLogout:
      return "ORSEL_Logout";
    case Op::kSetErasePeriod:
      return "ORSEL_SetErasePeriod";
    case Op::kSetIdleLockPeriod:
      return "ORSEL_SetIdleLockPeriod";
    case Op::kReconnectDevice:
      return "ORSEL_ReconnectDevice";
  }
  return "?";
}

Reply Succeed() {
  return Reply{};
}

Reply Succeed(std::vector<uint8_t> record) {
  Reply reply;
  reply.record = std::move(record);
  return reply;
}

// The error is stored in the reply and takes effect only when a call uses it, not when it is
// queued.
Reply Fail(const ErrorRecord& error) {
  Reply reply;
  reply.result = 0;
  reply.writesBuffer = false;
  reply.error = error;
  return reply;
}

Reply Returns(uint32_t result) {
  Reply reply;
  reply.result = result;
  return reply;
}

Reply LeaveBufferUntouched() {
  Reply reply;
  reply.writesBuffer = false;
  return reply;
}

// Replaces the whole State, which also empties the list behind a reference obtained from Calls.
void Reset() {
  TheState() = State{};
}

void Queue(Op op, Reply reply) {
  TheState().queues[op].push_back(std::move(reply));
}

void SetDefault(Op op, Reply reply) {
  TheState().defaults[op] = std::move(reply);
}

// Defaults are not counted. A nonzero result at the end of a test means that expected calls were
// never made.
std::size_t UnusedReplyCount() {
  std::size_t count = 0;
  for (const auto& [op, queue] : TheState().queues) count += queue.size();
  return count;
}

// The reference follows later calls, but references to single elements can dangle once another
// call makes the vector grow.
const std::vector<Call>& Calls() {
  return TheState().calls;
}

std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const Call& call : Calls()) names.push_back(call.name);
  return names;
}

// Returns copies, which stay valid after further calls or a Reset.
std::vector<Call> CallsTo(Op op) {
  std::vector<Call> matching;
  for (const Call& call : Calls()) {
    if (call.op == op) matching.push_back(call);
  }
  return matching;
}

}  // namespace orsel::fake

using orsel::fake::Op;

extern "C" {

uint32_t ORSEL_SearchDevices(void) {
  return orsel::fake::Answer(Op::kSearchDevices, {});
}

// The result comes from the script alone; the index is recorded but does not select anything.
ORSEL_HANDLE ORSEL_GetDeviceHandle(uint32_t index) {
  return orsel::fake::Answer(Op::kGetDeviceHandle, {index});
}

// `size` is both recorded as an argument and used as the limit for writing to `status`.
int32_t ORSEL_GetDeviceStatus(ORSEL_HANDLE h, uint8_t* status, uint32_t size) {
  return orsel::fake::AnswerStatus(Op::kGetDeviceStatus, {h, size}, {}, {status, size});
}

int32_t ORSEL_GetAreaInfos(ORSEL_HANDLE h, uint8_t* table, uint32_t size) {
  return orsel::fake::AnswerStatus(Op::kGetAreaInfos, {h, size}, {}, {table, size});
}

int32_t ORSEL_GetTimeStatus(ORSEL_HANDLE h, uint8_t* record, uint32_t size, uint32_t reserved) {
  return orsel::fake::AnswerStatus(Op::kGetTimeStatus, {h, size, reserved}, {}, {record, size});
}

int32_t ORSEL_GetErrorInfo(ORSEL_HANDLE h, uint8_t* error) {
  return orsel::fake::AnswerErrorInfo(h, error);
}

int32_t ORSEL_SetCurrentTime(ORSEL_HANDLE h, const uint8_t* clock, uint32_t size) {
  return orsel::fake::AnswerStatus(Op::kSetCurrentTime, {h, size}, {orsel::fake::CopyOf(clock, size)});
}

// Copies `size` bytes without checking that they form whole entries.
int32_t ORSEL_SetAreaInfos(ORSEL_HANDLE h, const uint8_t* entries, uint32_t size, uint32_t reserved) {
  return orsel::fake::AnswerStatus(Op::kSetAreaInfos, {h, size, reserved},
                                   {orsel::fake::CopyOf(entries, size)});
}

int32_t ORSEL_ResetAreaInfos(ORSEL_HANDLE h, uint32_t a, uint32_t b) {
  return orsel::fake::AnswerStatus(Op::kResetAreaInfos, {h, a, b});
}

int32_t ORSEL_SetEncryptionInfo(ORSEL_HANDLE h, uint32_t a, uint32_t b, uint32_t c) {
  return orsel::fake::AnswerStatus(Op::kSetEncryptionInfo, {h, a, b, c});
}

int32_t ORSEL_ClearEncryptionInfo(ORSEL_HANDLE h, uint32_t a, uint32_t b) {
  return orsel::fake::AnswerStatus(Op::kClearEncryptionInfo, {h, a, b});
}

// The key is left out of the integers, so retryLimit is at index 3 of the recorded arguments.
int32_t ORSEL_SetAuthInfo_L1(ORSEL_HANDLE h, const uint8_t* key, uint32_t a, uint32_t b, uint32_t retryLimit,
                             uint32_t c, uint32_t d, uint32_t e) {
  return orsel::fake::AnswerStatus(Op::kSetAuthInfoL1, {h, a, b, retryLimit, c, d, e},
                                   {orsel::fake::CopyOf(key, orsel::fake::kKeySize)});
}

// The inputs keep the parameter order: index 0 is the new key and index 1 the current one.
int32_t ORSEL_ChangeAuthInfo_L1(ORSEL_HANDLE h, const uint8_t* newKey, const uint8_t* currentKey, uint32_t a,
                                uint32_t b, uint32_t retryLimit, uint32_t c, uint32_t d, uint32_t e) {
  return orsel::fake::AnswerStatus(Op::kChangeAuthInfoL1, {h, a, b, retryLimit, c, d, e},
                                   {orsel::fake::CopyOf(newKey, orsel::fake::kKeySize),
                                    orsel::fake::CopyOf(currentKey, orsel::fake::kKeySize)});
}

int32_t ORSEL_Authenticate(ORSEL_HANDLE h, uint32_t a, const uint8_t* key) {
  return orsel::fake::AnswerStatus(Op::kAuthenticate, {h, a},
                                   {orsel::fake::CopyOf(key, orsel::fake::kKeySize)});
}

int32_t ORSEL_Logout(ORSEL_HANDLE h) {
  return orsel::fake::AnswerStatus(Op::kLogout, {h});
}

int32_t ORSEL_SetErasePeriod(ORSEL_HANDLE h, uint32_t seconds) {
  return orsel::fake::AnswerStatus(Op::kSetErasePeriod, {h, seconds});
}

int32_t ORSEL_SetIdleLockPeriod(ORSEL_HANDLE h, uint32_t seconds) {
  return orsel::fake::AnswerStatus(Op::kSetIdleLockPeriod, {h, seconds});
}

int32_t ORSEL_ReconnectDevice(ORSEL_HANDLE h) {
  return orsel::fake::AnswerStatus(Op::kReconnectDevice, {h});
}

}  // extern "C"

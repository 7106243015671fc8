/*
 * Builds the drive records the settings tests use and opens the dialog on them. Open scripts the
 * records as default answers, creates the dialog with its own lock folder and the test's clock,
 * and then runs its initialisation without showing it. Answers for boxes and nested dialogs go to
 * the recorder, and have to be queued before the click that brings them up. The call helpers cut
 * the double's call record at a mark taken earlier.
 */
#include "settings/tests/settings_dialog_fixture.h"

#include <unistd.h>
#include <wx/app.h>

#include <filesystem>
#include <system_error>

#include "settings/change_password_dialog.h"
#include "settings/set_password_dialog.h"
#include "ui/utf16.h"

namespace settings::testing {
namespace {

// Where the dialogs of this test program keep their locks; gone at its end.
const std::filesystem::path& LockFolders() {
  // A local static, so the folder is made when the first dialog needs it and removed when the
  // program exits.
  static const struct Scratch {
    Scratch() {
      // A writable array, because mkdtemp replaces the X characters in place.
      char pattern[] = "/tmp/orsel-settings-locks-XXXXXX";
      if (mkdtemp(pattern) != nullptr) path = pattern;
    }
    // A copy would hold the same path, and the first of the two to go would delete the folder
    // under the other.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
      // The overload with an error code does not throw on a failed removal; an exception leaving a
      // destructor would end the program.
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  } kScratch;
  return kScratch.path;
}

}  // namespace

orsel::AreaEntry Entry(uint8_t areaType, uint64_t sectors) {
  orsel::AreaEntry entry;
  entry.SetAreaType(areaType);
  entry.SetSectorCount(sectors);
  return entry;
}

orsel::AreaTable UnconfiguredTable(uint64_t totalSectors) {
  orsel::AreaTable table;
  // Ten plus twenty for each entry, as in TableOf of the area list tests: 10 + 20 * 1 = 30.
  table.SetDataLength(30);
  table.SetEntryCount(1);
  table.SetTotalSectors(totalSectors);
  table.SetEntry(0, Entry(orsel::AreaEntry::kNormalArea, orsel::AreaEntry::kUnallocated));
  return table;
}

orsel::AreaTable ConfiguredTable(uint64_t totalSectors) {
  orsel::AreaTable table;
  // The size must be set before the layout is planned, as the planning call is given no size of
  // its own.
  table.SetTotalSectors(totalSectors);
  table.WritePlannedLayout();
  return table;
}

orsel::AreaTable NormalAreaOnly() {
  orsel::AreaTable table;
  table.SetTotalSectors(kDriveSectors);
  table.SetDataLength(30);
  table.SetEntry(0, Entry(0x00, kDriveSectors));
  return table;
}

std::string ErrorText(const char* detail) {
  return std::string("SCSIコマンドのエラーが発生しました。\n\n") + detail;
}

orsel::DeviceStatus Status(uint8_t lockByte) {
  orsel::DeviceStatus status;
  status.SetLockByte(lockByte);
  return status;
}

orsel::TimeStatus Time(uint32_t erasePeriodSeconds, uint8_t timeFlags) {
  orsel::TimeStatus time;
  time.SetTimeFlags(timeFlags);
  // The clock that unqueued reads answer with; the dialog shows it as 2013/01/01 09:00:00.
  time.SetClock(2013, 1, 1, 0, 0, 0);
  time.SetErasePeriodSeconds(erasePeriodSeconds);
  return time;
}

void DestroyDialog::operator()(SettingsDialog* dialog) const {
  // Ending stops the clock timer; the window itself goes at the next idle time.
  dialog->EndDialog(wxID_CANCEL);
  dialog->Destroy();
}

SettingsDialogTest::SettingsDialogTest() {
  // The application object must exist before a fixture is constructed, since it is used here
  // unchecked.
  wxTheApp->SetAppName("Settings");
}

// These are defaults and not queued answers, so they serve any number of reads. A test overrides
// single reads by queueing.
void SettingsDialogTest::Script(const FakeDrive& drive) {
  using orsel::fake::Op;
  orsel::fake::SetDefault(Op::kGetDeviceStatus, orsel::fake::Succeed(Status(drive.lockByte)));
  orsel::fake::SetDefault(Op::kGetAreaInfos, orsel::fake::Succeed(drive.table));
  orsel::fake::SetDefault(Op::kGetTimeStatus, orsel::fake::Succeed(drive.time));
}

SettingsDialogPtr SettingsDialogTest::Open(const FakeDrive& drive) {
  Script(drive);
  SettingsDialogPtr dialog(new SettingsDialog(Environment()));
  dialog->Initialise();
  return dialog;
}

SettingsDialogEnvironment SettingsDialogTest::Environment() {
  SettingsDialogEnvironment environment;
  // Of this dialog alone, so that a copy of the program running on the same
  // desktop, another test binary, or a dialog of an earlier test that waits
  // for its idle time to go, is left alone.
  static int dialogs = 0;
  // The counter is static and so runs on across tests, giving folders 1, 2, 3 and so on within one
  // program run.
  environment.instanceLock = single_copy::InstanceLockKey{LockFolders() / std::to_string(++dialogs), {}};
  std::filesystem::create_directory(environment.instanceLock->folder);
  // Reads now_ at each call, so a test can move the clock while the dialog is open. It holds the
  // fixture's address, so the fixture must outlive the dialog.
  environment.now = [this] { return now_; };
  return environment;
}

void SettingsDialogTest::QueuePasswordAccepted(const wxString& password, uint8_t retryLimit,
                                               const wxString& currentPassword) {
  // Captured by value, because the handler runs when the dialog opens, after this method has
  // returned.
  recorder_.QueueDialog([=](wxDialog& shown) {
    if (auto* set = dynamic_cast<SetPasswordDialog*>(&shown)) {
      set->password.Assign(ui::ToUtf16(password));
      set->retryLimit = retryLimit;
    } else if (auto* change = dynamic_cast<ChangePasswordDialog*>(&shown)) {
      change->currentPassword.Assign(ui::ToUtf16(currentPassword));
      change->newPassword.Assign(ui::ToUtf16(password));
      change->retryLimit = retryLimit;
    } else {
      ADD_FAILURE() << "not a password dialog: " << shown.GetTitle().utf8_string();
      // Cancelling ends the unexpected dialog, so the test goes on to report its failure and does
      // not wait for input.
      return wxID_CANCEL;
    }
    return wxID_OK;
  });
}

void SettingsDialogTest::PlanAreas(SettingsDialog& dialog) {
  recorder_.QueueAnswer(ui::MessageAnswer::kYes);
  ui::testing::Click(dialog, kSetAreasButton);
}

std::vector<std::string> SettingsDialogTest::CallsSince(std::size_t mark) {
  const std::vector<std::string> names = orsel::fake::CallNames();
  // The mark must come from the same call record: after a Reset in between it could lie beyond the
  // end.
  return std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(mark), names.end());
}

std::vector<std::string> SettingsDialogTest::OpsSince(std::size_t mark) {
  std::vector<std::string> names = CallsSince(mark);
  // "ORSEL_GetTimeStatus" becomes "GetTimeStatus". A name without an underscore stays whole, since
  // npos + 1 is 0.
  for (std::string& name : names) name.erase(0, name.find('_') + 1);
  return names;
}

wxString Utf8(const std::string& text) {
  // Converts explicitly from UTF-8, because a wxString built from a plain char pointer depends on
  // the current locale.
  return wxString::FromUTF8(text.data(), text.size());
}

}  // namespace settings::testing

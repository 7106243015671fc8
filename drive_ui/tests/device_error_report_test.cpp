/*
 * Makes a drive call fail through orsel::DeviceLink on the fake library, hands the error to
 * ReportDeviceError and inspects the one message box that a ModalRecorder captured. The order
 * matters: the fake's answers are queued before the call, and the recorder exists before the
 * report. Each case builds its own fake and recorder, so no queued answer, logged call or box
 * carries over to the next.
 */
#include "drive_ui/device_error_report.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include "device/device_link.h"
#include "orselctrl/testing/fake_orselctrl.h"
#include "ui/testing/modal_recorder.h"

namespace drive_ui {
namespace {

using orsel::ErrorInfo;
using ui::MessageButtons;
using ui::MessageIcon;
using ui::testing::ModalRecorder;
using ui::testing::RecordedBox;
namespace fake = orsel::fake;

TEST(DeviceErrorReportTest, ShowsTheErrorRecordOfAFailureWithTheErrorIcon) {
  wxTheApp->SetAppName("Settings");
  struct Case {
    ErrorInfo failure;
    bool libraryFillsRecord;
    const char* lastLine;
  };
  const Case cases[] = {
      {.failure = ErrorInfo::FromSense(0x05, 0x74, 0x40),
       .libraryFillsRecord = true,
       .lastLine = "SENSE: 05-74-40"},
      {.failure = ErrorInfo::FromCode(5), .libraryFillsRecord = true, .lastLine = "ERROR: 5"},
      // A library that fills nothing must not show stale bytes.
      {.failure = ErrorInfo::FromCode(5), .libraryFillsRecord = false, .lastLine = "SENSE: 00-00-00"},
  };
  for (const Case& c : cases) {
    fake::ScopedFake scoped;
    fake::Queue(fake::Op::kSetErasePeriod, fake::Fail(c.failure));
    // With this answer queued the record buffer comes back unwritten, so the box must end in
    // "SENSE: 00-00-00" although the failure itself was code 5.
    if (!c.libraryFillsRecord) fake::Queue(fake::Op::kGetErrorInfo, fake::LeaveBufferUntouched());
    const orsel::Outcome failed = orsel::DeviceLink(7).SetErasePeriod(0);
    ASSERT_FALSE(failed);
    ModalRecorder recorder;
    ReportDeviceError(nullptr, failed.Error());
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    const RecordedBox& box = recorder.Boxes()[0];
    EXPECT_EQ(box.caption, "Settings");
    EXPECT_EQ(box.icon, MessageIcon::kError);
    EXPECT_EQ(box.iconName, "dialog-error");
    EXPECT_EQ(box.iconPixels, 48);
    EXPECT_TRUE(box.iconLeftOfText);
    EXPECT_TRUE(box.alert);
    EXPECT_EQ(box.accessibleName, "Error");
    EXPECT_EQ(box.buttons, MessageButtons::kOk);
    EXPECT_EQ(box.text, wxString::FromUTF8("SCSIコマンドのエラーが発生しました。\n\n") + c.lastLine);
    // Checked after the report: the record is fetched once, right behind the failing call, and
    // ReportDeviceError works from the error it is given without another library call.
    ASSERT_EQ(fake::CallNames(), (std::vector<std::string>{"ORSEL_SetErasePeriod", "ORSEL_GetErrorInfo"}));
    EXPECT_EQ(fake::Calls()[1].args, std::vector<uint32_t>{7});
  }
}

}  // namespace
}  // namespace drive_ui

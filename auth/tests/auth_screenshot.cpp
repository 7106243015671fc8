// Shows the Auth dialog on a scripted locked drive, with a password typed
// and one clock tick shown, and saves a picture of it:
//   auth_screenshot OUT.png [LANGUAGE]
// in Japanese, or in LANGUAGE from this build tree's catalogue.
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>

#include "auth/auth_dialog.h"
#include "auth/auth_resources.h"
#include "drive_ui/user_language.h"
#include "orselctrl/testing/fake_orselctrl.h"
#include "ui/limited_edit.h"

namespace {

orsel::TimeStatus DriveTime() {
  orsel::TimeStatus status;
  status.SetClock(2025, 6, 1, 3, 4, 5);
  status.SetErasePeriodSeconds(30 * 86400);
  status.SetElapsedSeconds(3 * 86400 + 4 * 3600 + 12 * 60);
  return status;
}

class ScreenshotApp : public wxApp {
 public:
  bool OnInit() override {
    if (argc != 2 && argc != 3) {
      std::fprintf(stderr, "usage: auth_screenshot OUT.png [LANGUAGE]\n");
      return false;
    }
    if (argc == 3 &&
        !drive_ui::UseLanguage(argv[2].utf8_string(), {wxString::FromUTF8(ORSEL_BUILD_LOCALE_DIR)})) {
      std::fprintf(stderr, "no catalogue for %s\n", static_cast<const char*>(argv[2].utf8_str()));
      return false;
    }
    output_ = argv[1];
    setenv("TZ", "JST-9", 1);
    wxInitAllImageHandlers();
    SetAppName("Auth");

    orsel::DeviceStatus locked;
    locked.SetLockByte(3);
    orsel::fake::SetDefault(orsel::fake::Op::kGetDeviceStatus, orsel::fake::Succeed(locked));
    orsel::fake::SetDefault(orsel::fake::Op::kGetTimeStatus, orsel::fake::Succeed(DriveTime()));

    dialog_ = new AuthDialog();
    dialog_->Initialise();
    dialog_->SetControlText(auth::kPasswordEdit, "secret");
    dialog_->Show();
    // As typed: the caret at the end, nothing selected.
    CallAfter([this] { dialog_->Edit(auth::kPasswordEdit)->SetInsertionPointEnd(); });
    capture_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Capture(); });
    capture_.StartOnce(1500);  // after the first real tick, once painted
    return true;
  }

 private:
  void Capture() {
    const wxRect rect = dialog_->GetScreenRect();
    wxBitmap picture(rect.GetSize());
    {
      wxMemoryDC memory(picture);
      wxScreenDC screen;
      memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    const bool saved = picture.SaveFile(output_, wxBITMAP_TYPE_PNG);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "saved" : "could not save",
                 static_cast<const char*>(output_.utf8_str()));
    exitCode_ = saved ? 0 : 1;
    dialog_->EndDialog(wxID_CANCEL);
    dialog_->Destroy();
  }

  int OnExit() override { return exitCode_; }

  AuthDialog* dialog_ = nullptr;
  wxString output_;
  wxTimer capture_;
  int exitCode_ = 1;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(ScreenshotApp);

int main(int argc, char** argv) {
  return wxEntry(argc, argv);
}

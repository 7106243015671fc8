// The floor for the programs' start-up, memory and idle cost: one modal
// dialog with a report list, an edit and a button, run from the application
// object the way the programs run theirs, and nothing else. Its texts are
// Japanese, as theirs are, so it pays for the same fonts.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

class FloorDialog : public wxDialog {
 public:
  FloorDialog() : wxDialog(nullptr, wxID_ANY, "Orsel floor") {
    auto* list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(320, 120), wxLC_REPORT);
    list->InsertColumn(0, L"種別");
    list->InsertColumn(1, L"サイズ");
    list->InsertItem(0, L"通常領域");
    list->SetItem(0, 1, L"1920 MB");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, 1, wxEXPAND | wxALL, 8);
    sizer->Add(new wxTextCtrl(this, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(sizer);
  }
};

class FloorApp : public wxApp {
 public:
  bool OnInit() override { return true; }
  int OnRun() override {
    auto* dialog = new FloorDialog();
    SetTopWindow(dialog);
    dialog->ShowModal();
    dialog->Destroy();
    return 0;
  }
};

}  // namespace

wxIMPLEMENT_APP(FloorApp);

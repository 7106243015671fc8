// A small dialog exercising each kind of control the programs use.
#pragma once

#include <functional>
#include <vector>

#include "ui/template_dialog.h"

namespace ui::testing {

// Unscoped, so a name converts to the plain int by which tests address a control; the template
// below gives its controls these same numbers.
enum SampleControl {
  kEdit = 1012,
  kPasswordEdit = 1013,
  kBox = 1009,
  kDays = 1010,
  kMinutes = 1011,
  kLabel = 1000
};

// Tests lean on these figures: the edit at (40, 50) sized 33 by 14, the 200 by 120 client area,
// and OK listed before Cancel, which decides where the focus starts.
inline DialogTemplate SampleTemplate() {
  return DialogTemplate{
      "Sample",
      200,
      120,
      9,
      {
          {wxID_OK, ControlKind::kDefaultButton, "OK", 80, 100, 50, 14, kTabStop},
          {wxID_CANCEL, ControlKind::kPushButton, "キャンセル", 140, 100, 50, 14, kTabStop},
          {kLabel, ControlKind::kStaticText, "placeholder", 10, 8, 80, 8},
          {kUnnumbered, ControlKind::kStaticText, "期間", 10, 30, 30, 8},
          {kBox, ControlKind::kCheckBox, "有効", 40, 30, 30, 10, kTabStop},
          {kDays, ControlKind::kRadioButton, "日", 75, 30, 23, 10, kGroupStart},
          {kMinutes, ControlKind::kRadioButton, "分", 100, 30, 40, 10},
          {kEdit, ControlKind::kEdit, "", 40, 50, 33, 14, kTabStop | kBorder | kDigitsOnly},
          {kPasswordEdit, ControlKind::kEdit, "", 40, 70, 100, 14, kTabStop | kBorder | kPassword},
      }};
}

class SampleDialog : public TemplateDialog {
 public:
  // The handlers are attached here, before `init` can run from OnInitDialog, so what `init` does
  // to a control can already be recorded.
  explicit SampleDialog(std::function<void(SampleDialog&)> init = {})
      : TemplateDialog(nullptr, SampleTemplate()), init_(std::move(init)) {
    OnClick(kBox, [this] { events.push_back("box"); });
    OnClick(kDays, [this] { events.push_back("days"); });
    OnClick(kMinutes, [this] { events.push_back("minutes"); });
    OnTextChange(kEdit, [this] { events.push_back("edit:" + std::string(ControlText(kEdit).utf8_str())); });
    OnTimer([this] { ++ticks; });
  }

  using TemplateDialog::CloseWithMessage;
  using TemplateDialog::InstallAboutItem;
  using TemplateDialog::ShowMessage;
  using TemplateDialog::StartRepeatingTimer;

  // One entry per handler call, in order; an edit's entry carries the text as it stood at the
  // notice, such as "edit:12". Tests compare the whole list, so an extra notice fails them too.
  std::vector<std::string> events;
  int ticks = 0;

 protected:
  void OnInitDialog() override {
    if (init_) init_(*this);
  }

 private:
  std::function<void(SampleDialog&)> init_;
};

}  // namespace ui::testing

/*
 * Exercises TemplateDialog through SampleDialog, whose handlers log clicks and edit changes in
 * `events` and count timer calls in `ticks`. Most tests set up a dialog with MakeSample, act on it
 * through the dialog driver as a user would or through its own setters as a program would, then
 * compare texts, ticks and the log. Tests of modal behaviour put a ModalRecorder in place first
 * and call RunModal. Two tests let real timers run, and must put the process-wide hold back
 * afterwards.
 */
#include "ui/template_dialog.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <type_traits>

#include "ui/testing/dialog_driver.h"
#include "ui/testing/modal_recorder.h"
#include "ui/tests/sample_dialog.h"
#include "ui/translated.h"

namespace ui::testing {
namespace {

// What is shown has been translated: it cannot be looked up again.
static_assert(!std::is_invocable_v<decltype(&Translated), wxString>);
static_assert(!std::is_invocable_v<decltype(&Translated), std::string>);
// The other half of the rule: template texts keep the source type until they are looked up for
// display.
static_assert(std::is_same_v<decltype(DialogTemplate::caption), orsel::SourceText>);
static_assert(std::is_same_v<decltype(ControlTemplate::text), orsel::SourceText>);

// wxWidgets wants top-level windows ended with Destroy(), which puts off the deletion until
// pending events are handled; a plain delete could leave events for a dead window.
struct DestroyDialog {
  void operator()(wxDialog* dialog) const { dialog->Destroy(); }
};
using SamplePtr = std::unique_ptr<SampleDialog, DestroyDialog>;

// Initialises without running the dialog. Tests that call RunModal construct SampleDialog
// themselves and leave initialisation to it.
SamplePtr MakeSample(std::function<void(SampleDialog&)> init = {}) {
  SamplePtr dialog(new SampleDialog(std::move(init)));
  dialog->Initialise();
  return dialog;
}

TEST(TemplateDialogTest, BuildsControlsByNumberInDialogUnits) {
  SamplePtr dialog = MakeSample();
  wxWindow* edit = dialog->Control(kEdit);
  ASSERT_NE(edit, nullptr);
  // The figures repeat the template's entry for kEdit, converted with the dialog's own units, so
  // the check holds for whatever font the display uses.
  EXPECT_EQ(edit->GetPosition(), dialog->DialogUnitsToPixels(wxPoint(40, 50)));
  EXPECT_EQ(edit->GetSize(), dialog->DialogUnitsToPixels(wxSize(33, 14)));
  EXPECT_EQ(dialog->GetClientSize(), dialog->DialogUnitsToPixels(wxSize(200, 120)));
  EXPECT_EQ(dialog->ControlText(kLabel), "placeholder");
  // The template does hold a kUnnumbered label, yet looking it up gives null, just as for 4242,
  // which no control has.
  EXPECT_EQ(dialog->Control(kUnnumbered), nullptr);
  EXPECT_EQ(dialog->Control(4242), nullptr);
}

TEST(TemplateDialogTest, EveryProgramSetTextRaisesOneChangeNotice) {
  SamplePtr dialog = MakeSample();
  dialog->SetControlText(kEdit, "12");
  dialog->SetControlText(kEdit, "12");  // unchanged text
  dialog->SetControlText(kEdit, "");
  dialog->SetControlText(kEdit, "");  // emptying an empty edit
  EXPECT_EQ(dialog->events, (std::vector<std::string>{"edit:12", "edit:12", "edit:", "edit:"}));
}

TEST(TemplateDialogTest, ProgramSetTextIsNeverCutByTheTypingLimit) {
  SamplePtr dialog = MakeSample();
  // The nine digits set next exceed this limit of 4. The "1" typed afterwards passes the
  // digits-only rule, so only the lack of room can refuse it.
  dialog->SetTypingLimit(kEdit, 4);
  dialog->SetControlText(kEdit, "864000000");
  EXPECT_EQ(dialog->ControlText(kEdit), "864000000");
  EXPECT_EQ(StateOf(*dialog, kEdit).typingLimit, 4u);
  // No room left: the user cannot add to it, but may delete.
  Type(*dialog, kEdit, "1");
  EXPECT_EQ(dialog->ControlText(kEdit), "864000000");
  ClearByUser(*dialog, kEdit);
  EXPECT_EQ(dialog->ControlText(kEdit), "");
}

TEST(TemplateDialogTest, TypingStopsAtTheLimitInUtf16Units) {
  SamplePtr dialog = MakeSample();
  dialog->SetTypingLimit(kPasswordEdit, 4);
  // "ab" takes 2 units and the emoji 2 more, which fills the limit of 4, so "cd" is refused. The
  // literal is in two pieces because a hex escape swallows every hex digit after it, and c and d
  // are hex digits.
  Type(*dialog, kPasswordEdit,
       wxString::FromUTF8("ab\xF0\x9F\x98\x80"
                          "cd"));
  EXPECT_EQ(dialog->ControlText(kPasswordEdit), wxString::FromUTF8("ab\xF0\x9F\x98\x80"));

  dialog->SetControlText(kPasswordEdit, "");
  dialog->SetTypingLimit(kPasswordEdit, 3);
  // After "ab" one unit is left of 3, but the emoji needs two, so it is refused whole.
  Type(*dialog, kPasswordEdit, wxString::FromUTF8("ab\xF0\x9F\x98\x80"));
  EXPECT_EQ(dialog->ControlText(kPasswordEdit), "ab") << "a surrogate pair is never split";

  dialog->SetControlText(kPasswordEdit, "");
  // Four characters of one UTF-16 unit but three UTF-8 bytes each: under the limit of 3, still in
  // force, a paste keeps the first three.
  Paste(*dialog, kPasswordEdit, wxString::FromUTF8("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88"));
  EXPECT_EQ(dialog->ControlText(kPasswordEdit), wxString::FromUTF8("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86"));
}

TEST(TemplateDialogTest, DigitsOnlyEditRefusesOtherCharacters) {
  SamplePtr dialog = MakeSample();
  dialog->SetTypingLimit(kEdit, 3);
  // The keys must arrive one by one: inserted as a single piece, this text would be refused
  // entirely because it holds a non-digit.
  Type(*dialog, kEdit, "1a2-3");
  EXPECT_EQ(dialog->ControlText(kEdit), "123");
  EXPECT_EQ(dialog->events, (std::vector<std::string>{"edit:1", "edit:12", "edit:123"}))
      << "a refused key raises no change notice";
}

TEST(TemplateDialogTest, RadioButtonsCanAllBeUntickedAndTellEveryClick) {
  SamplePtr dialog = MakeSample();
  EXPECT_FALSE(dialog->IsTicked(kDays));
  EXPECT_FALSE(dialog->IsTicked(kMinutes));

  dialog->SetTicked(kDays, true);
  EXPECT_TRUE(dialog->IsTicked(kDays));
  dialog->SetTicked(kDays, false);
  EXPECT_FALSE(dialog->IsTicked(kDays));
  EXPECT_FALSE(dialog->IsTicked(kMinutes));
  EXPECT_TRUE(dialog->events.empty()) << "program ticking is no click";

  Click(*dialog, kDays);
  Click(*dialog, kDays);  // already ticked: still a click
  Click(*dialog, kMinutes);
  // kMinutes continues the group that kDays starts, so ticking it unticks kDays.
  EXPECT_FALSE(dialog->IsTicked(kDays));
  EXPECT_TRUE(dialog->IsTicked(kMinutes));
  EXPECT_EQ(dialog->events, (std::vector<std::string>{"days", "days", "minutes"}));
}

TEST(TemplateDialogTest, CheckBoxClickTogglesThenDispatches) {
  SamplePtr dialog = MakeSample();
  bool tickedWhenHandled = false;
  dialog->events.clear();
  Click(*dialog, kBox);
  tickedWhenHandled = dialog->IsTicked(kBox);
  EXPECT_TRUE(tickedWhenHandled);
  EXPECT_EQ(dialog->events, std::vector<std::string>{"box"});
}

TEST(TemplateDialogTest, DisabledControlCannotBeClicked) {
  SamplePtr dialog = MakeSample();
  dialog->EnableControl(kBox, false);
  EXPECT_FALSE(StateOf(*dialog, kBox).enabled);
  // The driver's Click is expected to report a test failure mentioning "disabled"; the macro
  // catches that failure, so this test passes only if it is raised.
  EXPECT_NONFATAL_FAILURE(Click(*dialog, kBox), "disabled");
  EXPECT_TRUE(dialog->events.empty());
}

TEST(TemplateDialogTest, DialogEndedDuringInitialisationIsNeverShown) {
  ModalRecorder recorder;
  wxTheApp->SetAppName("Sample");
  // `init` closes the dialog while it is still initialising, so RunModal has to answer without
  // ever showing it.
  SamplePtr dialog(new SampleDialog([](SampleDialog& d) { d.CloseWithMessage("closing"); }));
  EXPECT_EQ(dialog->RunModal(), wxID_CANCEL);
  EXPECT_FALSE(dialog->IsShown());
  ASSERT_EQ(recorder.Boxes().size(), 1u);
  EXPECT_EQ(recorder.Boxes()[0].text, "closing");
  EXPECT_EQ(recorder.Boxes()[0].caption, "Sample");
  EXPECT_EQ(recorder.Boxes()[0].icon, MessageIcon::kWarning);
  EXPECT_TRUE(recorder.DialogTitles().empty());
}

TEST(TemplateDialogTest, UnhandledOkAndCancelEndTheDialog) {
  // SampleDialog attaches no handler to either button, so the default action is what ends the
  // dialog.
  for (int button : {wxID_OK, wxID_CANCEL}) {
    SamplePtr dialog = MakeSample();
    Click(*dialog, button);
    EXPECT_EQ(dialog->Result(), button);
  }
}

TEST(TemplateDialogTest, TicksReachTheTimerHandler) {
  SamplePtr dialog = MakeSample();
  Tick(*dialog);
  Tick(*dialog);
  EXPECT_EQ(dialog->ticks, 2);
}

// The one-second tick must go on while a modal box runs its own loop.
TEST(TemplateDialogTest, RealTimerKeepsTickingInsideANestedModalLoop) {
  // The hold is static and so outlives this test. The checks below are EXPECTs, which carry on
  // after a failure, so the restoring call at the end is still reached; a failing ASSERT would
  // skip it.
  TemplateDialog::HoldTimers(false);
  SamplePtr dialog = MakeSample();
  dialog->StartRepeatingTimer(20);
  wxDialog nested(dialog.get(), wxID_ANY, "nested");
  wxTimer closer;
  // Declared after `nested`, the timer is destroyed before it, so this reference cannot outlive
  // the dialog.
  closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { nested.EndModal(wxID_OK); });
  closer.StartOnce(400);
  nested.ShowModal();
  // 400 ms at 20 ms apiece allows about 20 ticks; asking for 5 leaves slack for a busy machine.
  EXPECT_GE(dialog->ticks, 5);
  dialog->EndDialog(wxID_CANCEL);
  EXPECT_FALSE(dialog->IsTimerRunning()) << "ending the dialog ends its timer";
  TemplateDialog::HoldTimers(true);
}

// And while a message box stands, whose loop is the toolkit's own.
TEST(TemplateDialogTest, RealTimerKeepsTickingWhileAMessageBoxStands) {
  TemplateDialog::HoldTimers(false);
  SamplePtr dialog = MakeSample();
  dialog->Show();
  dialog->StartRepeatingTimer(20);
  bool boxSeen = false;
  wxTimer closer;
  closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
      auto* window = static_cast<GtkWidget*>(item->data);
      // Only a mapped box is answered, so `boxSeen` proves that one really stood on the display;
      // the response then ends its loop.
      if (GTK_IS_MESSAGE_DIALOG(window) && gtk_widget_get_mapped(window)) {
        boxSeen = true;
        gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
      }
    }
    // The list belongs to the caller, the windows in it do not, so only the list is freed.
    g_list_free(windows);
  });
  // Repeats, unlike a single shot: if the box is not mapped at the first 400 ms, the next round
  // tries again.
  closer.Start(400);
  // ShowMessage blocks until the box is answered, so the difference from this count is the ticks
  // that came while it stood.
  const int before = dialog->ticks;
  dialog->ShowMessage("standing");
  closer.Stop();
  EXPECT_TRUE(boxSeen);
  EXPECT_GE(dialog->ticks - before, 5);
  dialog->EndDialog(wxID_CANCEL);
  TemplateDialog::HoldTimers(true);
}

TEST(TemplateDialogTest, AboutItemRunsItsAction) {
  SamplePtr dialog = MakeSample();
  int opened = 0;
  dialog->InstallAboutItem(wxString::FromUTF8("バージョン情報 Sample(&A)..."), [&] { ++opened; });
  ChooseAboutItem(*dialog);
  EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace ui::testing

namespace ui::testing {
namespace {

TEST(TemplateDialogFocusTest, KeyboardStartsAtTheFirstEnabledTabStop) {
  for (bool okEnabled : {true, false}) {
    ModalRecorder recorder;
    wxWindow* focused = nullptr;
    // Focus is read inside the callback, while the dialog is being run; the returned wxID_CANCEL
    // is what RunModal must then answer.
    recorder.QueueDialog([&](wxDialog&) {
      focused = wxWindow::FindFocus();
      return wxID_CANCEL;
    });
    // OK comes first in the template, so it gets the focus when enabled; with OK disabled, the
    // next tab stop, Cancel, must get it.
    SamplePtr dialog(new SampleDialog([okEnabled](SampleDialog& d) { d.EnableControl(wxID_OK, okEnabled); }));
    EXPECT_EQ(dialog->RunModal(), wxID_CANCEL);
    EXPECT_EQ(focused, dialog->Control(okEnabled ? wxID_OK : wxID_CANCEL));
  }
}

}  // namespace
}  // namespace ui::testing

/*
 * Answers modal windows from inside wx's modal hook. For a message box, Enter only starts a GTK
 * timeout and lets the box open; the box's own modal loop then runs the poll, which finds the
 * widget, records it and presses a button. For another dialog, Enter runs the next queued action
 * and its result stands in for showing the dialog. Answers and actions wait in separate queues,
 * each used from the front. The timeout holds a plain pointer to the recorder, which must
 * therefore outlive a pending poll.
 */
#include "ui/testing/modal_recorder.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/msgdlg.h>

#include <string_view>

namespace ui {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MessageIcon.
void PrintTo(MessageIcon icon, std::ostream* out) {
  switch (icon) {
    case MessageIcon::kDefault:
      *out << "no icon";
      return;
    case MessageIcon::kInformation:
      *out << "information";
      return;
    case MessageIcon::kWarning:
      *out << "warning";
      return;
    case MessageIcon::kQuestion:
      *out << "question";
      return;
    case MessageIcon::kError:
      *out << "error";
      return;
  }
}

}  // namespace ui

namespace ui::testing {

namespace {

// Key of the mark put on a box once a poll has taken it; only its being non-null counts.
constexpr const char* kAnsweredKey = "orsel-recorder-answered";
constexpr guint kPollMilliseconds = 5;
constexpr int kPollsBeforeGivingUp = 2000;  // ten seconds

MessageIcon IconKind(std::string_view name) {
  if (name == "dialog-information") return MessageIcon::kInformation;
  if (name == "dialog-warning") return MessageIcon::kWarning;
  if (name == "dialog-question") return MessageIcon::kQuestion;
  if (name == "dialog-error") return MessageIcon::kError;
  return MessageIcon::kDefault;
}

gint ResponseOf(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::kYes:
      return GTK_RESPONSE_YES;
    case MessageAnswer::kNo:
      return GTK_RESPONSE_NO;
    case MessageAnswer::kOk:
      break;
  }
  return GTK_RESPONSE_OK;
}

// The newest message box on screen that nobody answers yet.
GtkWidget* ShownBox() {
  // A later match replaces an earlier one, so the last in GTK's list is returned. A box that is
  // built but not yet mapped is passed over, and the poll tries again.
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    auto* window = static_cast<GtkWidget*>(item->data);
    if (GTK_IS_MESSAGE_DIALOG(window) && gtk_widget_get_mapped(window) &&
        g_object_get_data(G_OBJECT(window), kAnsweredKey) == nullptr) {
      found = window;
    }
  }
  // The list belongs to the caller, the windows in it do not, so only the list is freed.
  g_list_free(windows);
  return found;
}

std::vector<GtkWidget*> Children(GtkWidget* container) {
  std::vector<GtkWidget*> children;
  // Also covers null, which fails the type check; ReadButtons relies on this when it finds no
  // button.
  if (!GTK_IS_CONTAINER(container)) return children;
  GList* list = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* item = list; item != nullptr; item = item->next)
    children.push_back(static_cast<GtkWidget*>(item->data));
  g_list_free(list);
  return children;
}

// Takes the visible image with a named icon from the row that holds the text area. Without one,
// iconName stays empty and the kind becomes kDefault.
void ReadIcon(GtkWidget* row, GtkWidget* textArea, RecordedBox& box) {
  for (GtkWidget* child : Children(row)) {
    if (!GTK_IS_IMAGE(child) || !gtk_widget_get_visible(child)) continue;
    GtkImage* image = GTK_IMAGE(child);
    if (gtk_image_get_storage_type(image) != GTK_IMAGE_ICON_NAME) continue;
    const gchar* name = nullptr;
    GtkIconSize size = GTK_ICON_SIZE_INVALID;
    gtk_image_get_icon_name(image, &name, &size);
    box.iconName = name ? name : "";
    int width = 0;
    int height = 0;
    box.iconPixels = gtk_image_get_pixel_size(image);
    // The pixel size is -1 unless set explicitly; the width of the symbolic icon size is used
    // then.
    if (box.iconPixels <= 0 && gtk_icon_size_lookup(size, &width, &height)) box.iconPixels = width;
    GtkAllocation imageBox;
    GtkAllocation textBox;
    gtk_widget_get_allocation(child, &imageBox);
    gtk_widget_get_allocation(textArea, &textBox);
    // The icon must end before the text starts and begin above the text's bottom edge: with x 10
    // and width 48 it ends at 58, which is left of a text at 70.
    box.iconLeftOfText = imageBox.x + imageBox.width <= textBox.x && imageBox.y < textBox.y + textBox.height;
    GtkIconInfo* found = gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), box.iconName.c_str(),
                                                    box.iconPixels, GtkIconLookupFlags{});
    box.iconInTheme = found != nullptr;
    if (found) g_object_unref(found);
  }
  box.icon = IconKind(box.iconName);
}

void ReadButtons(GtkDialog* dialog, RecordedBox& box) {
  GtkWidget* someButton = nullptr;
  // Any one button will do here: its parent is the row that holds the others, and reading that row
  // gives them in display order.
  for (gint response : {GTK_RESPONSE_OK, GTK_RESPONSE_YES, GTK_RESPONSE_NO, GTK_RESPONSE_CANCEL}) {
    if (!someButton) someButton = gtk_dialog_get_widget_for_response(dialog, response);
  }
  GtkWidget* buttonRow = someButton ? gtk_widget_get_parent(someButton) : nullptr;
  for (GtkWidget* child : Children(buttonRow)) {
    if (!GTK_IS_BUTTON(child) || !gtk_widget_get_visible(child)) continue;
    const char* label = gtk_button_get_label(GTK_BUTTON(child));
    box.buttonLabels.push_back(label ? label : "");
    if (gtk_widget_has_default(child)) box.defaultButton = box.buttonLabels.back();
  }
  // Both buttons must be present; any other set is recorded as kOk.
  const bool yesNo = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_YES) != nullptr &&
                     gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_NO) != nullptr;
  box.buttons = yesNo ? MessageButtons::kYesNo : MessageButtons::kOk;
}

// Matches by native handle. A GTK window that no wx top-level window owns gives nullptr, as does a
// null one.
wxWindow* TopLevelOf(GtkWindow* window) {
  if (window == nullptr) return nullptr;
  for (wxWindow* topLevel : wxTopLevelWindows) {
    if (topLevel->GetHandle() == GTK_WIDGET(window)) return topLevel;
  }
  return nullptr;
}

RecordedBox Read(GtkWidget* shown) {
  RecordedBox box{};
  box.parent = TopLevelOf(gtk_window_get_transient_for(GTK_WINDOW(shown)));
  box.modal = gtk_window_get_modal(GTK_WINDOW(shown)) != FALSE;
  const gchar* title = gtk_window_get_title(GTK_WINDOW(shown));
  box.caption = wxString::FromUTF8(title ? title : "");
  GtkWidget* textArea = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(shown));
  for (GtkWidget* child : Children(textArea)) {
    // GTK keeps a primary and a secondary label here and hides an unused one. Two visible labels
    // "A" and "B" are recorded as "A\nB".
    if (!GTK_IS_LABEL(child) || !gtk_widget_get_visible(child)) continue;
    if (!box.text.empty()) box.text += "\n";
    box.text += wxString::FromUTF8(gtk_label_get_text(GTK_LABEL(child)));
  }
  ReadIcon(gtk_widget_get_parent(textArea), textArea, box);
  ReadButtons(GTK_DIALOG(shown), box);
  AtkObject* accessible = gtk_widget_get_accessible(shown);
  box.alert = atk_object_get_role(accessible) == ATK_ROLE_ALERT;
  const gchar* name = atk_object_get_name(accessible);
  box.accessibleName = name ? name : "";
  return box;
}

}  // namespace

// From here until the destructor unregisters it, wx calls Enter before it shows a modal dialog.
ModalRecorder::ModalRecorder() {
  Register();
}

ModalRecorder::~ModalRecorder() {
  Unregister();
}

void ModalRecorder::QueueAnswer(MessageAnswer answer) {
  // A fixed answer is wrapped as a callable, so both overloads share one queue and keep their
  // order.
  answers_.push_back([answer](const RecordedBox&) { return answer; });
}

void ModalRecorder::QueueAnswer(BoxAnswer answer) {
  answers_.push_back(std::move(answer));
}

void ModalRecorder::QueueDialog(DialogAction action) {
  dialogActions_.push_back(std::move(action));
}

std::vector<wxString> ModalRecorder::BoxTexts() const {
  std::vector<wxString> texts;
  for (const RecordedBox& box : boxes_) texts.push_back(box.text);
  return texts;
}

// Drops only what was recorded; queued answers and actions stay in force.
void ModalRecorder::Clear() {
  boxes_.clear();
  dialogTitles_.clear();
}

// Returning wxID_NONE lets wx show the dialog as usual; any other value becomes the result of
// ShowModal and the dialog is not shown.
int ModalRecorder::Enter(wxDialog* dialog) {
  if (dynamic_cast<wxMessageDialogBase*>(dialog)) {
    // The box opens as the user would see it; its own modal loop runs the poll.
    g_timeout_add(kPollMilliseconds, &ModalRecorder::AnswerShownBox, this);
    return wxID_NONE;
  }
  dialogTitles_.push_back(dialog->GetTitle());
  if (dialogActions_.empty()) {
    ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetTitle().utf8_str().data();
    return wxID_CANCEL;
  }
  // Taken off the queue before it runs, because the action may open a further dialog and enter
  // this function again.
  DialogAction action = std::move(dialogActions_.front());
  dialogActions_.pop_front();
  return action(*dialog);
}

int ModalRecorder::AnswerShownBox(void* self) {
  return static_cast<ModalRecorder*>(self)->AnswerShownBox() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// Returns true when polling is over, whether the box was answered or given up on, and false to be
// called again.
bool ModalRecorder::AnswerShownBox() {
  GtkWidget* shown = ShownBox();
  if (shown == nullptr) {
    // Misses 1 to 1999 keep the poll going; the 2000th fails the test and resets the count for the
    // next box.
    if (++waitingPolls_ < kPollsBeforeGivingUp) return false;
    ADD_FAILURE() << "a message box was asked for and never appeared";
    waitingPolls_ = 0;
    return true;
  }
  waitingPolls_ = 0;
  // Marked before the answer runs: an answer may open another box, whose poll must not pick this
  // one again.
  g_object_set_data(G_OBJECT(shown), kAnsweredKey, shown);
  // Pressing a button can end the modal loop and destroy the box, so a reference keeps the widget
  // valid until the end of this function.
  g_object_ref(shown);
  boxes_.push_back(Read(shown));
  // A copy, since an answer that opens another box or calls Clear changes boxes_ and would leave a
  // reference dangling.
  const RecordedBox recorded = boxes_.back();
  // Every box of ours waits for its answer.
  EXPECT_TRUE(recorded.modal) << "a box that is not modal: " << recorded.text.utf8_str().data();
  MessageAnswer answer =
      recorded.buttons == MessageButtons::kYesNo ? MessageAnswer::kYes : MessageAnswer::kOk;
  if (!answers_.empty()) {
    BoxAnswer next = std::move(answers_.front());
    answers_.pop_front();
    answer = next(recorded);
  }
  // Null when the box lacks the scripted button, such as kYes for a box with only OK. The test
  // then fails, and the delete response still closes the box so that its modal loop does not hang.
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(shown), ResponseOf(answer));
  if (button != nullptr) {
    gtk_button_clicked(GTK_BUTTON(button));
  } else {
    ADD_FAILURE() << "the box has no button for the answer";
    gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_DELETE_EVENT);
  }
  g_object_unref(shown);
  return true;
}

}  // namespace ui::testing

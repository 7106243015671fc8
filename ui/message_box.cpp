#include "ui/message_box.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/msgdlg.h>

#include "ui/translated.h"

namespace ui {

MessageIcon EffectiveIcon(MessageButtons buttons, MessageIcon requested) {
  if (requested != MessageIcon::kDefault) return requested;
  return buttons == MessageButtons::kYesNo ? MessageIcon::kQuestion : MessageIcon::kWarning;
}

wxString ProgramName() {
  return wxTheApp ? wxTheApp->GetAppName() : wxString();
}

namespace {

long IconStyle(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation:
      return wxICON_INFORMATION;
    case MessageIcon::kQuestion:
      return wxICON_QUESTION;
    case MessageIcon::kError:
      return wxICON_ERROR;
    case MessageIcon::kWarning:
    case MessageIcon::kDefault:
      break;
  }
  return wxICON_WARNING;
}

constexpr const char* kIconDrawnKey = "orsel-kind-icon";

const char* KindIconName(GtkMessageType type) {
  switch (type) {
    case GTK_MESSAGE_INFO:
      return "dialog-information";
    case GTK_MESSAGE_WARNING:
      return "dialog-warning";
    case GTK_MESSAGE_QUESTION:
      return "dialog-question";
    case GTK_MESSAGE_ERROR:
      return "dialog-error";
    case GTK_MESSAGE_OTHER:
      break;
  }
  return nullptr;
}

// Puts the icon of the box's kind left of its text, as the deprecated image
// of GTK's message dialog did, but without making the box a kind-less one:
// its accessible name stays the kind's.
gboolean DrawKindIcon(GSignalInvocationHint*, guint, const GValue* parameters, gpointer) {
  auto* widget = static_cast<GObject*>(g_value_get_object(&parameters[0]));
  if (!GTK_IS_MESSAGE_DIALOG(widget) || g_object_get_data(widget, kIconDrawnKey) != nullptr) return TRUE;
  GtkMessageType type = GTK_MESSAGE_OTHER;
  g_object_get(widget, "message-type", &type, nullptr);
  const char* name = KindIconName(type);
  GtkWidget* text = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(widget));
  GtkWidget* row = text ? gtk_widget_get_parent(text) : nullptr;
  if (name == nullptr || !GTK_IS_BOX(row)) return TRUE;
  GtkWidget* image = gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_halign(image, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(row), image, 0);
  gtk_widget_show(image);
  g_object_set_data(widget, kIconDrawnKey, image);
  return TRUE;
}

// GTK 3 message dialogs draw no image of their own. wx builds the box's
// widgets only inside ShowModal, so the icon goes in when the box is
// realised: before its size is first worked out, so it opens with room for it.
class KindIconWhileShown {
 public:
  KindIconWhileShown()
      : signal_(g_signal_lookup("realize", GTK_TYPE_WIDGET)),
        hook_(g_signal_add_emission_hook(signal_, 0, DrawKindIcon, nullptr, nullptr)) {}
  ~KindIconWhileShown() { g_signal_remove_emission_hook(signal_, hook_); }
  KindIconWhileShown(const KindIconWhileShown&) = delete;
  KindIconWhileShown& operator=(const KindIconWhileShown&) = delete;

 private:
  guint signal_;
  gulong hook_;
};

}  // namespace

MessageAnswer ShowMessage(wxWindow* owner, const wxString& text, MessageButtons buttons, MessageIcon icon) {
  long style =
      (buttons == MessageButtons::kYesNo ? wxYES_NO : wxOK) | IconStyle(EffectiveIcon(buttons, icon));
  wxMessageDialog box(owner, text, ProgramName(), style);
  // GTK would label the buttons in the locale's language, which need not be
  // the one the text is in: the labels come from our catalogue with the text.
  if (buttons == MessageButtons::kYesNo) {
    box.SetYesNoLabels(Translated("はい(&Y)"), Translated("いいえ(&N)"));
  } else {
    box.SetOKLabel(Translated("&OK"));
  }
  KindIconWhileShown kindIcon;
  switch (box.ShowModal()) {
    case wxID_YES:
      return MessageAnswer::kYes;
    case wxID_NO:
    case wxID_CANCEL:
      return buttons == MessageButtons::kYesNo ? MessageAnswer::kNo : MessageAnswer::kOk;
    default:
      return MessageAnswer::kOk;
  }
}

}  // namespace ui

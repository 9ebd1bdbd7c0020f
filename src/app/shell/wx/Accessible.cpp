#include "app/shell/wx/Accessible.h"

#include <gtk/gtk.h>
#include <wx/window.h>

namespace vm {

namespace {

void Name(GtkWidget* widget, const wxString& name, const wxString& description, int role) {
  AtkObject* accessible = widget ? gtk_widget_get_accessible(widget) : nullptr;
  if (accessible == nullptr) return;
  atk_object_set_name(accessible, name.utf8_str());
  if (!description.empty()) atk_object_set_description(accessible, description.utf8_str());
  if (role > 0) atk_object_set_role(accessible, static_cast<AtkRole>(role));
}

}  // namespace

void SetAccessibleName(wxWindow* window, const wxString& name, const wxString& description,
                       int role) {
  if (window == nullptr) return;
  GtkWidget* widget = window->GetHandle();
  Name(widget, name, description, role);
  // A combo box's entry is what the reader lands on.
  if (widget && GTK_IS_COMBO_BOX(widget) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget)))
    Name(gtk_bin_get_child(GTK_BIN(widget)), name, description, 0);
  // A text control's own entry, when the window wraps one.
  if (GtkWidget* focus = window->GetConnectWidget(); focus && focus != widget)
    Name(focus, name, description, 0);
}

}  // namespace vm

// Names for a screen reader: a control's accessible name and description, as the toolkit's
// accessibility tree shows them.
#pragma once

#include <wx/string.h>

class wxWindow;

namespace vm {

// Sets the name and description of `window`'s widget and, for a box with an entry inside (a
// combo box), of the entry too. `role` > 0 sets the widget's ATK role.
void SetAccessibleName(wxWindow* window, const wxString& name, const wxString& description = {},
                       int role = 0);

}  // namespace vm

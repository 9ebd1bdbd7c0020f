// The menu and button identifiers of the main window, shared by its source files.
#pragma once

#include <wx/defs.h>

#include "app/shell/Customisation.h"

namespace vm {

enum : int {
  idButtonFirst = wxID_HIGHEST + 100,
  idHelpContents = idButtonFirst + tbCount,
  idTextSizeFirst,                                   // the five text size entries
  idCustomFirst = idTextSizeFirst + kTextSizeSteps,  // the publisher's menu entries
  idCustomLast = idCustomFirst + 999,
  idThemeFirst,  // the View menu's themes: system, light, dark (TThemeChoice order)
  idThemeLast = idThemeFirst + 2,
  idSaveAsPdf,
};

}  // namespace vm

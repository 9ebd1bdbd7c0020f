// The desktop's theme settings as the toolkit has them, and the toolkit's own dark variant set to
// the user's choice (the menus and the toolbar follow it).
#pragma once

#include "app/shell/theme/PageTheme.h"

namespace vm {

// GTK_THEME, the toolkit's theme name and prefer-dark setting, and the desktop's colour scheme
// (org.gnome.desktop.interface color-scheme, where that setting is installed).
TDesktopTheme ReadDesktopTheme();

// Dark or light chosen: the toolkit draws its dark or light variant; "system" gives the
// desktop's own setting back.
void ApplyToolkitTheme(TThemeChoice choice);

}  // namespace vm

/*
 * Reads the desktop's theme settings from the environment, GTK and GSettings, and writes GTK's
 * prefer-dark property. That property is both read and written here, so the first write saves its
 * earlier value in desktopPreferDark, and later reads report the saved value instead of the live
 * one. A setting that is absent reads as empty or false.
 */
#include "app/shell/theme/wx/DesktopTheme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <optional>

namespace vm {

namespace {

// The desktop's own prefer-dark setting, read before the program first changes it.
std::optional<bool> desktopPreferDark;

bool ToolkitPreferDark() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return false;
  gboolean dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark != FALSE;
}

std::string ColorScheme() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return {};
  // GSettings aborts the program on a schema or key that is not installed, so both are checked
  // before the read.
  GSettingsSchema* schema =
      g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
  if (schema == nullptr) return {};
  std::string scheme;
  if (g_settings_schema_has_key(schema, "color-scheme")) {
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    gchar* value = g_settings_get_string(settings, "color-scheme");
    if (value) scheme = value;
    g_free(value);
    g_object_unref(settings);
  }
  g_settings_schema_unref(schema);
  return scheme;
}

}  // namespace

TDesktopTheme ReadDesktopTheme() {
  TDesktopTheme desktop;
  if (const char* variable = std::getenv("GTK_THEME")) desktop.ThemeVariable = variable;
  if (GtkSettings* settings = gtk_settings_get_default()) {
    gchar* name = nullptr;
    g_object_get(settings, "gtk-theme-name", &name, nullptr);
    if (name) desktop.ThemeName = name;
    g_free(name);
  }
  desktop.PreferDark = desktopPreferDark.value_or(ToolkitPreferDark());
  desktop.ColorScheme = ColorScheme();
  return desktop;
}

void ApplyToolkitTheme(TThemeChoice choice) {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return;
  // Must precede the write below: on a light desktop, tcDark sets the property to TRUE, and a
  // later tcSystem would read that back and stay dark.
  if (!desktopPreferDark) desktopPreferDark = ToolkitPreferDark();
  const bool dark =
      choice == tcDark || (choice == tcSystem && DesktopPrefersDark(ReadDesktopTheme()));
  g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

}  // namespace vm

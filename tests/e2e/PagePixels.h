// What the web view really painted, read back as pixels: WebKit's own snapshot of the whole
// document, so that a test looks at the colours a reader sees rather than at the document's
// state. Coordinates are the page's CSS pixels from the document's (or the view's) top-left corner.
#pragma once

#include <cairo.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/WindowTestSupport.h"

namespace vm::e2e {

struct TPagePixels {
  int Width = 0, Height = 0;  // in snapshot pixels
  double Scale = 1;           // snapshot pixels per CSS pixel
  std::vector<std::uint32_t> Argb;

  bool Empty() const { return Argb.empty(); }
  // How many pixels of the CSS pixel row `y` between CSS x0 and x1 have the colour 0xRRGGBB
  // (each channel within `tolerance`).
  int CountInRow(int y, int x0, int x1, std::uint32_t rgb, int tolerance = 3) const {
    const int row = static_cast<int>(y * Scale);
    if (row < 0 || row >= Height) return 0;
    int count = 0;
    const int from = std::max(0, static_cast<int>(x0 * Scale));
    const int to = std::min(Width, static_cast<int>(x1 * Scale));
    for (int x = from; x < to; ++x) {
      const std::uint32_t p = Argb[static_cast<std::size_t>(row) * Width + x];
      bool same = true;
      for (int shift : {16, 8, 0})
        same = same && std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                static_cast<int>((rgb >> shift) & 0xFF)) <= tolerance;
      count += same;
    }
    return static_cast<int>(count / Scale);
  }
};

// The whole document of `view` as painted now (or, with WEBKIT_SNAPSHOT_REGION_VISIBLE, what the
// view shows, from its top-left corner); empty when the engine gives no snapshot within ten
// seconds. `cssWidth` is the width of the region in CSS pixels (for the scale).
inline TPagePixels SnapshotPage(
    wxWebView* view, int cssWidth,
    WebKitSnapshotRegion region = WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT) {
  struct TState {
    bool Done = false;
    cairo_surface_t* Surface = nullptr;
  } state;
  auto* web = WEBKIT_WEB_VIEW(view->GetNativeBackend());
  webkit_web_view_get_snapshot(
      web, region, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* s = static_cast<TState*>(data);
        s->Surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        s->Done = true;
      },
      &state);
  WaitUntil([&] { return state.Done; });
  TPagePixels pixels;
  if (!state.Surface) return pixels;
  cairo_surface_flush(state.Surface);
  if (cairo_surface_get_type(state.Surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    pixels.Width = cairo_image_surface_get_width(state.Surface);
    pixels.Height = cairo_image_surface_get_height(state.Surface);
    const int stride = cairo_image_surface_get_stride(state.Surface);
    const unsigned char* data = cairo_image_surface_get_data(state.Surface);
    pixels.Argb.resize(static_cast<std::size_t>(pixels.Width) * pixels.Height);
    for (int y = 0; y < pixels.Height; ++y)
      std::copy_n(
          reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride),
          pixels.Width, pixels.Argb.begin() + static_cast<std::ptrdiff_t>(y) * pixels.Width);
    pixels.Scale = cssWidth > 0 ? static_cast<double>(pixels.Width) / cssWidth : 1;
  }
  cairo_surface_destroy(state.Surface);
  return pixels;
}

}  // namespace vm::e2e

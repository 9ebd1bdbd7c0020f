// A rectangle in pixels, edges as Left/Top (inside) and Right/Bottom (outside): the page's
// element rectangles and the screen's work area alike.
#pragma once

namespace vm {

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  // Left and top edges inside, right and bottom outside.
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace vm

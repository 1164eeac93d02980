#pragma once
// Sizes the windows give are pixels of the original design font, an 8-point
// sans serif whose letters average 6 px at 96 dpi (its dialog base unit). On
// another font a size grows or shrinks with the average width of its letters,
// so a column laid out for some characters still holds them.

class QFont;

namespace ctb::ui {

// Pixels on screen of `designPixels` under `font`.
int designToDevice(int designPixels, const QFont& font);

}  // namespace ctb::ui

// The colour swatch's picker, as a user sees it: a window beside its swatch (one per
// swatch; a click on the swatch brings it forward) with a field of saturation (left to
// right, 0 to 1) and value (top to bottom, 1 to 0) for the hue chosen on a bar beside it
// (top to bottom, 0 to 360 degrees), spinners for red, green and blue (0 to 255), hue
// (0 to 360), saturation and value (0 to 255), the new colour beside the old, OK and
// Cancel. The swatch follows every change at once. Cancel, Escape and the close box put
// back the colour the picker opened with and take the picks' undo entries back; OK keeps the
// new colour and makes the picks one undo entry. Its window class is
// kColorPickerClassName; places below are pixels of its client area.
// Threads: user-interface thread only.
#pragma once
#include <windows.h>

#include <sdk/types.h>

inline constexpr const MCHAR* kColorPickerClassName = _M("HostColorPicker");
inline constexpr RECT kPickerField{8, 8, 264, 264};
inline constexpr RECT kPickerHueBar{272, 8, 288, 264};
inline constexpr RECT kPickerNewColor{300, 184, 355, 216};
inline constexpr RECT kPickerOldColor{355, 184, 410, 216};
inline constexpr int kPickerWidth = 418;
inline constexpr int kPickerHeight = 272;

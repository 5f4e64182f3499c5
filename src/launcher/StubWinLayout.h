// Where the main window's parts go (client coordinates), portable.
#pragma once

#include "update/VMsgBoxLayout.h"

namespace vk {

constexpr int kIconX = 18;  // the product icon, drawn at its natural size
constexpr int kIconY = 20;

struct MainWindowLayout {
  Rect4 label;
  Rect4 fileBar;
  Rect4 activityBar;
};
// Right to left (charsets 177 and 178) the label and the activity bar swap sides.
MainWindowLayout MainWindowLayoutFor(int charset);

}  // namespace vk

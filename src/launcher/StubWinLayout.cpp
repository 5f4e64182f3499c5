/*
 * Places the main window's parts, moving the label and the activity bar to the other side for
 * right-to-left charsets.
 */
#include "launcher/StubWinLayout.h"

namespace vk {

MainWindowLayout MainWindowLayoutFor(int charset) {
  MainWindowLayout layout{{70, 20, 340, 18}, {70, 38, 392, 13}, {416, 20, 46, 13}};
  if (IsRightToLeftCharset(charset)) {
    layout.label.x = 122;
    layout.activityBar.x = 70;
  }
  return layout;
}

}  // namespace vk

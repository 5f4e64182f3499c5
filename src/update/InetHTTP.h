// What the main window shares with downloads (unit InetHTTP).
#pragma once

namespace vk {

// The download-abort flag: one per process, cleared before a download, set by
// a close request of the main window and by its tear-down; every download
// step tests it.
void SetDownloadAbort(bool abort);
bool DownloadAborted();

}  // namespace vk

#include "update/InetHTTP.h"

namespace vk {

namespace {
struct DownloadState {
  bool abort = false;
};
DownloadState& State() {
  static DownloadState state;
  return state;
}
}  // namespace

void SetDownloadAbort(bool abort) { State().abort = abort; }
bool DownloadAborted() { return State().abort; }

}  // namespace vk

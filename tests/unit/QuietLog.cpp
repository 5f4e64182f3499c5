// The unit tests' own log lines stay in the process: under Wine a debug viewer
// may be running for another test, whose capture they would spoil. Tests that
// look at the log install their own delivery. This runs after the log's
// installer, which comes first of all start-up code.
#include "system/VDebugCore.h"

namespace {
const bool kQuietLog = [] {
  vk::Log().SetDelivery(nullptr);
  return true;
}();
}  // namespace

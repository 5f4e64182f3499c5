/*
 * Holds one process-wide error front end: each message is logged first and then passed to the
 * front end when one is set.
 */
#include "package/ErrorFront.h"

#include "system/VDebugCore.h"

namespace vk {

namespace {
ErrorFrontEnd g_frontEnd = nullptr;
}  // namespace

void SetErrorFrontEnd(ErrorFrontEnd frontEnd) { g_frontEnd = frontEnd; }

void ShowErrorMessage(const std::string& markup) {
  LogLine(" ErrorMessage=" + markup);
  if (g_frontEnd) g_frontEnd(markup);
}

}  // namespace vk

// The error box as the units below the dialogs show it: one markup message,
// no owner, the default caption and buttons. The launcher points it at the
// message box at start-up; while it is unset a message goes to the log only.
#pragma once
#include <string>

namespace vk {

using ErrorFrontEnd = void (*)(const std::string& markup);
void SetErrorFrontEnd(ErrorFrontEnd frontEnd);  // nullptr: the log only
void ShowErrorMessage(const std::string& markup);

}  // namespace vk

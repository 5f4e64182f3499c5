/*
 * Keeps the launcher's process-wide state in one function-local instance and answers switch and
 * transient-override queries against it. Each switch query re-reads the system's command line
 * rather than the stored SwitchTail.
 */
#include "launcher/StubGlob.h"

#include <windows.h>

#include "system/Files.h"
#include "system/UtilsSwitches.h"

namespace vk {

// Created on the first call and kept until the process ends.
TStubGlob& StubGlob() {
  static TStubGlob state;
  return state;
}

std::string OwnCommandLineTail() { return CommandLineTail(GetCommandLineA(), OwnExePath(false)); }
bool OwnHasSwitch(std::string_view name) { return HasSwitch(OwnCommandLineTail(), name); }
std::string OwnSwitchValue(std::string_view name, std::string_view def) {
  return GetSwitchValue(OwnCommandLineTail(), name, def);
}
int64_t OwnSwitchInt(std::string_view name, int64_t def) { return GetSwitchInt(OwnCommandLineTail(), name, def); }

void SetTransientItem(int number, int64_t value) { StubGlob().Transient.SetItem(number, value); }
void SetTransientFromList(std::string_view listText) { ParseTransientList(listText, StubGlob().Transient); }
std::string TransientText() { return TransientListText(StubGlob().Transient); }

}  // namespace vk

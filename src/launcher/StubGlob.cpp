#include "launcher/StubGlob.h"

#include <windows.h>

#include "system/UtilsSwitches.h"

namespace vk {

TStubGlob& StubGlob() {
  static TStubGlob state;
  return state;
}

std::string OwnPathOfProcess() {
  char path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length < MAX_PATH ? length : MAX_PATH);
}

std::string OwnCommandLineTail() { return CommandLineTail(GetCommandLineA(), OwnPathOfProcess()); }
bool OwnHasSwitch(std::string_view name) { return HasSwitch(OwnCommandLineTail(), name); }
std::string OwnSwitchValue(std::string_view name, std::string_view def) {
  return GetSwitchValue(OwnCommandLineTail(), name, def);
}
int64_t OwnSwitchInt(std::string_view name, int64_t def) { return GetSwitchInt(OwnCommandLineTail(), name, def); }

}  // namespace vk

// The probe program of the system tests (tests/win/sysprobe): it runs the
// system query it is asked for and writes what it found to a report file of
// "name=value" lines. Tests run copies of it from folders of their own, where
// it stands for the launcher.
#pragma once
#include <map>
#include <string>

#include "WinTestSupport.h"

namespace vk::test {

inline std::string ProbeProgram() { return SiblingExe("vk_sysinfo_probe.exe"); }

using ProbeReport = std::map<std::string, std::string>;

// The report's values by name; empty when there is no report.
ProbeReport ReadReport(const std::string& path);

// Runs program (a probe copy) in its own folder with the arguments after the
// report file; the report, or an empty one when the probe failed.
ProbeReport RunProbe(const std::string& program, const std::string& arguments);

}  // namespace vk::test

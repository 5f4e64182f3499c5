/*
 * Runs a copy of the probe program from its own folder and turns its report into a name-to-value
 * map. Lines without '=' are skipped, a line splits at its first '=', and a repeated name keeps
 * its last value.
 */
#include "SysProbe.h"

#include <sstream>

namespace vk::test {

ProbeReport ReadReport(const std::string& path) {
  ProbeReport report;
  std::istringstream in(ReadWholeFile(path));
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) report[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return report;
}

ProbeReport RunProbe(const std::string& program, const std::string& arguments) {
  const std::string folder = program.substr(0, program.find_last_of('\\'));
  const std::string report = folder + "\\report.txt";
  // Deleting any old report first means a failed run cannot return an earlier run's values. Only a
  // finished run with exit code 0 is read.
  DeleteFileA(report.c_str());
  RunResult run = RunProgram(Quoted(program) + " " + Quoted(report) + " " + arguments, {.folder = folder});
  return run.finished && run.exitCode == 0 ? ReadReport(report) : ProbeReport{};
}

}  // namespace vk::test

// vorkit-pack extract: a package (one file, a disk set, or a CD set started
// from its launcher) into a folder, on the launcher's own extractor, with the
// console as its surroundings: a progress bar on stderr, every error in
// plain words, and a missing disk named and given up on.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vk {

struct ExtractRequest {
  std::string package;    // the launcher, SETUP.exe.001, or a CD set's launcher
  std::string targetDir;  // made when missing; must be empty (entries append)
  std::string agentName;  // write the agent copy under this name; empty for none
  enum class ProgressBar { Auto, Always, Never } progress = ProgressBar::Auto;  // Auto: when stderr is a terminal
};

// Extracts and reports (a summary on out, errors and the bar on err). The
// result is the exit code: 0 when every file was written, 1 otherwise.
int RunExtract(const ExtractRequest& request, std::FILE* out, std::FILE* err);

// One frame of the progress bar: "[#####-----]  50%  1.5/3.0 MiB", with
// "  disk N" once a later disk is read.
std::string ProgressLine(int64_t done, int64_t total, int disk, int barWidth);

// The message-box markup of the extractor's texts as plain text: <P> a line
// break, <T> a tab, other tags dropped.
std::string PlainText(std::string_view markup);

}  // namespace vk

// The extractor: walks the file entries of a package (one file or a disk set
// spanned over several files), inflates them in bounded pieces, and writes each
// file into the target folder with its stored date. Portable: the platform
// supplies the prompts, the pump, the eject and the progress display through
// ExtractHost.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "package/PackXEntries.h"

namespace vk {

// What the extraction needs from its surroundings. The defaults suit a caller
// without a user interface: no pump, no waits, every prompt cancelled.
class ExtractHost : public ReadHooks {
public:
  // A wait that keeps the windows alive.
  virtual void Wait(int /*milliseconds*/) {}
  // The OK/Cancel question for the next disk; true for OK.
  virtual bool AskOkCancel(const std::string& /*caption*/, const std::string& /*text*/, int /*charset*/,
                           const std::string& /*buttons*/) {
    return false;
  }
  // Asks for disk number disk, whose file path is missing (or whose prompt is
  // forced); true for OK. The launcher shows the question above; a caller
  // without a user interface can name the missing file instead.
  virtual bool AskForDisk(int /*disk*/, const std::string& /*path*/, const std::string& caption,
                          const std::string& text, int charset, const std::string& buttons) {
    return AskOkCancel(caption, text, charset, buttons);
  }
  // An error box (markup text) with the default caption and buttons.
  virtual void ShowError(const std::string& /*text*/) {}
  // Ejects the medium that holds path when it is a CD drive.
  virtual void Eject(const std::string& /*path*/) {}
  // Keeps AutoPlay quiet while a disk prompt is open.
  virtual void GuardAutoPlay() {}
  // The progress sink: kind 0 resets (range 0..maximum, all 32 bits, so
  // packages of more than 65535 files do not wrap), kind 1 steps.
  virtual void Progress(int /*kind*/, int /*reserved*/, uint32_t /*maximum*/, const char* /*text*/,
                        int /*step*/, int /*position*/) {}
  // A disk file whose package is about to be read: its number, path, and the
  // bytes of its package (trailer included).
  virtual void DiskStarted(int /*disk*/, const std::string& /*path*/, int64_t /*packageSize*/) {}
  // Every file that could not be written completely (only the first of the
  // process is also shown with ShowError).
  virtual void WriteFailed(const std::string& /*target*/) {}
  // The text of the last system error, for messages.
  virtual std::string LastErrorText() { return ""; }
  // Free bytes on the disk that holds path, for the save-failure message.
  virtual double DiskFree(const std::string& /*path*/) { return 0; }
};

struct ExtractParams {
  std::string SourceFile;   // the first disk file: the launcher itself, or NAME.001
  std::string TargetDir;    // without a trailing separator
  std::string AgentName;    // file name for an agent copy of the launcher; empty for none
  bool ForcePrompt = false; // ask for every further disk even when it is present
  int Charset = 0;
  std::string ButtonText;
  std::string PromptCaption;
  std::string PromptText = "Please insert <B>DISK #<DISK_NUM></B> and press OK to continue";
};

// The run entry is the last entry that carries the run marker. It is given
// only when its name passed the entry-name rule and every entry of its file
// was written; never when the user cancelled.
struct ExtractResult {
  std::string RunEntry;     // "name*params", built from the two below; empty when none
  std::string RunPath;      // the program, relative to TargetDir ("\" or "/" between folders)
  std::string RunParams;    // the text after the run marker
  bool ChecksumOk = false;  // false when a disk failed its checksum (or disk 1 is missing)
};

// The whole extraction. Every file is created new: a name that exists in the
// target already, or that is reached through a link, is a failed write, and
// so is a file whose final path lies outside the target. Raises EZLibError
// for corrupt compressed data and for a damaged package (PackXEntries.h).
ExtractResult Extract(const ExtractParams& params, ExtractHost& host);

// Disk k of the set whose first disk is sourceFile (k >= 2): the name without
// a final ".001", a dot and k with at least three digits.
std::string DiskFileName(std::string_view sourceFile, int disk);

// Forgets the failed writes of the process (only the first one is shown).
void ResetSaveFailures();

}  // namespace vk

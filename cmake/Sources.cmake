# Which file belongs where. Portable files compile on Linux and Windows and
# must never include <windows.h>: the native build is what keeps them honest.

set(VK_PORTABLE_SOURCES
  src/system/VSUB.cpp
  src/package/PackFormatEntry.cpp
  src/package/PackX.cpp
  src/package/PackXEntries.cpp
  src/package/PackXWriter.cpp
  src/package/PackManifest.cpp
  src/package/SLangId.cpp
  src/package/UnPack.cpp
  src/package/ZLibOpen.cpp
  src/system/UtilsText.cpp
  src/system/UtilsSwitches.cpp
  src/system/DosTime.cpp
  src/system/VDebugCore.cpp
  src/system/VWriteln.cpp
  src/system/UtilsVersionCore.cpp
  src/package/AgentLogCore.cpp
  src/launcher/RunMode.cpp
  src/launcher/StubSetupCore.cpp
  src/launcher/StubGlobCore.cpp
  src/launcher/StubSetupWebCore.cpp
  src/system/UtilsRegPath.cpp
  src/system/UtilsWindowsVersionTable.cpp
  src/package/LangRes0Core.cpp
  src/system/FilesPath.cpp
  src/system/FilesText.cpp
  src/system/CodePage.cpp
  src/system/FilesCore.cpp
  src/system/ProcessViewerCore.cpp
  src/system/ProcessData.cpp
  src/system/ProcessMainWindow.cpp
  src/system/ExecPipeCore.cpp
  src/package/CommonCore.cpp
  src/package/ShellDirCore.cpp
  src/package/RunTimeDirCore.cpp
  src/package/ErrorFront.cpp
  src/update/CommUtils.cpp
  src/update/InetHTTPCore.cpp
  src/update/VMsgBoxMarkup.cpp
  src/update/VMsgBoxLayout.cpp
  src/launcher/StubWinLayout.cpp
  src/launcher/AgentCommands.cpp
)

# The one platform seam of the core: a binary file and file-system queries.
# SHA-256 as well: the system's cryptography (loaded from the system folder,
# hence Win64 here) or the distribution's libcrypto.
set(VK_SEAM_POSIX_SOURCES src/system/BinFilePosix.cpp src/system/Sha256Posix.cpp)
set(VK_SEAM_WIN32_SOURCES src/system/BinFileWin32.cpp src/system/Sha256Win32.cpp src/system/Win64.cpp)

# The Win32 shell.
set(VK_WIN32_SOURCES
  src/system/VDebug.cpp
  src/system/UtilsVersion.cpp
  src/package/AgentLog.cpp
  src/launcher/StubGlob.cpp
  src/launcher/StubGlobWorkDir.cpp
  src/launcher/StubGlobSettings.cpp
  src/launcher/StubWin.cpp
  src/launcher/StubSetup.cpp
  src/launcher/StubSetupWeb.cpp
  src/system/UtilsIni.cpp
  src/system/UtilsRegistry.cpp
  src/system/UtilsLastError.cpp
  src/system/UtilsSysInfo.cpp
  src/package/LangRes0.cpp
  src/system/Files.cpp
  src/system/FilesTree.cpp
  src/update/VMsgBoxWait.cpp
  src/update/VProgBar.cpp
  src/update/InetHTTP.cpp
  src/system/Process.cpp
  src/system/ExecPipe.cpp
  src/system/ProcessViewer.cpp
  src/system/WorkFolder.cpp
  src/system/FilesFresh.cpp
  src/system/MessagePump.cpp
  src/package/Common.cpp
  src/package/ShellDir.cpp
  src/package/RunTimeDir.cpp
  src/package/AgentLogNotify.cpp
  src/update/VMsgBox.cpp
  src/launcher/StubWinMain.cpp
  src/launcher/StubWinAgent.cpp
)

set(VK_LAUNCHER_SOURCES
  src/launcher/Stub.cpp
  src/launcher/Stub.rc
)

set(VK_PACKER_SOURCES
  tools/pack/Main.cpp
  tools/pack/PackSettings.cpp
  tools/pack/PackList.cpp
  tools/pack/PackBuild.cpp
  tools/pack/PackExtract.cpp
)

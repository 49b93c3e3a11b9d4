// Functions that answer folders: the current folder, the system's folders and
// the user's special folders. Each answer is a native path ending in "/", or
// empty text where the system has no such folder.
#include "engine/vks.h"
#include "platform/paths.h"
#include "platform/registry_store.h"

namespace vks {
namespace {

void functionWorkFolder(VKS& e) { e.functionResult = currentFolder(); }
void functionWindowsFolder(VKS& e) { e.functionResult = windowsFolder(); }
void functionSystemFolder(VKS& e) { e.functionResult = systemFolder(); }
void functionTempFolder(VKS& e) { e.functionResult = tempFolder(); }
VKS_FUNCTION(450, functionWorkFolder);
VKS_FUNCTION(451, functionWindowsFolder);
VKS_FUNCTION(452, functionSystemFolder);
VKS_FUNCTION(453, functionTempFolder);

void functionDesktopFolder(VKS& e) { e.functionResult = specialFolder(0); }
void functionDocumentsFolder(VKS& e) { e.functionResult = specialFolder(5); }
void functionFavouritesFolder(VKS& e) { e.functionResult = specialFolder(6); }
void functionStartMenuFolder(VKS& e) { e.functionResult = specialFolder(11); }
void functionProgramsFolder(VKS& e) { e.functionResult = specialFolder(2); }
void functionSendToFolder(VKS& e) { e.functionResult = specialFolder(9); }
VKS_FUNCTION(454, functionDesktopFolder);
VKS_FUNCTION(455, functionDocumentsFolder);
VKS_FUNCTION(456, functionFavouritesFolder);
VKS_FUNCTION(457, functionStartMenuFolder);
VKS_FUNCTION(458, functionProgramsFolder);
VKS_FUNCTION(460, functionSendToFolder);

// What is put in the start-up folder runs at every log-in: asked through the gate.
void functionStartupFolder(VKS& e) {
    if (e.gate()) e.functionResult = specialFolder(7);
}
VKS_FUNCTION(459, functionStartupFolder);

// The program-files folder as the local-machine settings record it.
void functionProgramFilesFolder(VKS& e) {
    const std::optional<QString> dir = RegistryStore().readText(
        RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
        QStringLiteral("ProgramFilesDir"));
    if (dir) e.functionResult = addBackslash(*dir);
}
VKS_FUNCTION(464, functionProgramFilesFolder);

}  // namespace
}  // namespace vks

// Functions that answer folders: the current folder, the system's folders and
// the user's special folders. Each answer is a native path ending in "/", or
// empty text where the system has no such folder.
#include "engine/vks.h"
#include "platform/paths.h"
#include "platform/registry_store.h"

namespace vks {
namespace {

void functionWorkFolder(Call& c) { c.result = currentFolder(); }
void functionWindowsFolder(Call& c) { c.result = windowsFolder(); }
void functionSystemFolder(Call& c) { c.result = systemFolder(); }
void functionTempFolder(Call& c) { c.result = tempFolder(); }
VKS_FUNCTION(450, functionWorkFolder);
VKS_FUNCTION(451, functionWindowsFolder);
VKS_FUNCTION(452, functionSystemFolder);
VKS_FUNCTION(453, functionTempFolder);

void functionDesktopFolder(Call& c) { c.result = specialFolder(0); }
void functionDocumentsFolder(Call& c) { c.result = specialFolder(5); }
void functionFavouritesFolder(Call& c) { c.result = specialFolder(6); }
void functionStartMenuFolder(Call& c) { c.result = specialFolder(11); }
void functionProgramsFolder(Call& c) { c.result = specialFolder(2); }
void functionSendToFolder(Call& c) { c.result = specialFolder(9); }
VKS_FUNCTION(454, functionDesktopFolder);
VKS_FUNCTION(455, functionDocumentsFolder);
VKS_FUNCTION(456, functionFavouritesFolder);
VKS_FUNCTION(457, functionStartMenuFolder);
VKS_FUNCTION(458, functionProgramsFolder);
VKS_FUNCTION(460, functionSendToFolder);

// What is put in the start-up folder runs at every log-in: asked through the gate.
void functionStartupFolder(Call& c) {
    VKS& e = c.engine;
    if (e.gate()) c.result = specialFolder(7);
}
VKS_FUNCTION(459, functionStartupFolder);

// The program-files folder as the local-machine settings record it.
void functionProgramFilesFolder(Call& c) {
    const std::optional<QString> dir = RegistryStore().readText(
        RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
        QStringLiteral("ProgramFilesDir"));
    if (dir) c.result = addBackslash(*dir);
}
VKS_FUNCTION(464, functionProgramFilesFolder);

}  // namespace
}  // namespace vks

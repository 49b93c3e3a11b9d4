// Opening a library image that is placed inside the program: parts that need
// large libraries (windows, drawing) are loaded only by runs that use them.
#pragma once
#include <QString>

namespace vks {

// dlopen of the image between begin and end; null with *error on failure.
void* openEmbeddedModule(const unsigned char* begin, const unsigned char* end, const char* name, QString* error);
// The entry point of an opened module; null with *error when it is missing.
void* embeddedModuleSymbol(void* handle, const char* symbol, QString* error);

}  // namespace vks

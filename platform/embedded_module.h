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

// Places the library image FILE (a path given by the build) in the program as
// NAME_begin .. NAME_end, for openEmbeddedModule.
#define VKS_EMBED_MODULE(NAME, FILE)                     \
    extern "C" const unsigned char NAME##_begin[];       \
    extern "C" const unsigned char NAME##_end[];         \
    asm(".section .rodata\n"                             \
        ".balign 64\n"                                   \
        ".global " #NAME "_begin\n" #NAME "_begin:\n"     \
        ".incbin \"" FILE "\"\n"                         \
        ".global " #NAME "_end\n" #NAME "_end:\n"         \
        ".previous\n")

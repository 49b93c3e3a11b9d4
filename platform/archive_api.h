// The archive library (reading ZIP, TAR, LZH, CAB, RAR; writing ZIP and TAR),
// opened when the first archive command runs, so that starting a script does
// not load it and the compression libraries it needs.
#pragma once
#include <archive.h>
#include <archive_entry.h>

#include <QString>

namespace vks {

#define VKS_ARCHIVE_FUNCTIONS(X)                                                                      \
    X(archive_error_string) X(archive_filter_bytes)                                                   \
    X(archive_read_new) X(archive_read_support_filter_all) X(archive_read_support_format_all)        \
    X(archive_read_set_format_option) X(archive_read_open_filename) X(archive_read_next_header)      \
    X(archive_read_data_block) X(archive_read_free)                                                   \
    X(archive_write_new) X(archive_write_set_format_zip) X(archive_write_set_format_pax_restricted)  \
    X(archive_write_add_filter_gzip) X(archive_write_add_filter_bzip2) X(archive_write_add_filter_xz) \
    X(archive_write_set_format_option) X(archive_write_open_filename) X(archive_write_header)         \
    X(archive_write_data) X(archive_write_close) X(archive_write_free)                                \
    X(archive_entry_new) X(archive_entry_free) X(archive_entry_clone) X(archive_entry_pathname)      \
    X(archive_entry_pathname_utf8) X(archive_entry_hardlink_utf8) X(archive_entry_symlink_utf8)      \
    X(archive_entry_filetype) X(archive_entry_perm) X(archive_entry_mtime) X(archive_entry_size)     \
    X(archive_entry_set_pathname_utf8) X(archive_entry_set_symlink_utf8) X(archive_entry_set_filetype) \
    X(archive_entry_set_perm) X(archive_entry_set_size) X(archive_entry_set_mtime)

struct ArchiveApi {
#define VKS_ARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
    VKS_ARCHIVE_FUNCTIONS(VKS_ARCHIVE_POINTER)
#undef VKS_ARCHIVE_POINTER
    bool loaded = false;
    QString error;  // why the library could not be opened
};

// The library's functions; `loaded` is false (and `error` says why) when it is missing.
const ArchiveApi& archiveApi();

// While it lives, this thread converts names as UTF-8 text (the archive
// library takes the character set of names from the thread's locale).
class Utf8NamesScope {
public:
    Utf8NamesScope();
    ~Utf8NamesScope();
    Utf8NamesScope(const Utf8NamesScope&) = delete;
    Utf8NamesScope& operator=(const Utf8NamesScope&) = delete;

private:
    void* previous_ = nullptr;
    void* own_ = nullptr;
};

}  // namespace vks

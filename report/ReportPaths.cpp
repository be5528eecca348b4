#include "report/ReportPaths.h"

namespace {

// Length of the path without its extension. Only a dot inside the file name
// counts, and not a leading one (".profile" has no extension).
size_t StemEnd(const std::wstring& path) {
    const size_t nameStart = path.find_last_of(L'\\') == std::wstring::npos ? 0 : path.find_last_of(L'\\') + 1;
    const size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || dot <= nameStart)
        return path.size();
    return dot;
}

}  // namespace

std::wstring ModuleFolderOf(const std::wstring& programPath) {
    const size_t slash = programPath.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : programPath.substr(0, slash + 1);
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring ApplicationNameOf(const std::wstring& programPath) {
    const std::wstring name = FileNameOf(programPath);
    return name.substr(0, StemEnd(name));
}

std::wstring ArchivePathFor(const std::wstring& programPath) {
    return programPath.substr(0, StemEnd(programPath)) + L".zip";
}

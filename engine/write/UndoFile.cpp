#include "engine/write/UndoFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/WinFormat.h"
#include "engine/volume/DurableFile.h"
#include "engine/write/UndoCapture.h"
#include "engine/write/UndoRestore.h"
#include "process/Log.h"

namespace {

[[noreturn]] void ThrowUndoWriteError(const std::string& path, int error) {
    LogErrorA("undo file %s not written, error %d", path.c_str(), error);
    throw SimpleException(FormatW(L"The undo file %s could not be written (%s). Nothing was written to the "
                                  L"volume.",
                                  AnsiToWide(path).c_str(), AnsiToWide(std::strerror(error)).c_str()),
                          SimpleException::kUserMessage);
}

// The undo file read from its start, a buffer at a time.
class FileSource : public undo::Source {
public:
    explicit FileSource(std::FILE* file) : file_(file) {}
    bool Read(uint8_t* bytes, size_t length) override { return std::fread(bytes, 1, length, file_) == length; }
    bool AtEnd() override { return std::fgetc(file_) == EOF && !std::ferror(file_); }
    void Rewind() override { std::rewind(file_); }

private:
    std::FILE* file_;
};

}  // namespace

void WriteUndoFile(const std::string& path, CVolumeDevice* device, const SectorWriteList& writes) {
    UndoCapture capture(device, writes, UndoScope::kEverySector);
    capture.Measure();
    DurableFile file;
    int error = 0;
    if (!file.Create(path, &error))
        ThrowUndoWriteError(path, error);
    capture.Write([&file, &path](const uint8_t* bytes, size_t length) {
        int failure = 0;
        if (!file.Append(bytes, length, &failure))
            ThrowUndoWriteError(path, failure);
    });
    if (!file.Commit(&error))
        ThrowUndoWriteError(path, error);
    LogInfoA("undo file %s written: %I64u records", path.c_str(), capture.Header().records);
}

void RestoreFromUndoFile(const std::string& path, CVolumeDevice* device, const std::string& targetName) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw SimpleException(FormatW(L"Cannot read the undo file %s (%s). Nothing was written.",
                                      AnsiToWide(path).c_str(), AnsiToWide(std::strerror(errno)).c_str()),
                              SimpleException::kUserMessage);
    FileSource stream(file);
    RestoreSource source;
    source.stream = &stream;
    source.name = L"the undo file " + AnsiToWide(path);
    try {
        RestoreFromStream(source, device, AnsiToWide(targetName));
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
}

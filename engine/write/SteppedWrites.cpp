#include "engine/write/SteppedWrites.h"

#include <algorithm>
#include <new>
#include <vector>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/convert/ProgressInforAssist.h"
#include "engine/volume/TransferBuffer.h"
#include "engine/volume/VolumeDevice.h"
#include "engine/write/SectorWriteList.h"
#include "engine/write/SmallWritesCached.h"
#include "engine/write/UndoArea.h"
#include "engine/write/UndoCapture.h"
#include "engine/write/WriteProgress.h"
#include "process/Log.h"

namespace {

struct Stop {
    std::wstring cause;
};

class StepWriter {
public:
    StepWriter(CVolumeDevice* device, const SectorWriteList& writes, const std::wstring& target,
               const WriteStepNames& names)
        : device_(device), writes_(writes), target_(target), names_(names) {}

    void Run(const std::function<int(size_t)>& stepOf, UndoCapture* capture, const undo::Area* area) {
        try {
            if (area) {
                undo::AreaWriter out(device_, *area, target_, names_.original);
                capture->Write([&out](const uint8_t* bytes, size_t length) { out.Put(bytes, length); });
                out.Finish();
            }
            size_t longest = 1;
            for (size_t i = 0; i < writes_.Size(); ++i)
                longest = std::max<size_t>(longest, writes_.RunOf(i).count);
            TransferBuffer buffer(longest * 512, !device_->cacheWrites);
            for (size_t i = 0; i < writes_.Size();) {
                const int step = stepOf(i);
                for (; i < writes_.Size() && stepOf(i) == step; ++i)
                    Write(i, buffer.data());
                if (!device_->Flush())
                    throw Stop{FormatW(L"Flushing the writes to %s failed", target_.c_str())};
                LogDebugA("written and flushed: step %d", step);
            }
        } catch (const Stop& stop) {
            Stopped(stop.cause);
        } catch (const std::bad_alloc&) {
            LogErrorA("writing stopped: out of memory");
            Stopped(FormatW(L"There was not enough memory to go on writing to %s", target_.c_str()));
        }
    }

private:
    void Write(size_t index, uint8_t* buffer) {
        const SectorRun run = writes_.RunOf(index);
        if (!writes_.IntoFree(index))
            touched_ = true;
        writes_.Contents(index, buffer);
        if (device_->WriteSectors(buffer, run.sector, run.count))
            return;
        LogErrorA("writing sectors %I64u to %I64u failed", run.sector, run.sector + run.count - 1);
        throw Stop{FormatW(L"Writing to %s failed", target_.c_str())};
    }

    [[noreturn]] void Stopped(const std::wstring& cause) const {
        if (!touched_)
            throw SimpleException(FormatW(L"%s, so the conversion stopped before it changed anything %s uses: %s "
                                          L"is still the %s volume it was.",
                                          cause.c_str(), names_.original, target_.c_str(), names_.original),
                                  SimpleException::kUserMessage);
        throw SimpleException(FormatW(L"%s, so the conversion stopped half-way: %s is partly converted, neither "
                                      L"the %s volume it was nor an %s volume.",
                                      cause.c_str(), target_.c_str(), names_.original, names_.result),
                              SimpleException::kPartlyConverted);
    }

    CVolumeDevice* device_;
    const SectorWriteList& writes_;
    std::wstring target_;
    WriteStepNames names_;
    bool touched_ = false;
};

}  // namespace

void WriteInSteps(CVolumeDevice* device, const SectorWriteList& writes, const std::function<int(size_t)>& stepOf,
                  UndoCapture* capture, const undo::Area* area, ProgressInforAssist* assist,
                  const std::wstring& target, const WriteStepNames& names) {
    uint64_t sectors = TotalSectors(writes);
    if (area)
        for (const undo::SectorSpan& run : area->runs)
            sectors += run.count;
    {
        const SmallWritesCached cached(device, sectors);
        ProgressArm progress(device, assist, static_cast<int64_t>(sectors));
        StepWriter(device, writes, target, names).Run(stepOf, capture, area);
    }
    assist->base = assist->base + assist->span;
    assist->span = 0.0f;
    assist->sink->SetProgress(assist->base);
}

#include "engine/convert/fat32_to_ntfs/TailMove.h"

#include <utility>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/WinFormat.h"
#include "engine/volume/VolumeDevice.h"
#include "process/Log.h"

using ntfs::ClusterRun;
using ntfs::WriteItem;

namespace {

std::wstring PathText(const std::u16string& path) {
    std::wstring text;
    for (char16_t unit : path)
        text.push_back(static_cast<wchar_t>(unit));
    return text;
}

void MoveItem(CVolumeDevice* device, WriteItem& item, const std::u16string& path, uint32_t clusterBytes,
              ClusterUse& use, std::vector<MovedData>* moved) {
    const uint64_t end = use.ClusterCount();
    std::vector<ClusterRun> runs;
    for (const ClusterRun& run : item.runs) {
        if (run.lcn + run.count <= end) {
            runs.push_back(run);
            continue;
        }
        const uint64_t keep = run.lcn < end ? end - run.lcn : 0;
        if (keep > 0)
            runs.push_back({run.lcn, keep});
        const uint64_t count = run.count - keep;
        const uint64_t unitsPerCluster = clusterBytes / 512;
        MovedData data;
        data.bytes.resize(count * clusterBytes);
        const uint64_t from = (run.lcn + keep) * unitsPerCluster;
        if (!device->ReadSectors(data.bytes.data(), from, count * unitsPerCluster)) {
            LogErrorA("reading sectors %I64u to %I64u failed", from, from + count * unitsPerCluster - 1);
            throw SimpleException(FormatW(L"The data of %s could not be read. Nothing was written.",
                                          PathText(path).c_str()),
                                  SimpleException::kUserMessage);
        }
        std::vector<ClusterRun> to = use.TakeHighest(count);
        if (to.empty())
            throw SimpleException(FormatW(L"There is no free cluster to move the end of %s to, off the volume's "
                                          L"last sector where NTFS keeps a copy of its boot sector. Nothing was "
                                          L"written.",
                                          PathText(path).c_str()),
                                  SimpleException::kUserMessage);
        size_t offset = 0;
        for (const ClusterRun& target : to) {
            MovedData piece;
            piece.sector = target.lcn * unitsPerCluster;
            piece.bytes.assign(data.bytes.begin() + offset, data.bytes.begin() + offset + target.count * clusterBytes);
            offset += target.count * clusterBytes;
            moved->push_back(std::move(piece));
            if (!runs.empty() && runs.back().lcn + runs.back().count == target.lcn)
                runs.back().count += target.count;
            else
                runs.push_back(target);
        }
        LogInfoA("moved %I64u clusters of data off the volume's end", count);
    }
    item.runs = std::move(runs);
}

}  // namespace

std::vector<MovedData> MoveTailClusters(CVolumeDevice* device, WriteItem& root, uint32_t clusterBytes,
                                        ClusterUse& use) {
    std::vector<MovedData> moved;
    struct Visit {
        WriteItem* item;
        std::u16string path;
    };
    std::vector<Visit> stack{{&root, u""}};
    while (!stack.empty()) {
        Visit visit = std::move(stack.back());
        stack.pop_back();
        MoveItem(device, *visit.item, visit.path, clusterBytes, use, &moved);
        for (WriteItem& child : visit.item->children)
            stack.push_back({&child, visit.path + u"/" + child.name});
    }
    return moved;
}

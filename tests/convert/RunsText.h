#pragma once
// LCN runs as "[lcn+count]..." text, so that a failed comparison shows both lists.
#include <string>
#include <vector>

#include "engine/ntfs/WriteInput.h"

inline std::string RunsText(const std::vector<ntfs::ClusterRun>& runs) {
    std::string text;
    for (const ntfs::ClusterRun& run : runs)
        text += "[" + std::to_string(run.lcn) + "+" + std::to_string(run.count) + "]";
    return text;
}

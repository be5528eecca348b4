#include "engine/write/WriteJournal.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

typedef CWriteJournal::Run Run;
static_assert(sizeof(Run) == 24, "a run is 24 bytes, as the header says");

// Clusters are at most 64 KiB, so a cluster's kept bytes fit with room.
const uint32_t kMaxStoredBytes = (1u << 24) - 1;

// The length of data without its trailing zeros.
uint32_t WithoutTrailingZeros(const uint8_t* data, uint32_t bytes) {
    while (bytes > 0 && data[bytes - 1] == 0)
        --bytes;
    return bytes;
}

uint64_t End(const Run& run) { return uint64_t{run.cluster} + run.count; }

bool Zeros(const Run& run) { return run.kind == CWriteJournal::kBytes && run.storedBytes == 0; }

// Whether count clusters from cluster, of kind with storedBytes and (for
// recipes) recipe first, start where run ends and can join it as one run.
bool Continues(const Run& run, uint32_t cluster, uint32_t kind, uint32_t storedBytes, uint64_t recipe,
               uint32_t count) {
    if (End(run) != cluster || run.kind != kind || run.storedBytes != storedBytes ||
        uint64_t{run.count} + count > UINT32_MAX)
        return false;
    if (kind == CWriteJournal::kRecipe)
        return recipe == run.recipe + run.count;
    return Zeros(run);
}

bool Continues(const Run& run, const Run& next) {
    return Continues(run, next.cluster, next.kind, next.storedBytes, next.recipe, next.count);
}

void Append(std::vector<Run>& runs, const Run& run) {
    if (!runs.empty() && Continues(runs.back(), run))
        runs.back().count += run.count;
    else
        runs.push_back(run);
}

// count clusters of run from the one at pos on.
Run PieceOf(const Run& run, uint64_t pos, uint64_t count) {
    Run piece = run;
    piece.cluster = static_cast<uint32_t>(pos);
    piece.count = static_cast<uint32_t>(count);
    if (run.kind == CWriteJournal::kRecipe)
        piece.recipe = run.recipe + (pos - run.cluster);
    return piece;
}

bool Earlier(const Run& a, const Run& b) { return a.cluster < b.cluster || (a.cluster == b.cluster && a.order < b.order); }

// Sorts by cluster, then recording. The recordings mostly ascend (chains
// are handed out in cluster order) with a few restarts: the ascending
// stretches are merged pairwise, a pass for each doubling.
void SortRecordings(std::vector<Run>& runs) {
    std::vector<size_t> bounds{0};
    for (size_t i = 1; i < runs.size(); ++i)
        if (Earlier(runs[i], runs[i - 1]))
            bounds.push_back(i);
    bounds.push_back(runs.size());
    while (bounds.size() > 2) {
        std::vector<size_t> merged{0};
        for (size_t k = 0; k + 1 < bounds.size(); k += 2) {
            if (k + 2 < bounds.size()) {
                std::inplace_merge(runs.begin() + bounds[k], runs.begin() + bounds[k + 1],
                                   runs.begin() + bounds[k + 2], Earlier);
                merged.push_back(bounds[k + 2]);
            } else {
                merged.push_back(bounds[k + 1]);
            }
        }
        bounds.swap(merged);
    }
}

// A kept head with no recording before it: the head of its own recipe.
Run HeadOfRecipe(const Run& head) {
    Run run = head;
    run.kind = CWriteJournal::kRecipe;
    return run;
}

// The sorted recordings as runs where the latest recording of each cluster
// wins: a sweep over the clusters with the recordings that cover the
// current one in a heap, the latest on top.
std::vector<Run> Overlay(const std::vector<Run>& sorted) {
    std::vector<Run> runs;
    std::vector<uint32_t> heap;
    const auto older = [&sorted](uint32_t a, uint32_t b) { return sorted[a].order < sorted[b].order; };
    const auto pop = [&]() {
        std::pop_heap(heap.begin(), heap.end(), older);
        heap.pop_back();
    };
    size_t next = 0;
    uint64_t pos = 0;
    while (next < sorted.size() || !heap.empty()) {
        if (heap.empty())
            pos = std::max<uint64_t>(pos, sorted[next].cluster);
        for (; next < sorted.size() && sorted[next].cluster <= pos; ++next) {
            heap.push_back(static_cast<uint32_t>(next));
            std::push_heap(heap.begin(), heap.end(), older);
        }
        while (!heap.empty() && End(sorted[heap.front()]) <= pos)
            pop();
        if (heap.empty())
            continue;
        const Run& top = sorted[heap.front()];
        if (top.kind != CWriteJournal::kHead) {
            uint64_t end = End(top);
            if (next < sorted.size())
                end = std::min<uint64_t>(end, sorted[next].cluster);
            Append(runs, PieceOf(top, pos, end - pos));
            pos = end;
            continue;
        }
        // Kept heads, each one cluster long, cut the latest recording
        // before them; one with none before it is its own recipe's head.
        const uint32_t order = top.order;
        uint32_t bytes = top.storedBytes;
        Run earliestHead = top;
        while (!heap.empty() && (sorted[heap.front()].kind == CWriteJournal::kHead || End(sorted[heap.front()]) <= pos)) {
            const Run& head = sorted[heap.front()];
            if (End(head) > pos) {
                bytes = std::min<uint32_t>(bytes, head.storedBytes);
                earliestHead = head;
            }
            pop();
        }
        Run piece = heap.empty() ? HeadOfRecipe(earliestHead) : PieceOf(sorted[heap.front()], pos, 1);
        piece.storedBytes = std::min<uint32_t>(piece.storedBytes, bytes);
        if (Zeros(piece))
            piece.bytes = nullptr;
        piece.order = order;
        Append(runs, piece);
        pos += 1;
    }
    return runs;
}

}  // namespace

void CWriteJournal::Add(uint32_t cluster, Kind kind, uint32_t storedBytes, uint64_t recipe, const uint8_t* bytes) {
    // Most recordings continue the one before: the next cluster of a file.
    if (!log_.empty() && Continues(log_.back(), cluster, kind, storedBytes, recipe, 1)) {
        ++log_.back().count;
        return;
    }
    if (recordings_ == UINT32_MAX)
        throw std::length_error("too many cluster recordings");
    log_.emplace_back();
    Run& run = log_.back();
    run.cluster = cluster;
    run.count = 1;
    run.storedBytes = storedBytes;
    run.kind = kind;
    run.order = recordings_++;
    if (kind == kBytes)
        run.bytes = storedBytes ? bytes : nullptr;
    else
        run.recipe = recipe;
}

void CWriteJournal::RecordRecipe(uint32_t cluster, uint64_t recipe, uint32_t keptBytes) {
    if (keepContents_)
        Add(cluster, kRecipe, std::min(keptBytes, kMaxStoredBytes), recipe, nullptr);
    else
        Add(cluster, kBytes, 0, 0, nullptr);
}

void CWriteJournal::KeepHead(uint32_t cluster, uint32_t bytes, uint64_t recipe) {
    // Resolved when the journal is sealed, where the recordings before it
    // are known in cluster order: a head never joins another recording.
    if (keepContents_)
        Add(cluster, kHead, std::min(bytes, kMaxStoredBytes), recipe, nullptr);
    else
        Add(cluster, kBytes, 0, 0, nullptr);
}

void CWriteJournal::Record(uint32_t cluster, const uint8_t* data, uint32_t bytes) {
    const uint32_t stored = keepContents_ ? WithoutTrailingZeros(data, bytes) : 0;
    if (stored == 0) {
        Add(cluster, kBytes, 0, 0, nullptr);
        return;
    }
    if (stored > kMaxStoredBytes || stored > kChunkBytes)
        throw std::length_error("a recorded cluster longer than a chunk");
    if (stored > kChunkBytes - used_) {
        chunks_.emplace_back(new PageBuffer);
        chunks_.back()->Allocate(kChunkBytes);
        used_ = 0;
    }
    uint8_t* copy = static_cast<uint8_t*>(chunks_.back()->Get()) + used_;
    std::memcpy(copy, data, stored);
    used_ += stored;
    held_ += stored;
    Add(cluster, kBytes, stored, 0, copy);
}

void CWriteJournal::RecordKept(uint32_t cluster, const uint8_t* data, uint32_t bytes) {
    const uint32_t stored = keepContents_ ? WithoutTrailingZeros(data, bytes) : 0;
    if (stored > kMaxStoredBytes)
        throw std::length_error("a recorded cluster longer than a cluster can be");
    Add(cluster, kBytes, stored, 0, data);
}

void CWriteJournal::Seal() const {
    if (log_.empty())
        return;
    // What was sealed before counts as the earliest recordings.
    log_.insert(log_.begin(), runs_.begin(), runs_.end());
    runs_ = std::vector<Run>();
    SortRecordings(log_);
    bool overlaps = false;
    for (size_t i = 1; i < log_.size() && !overlaps; ++i)
        overlaps = log_[i].cluster < End(log_[i - 1]);
    if (overlaps) {
        runs_ = Overlay(log_);
        log_ = std::vector<Run>();
        return;
    }
    // Every cluster recorded once (the usual case): the runs are the
    // recordings, joined where they continue one another, in place.
    size_t kept = 0;
    for (size_t i = 0; i < log_.size(); ++i) {
        const Run run = log_[i].kind == kHead ? HeadOfRecipe(log_[i]) : log_[i];
        if (kept > 0 && Continues(log_[kept - 1], run))
            log_[kept - 1].count += run.count;
        else
            log_[kept++] = run;
    }
    log_.resize(kept);
    if (kept < log_.capacity() / 2)
        log_.shrink_to_fit();
    runs_.swap(log_);
}

const std::vector<Run>& CWriteJournal::Runs() const {
    Seal();
    return runs_;
}

size_t CWriteJournal::RunOf(uint32_t cluster) const {
    const std::vector<Run>& runs = Runs();
    auto after = std::upper_bound(runs.begin(), runs.end(), cluster,
                                  [](uint32_t c, const Run& run) { return c < run.cluster; });
    if (after == runs.begin() || cluster - (after - 1)->cluster >= (after - 1)->count)
        return runs.size();
    return static_cast<size_t>(after - 1 - runs.begin());
}

bool CWriteJournal::Holds(uint32_t cluster) const { return RunOf(cluster) < runs_.size(); }

void CWriteJournal::Fill(size_t run, uint32_t offset, uint32_t count, uint8_t* out, uint32_t clusterBytes,
                         uint32_t* nonZero) const {
    const std::vector<Run>& runs = Runs();
    for (uint32_t done = 0; done < count;) {
        if (run >= runs.size() || offset >= runs[run].count)
            throw std::logic_error("a fill of clusters the journal does not hold");
        const Run& at = runs[run];
        const uint32_t n = std::min(count - done, at.count - offset);
        uint8_t* cluster = out + static_cast<size_t>(done) * clusterBytes;
        const uint32_t stored = std::min<uint32_t>(at.storedBytes, clusterBytes);
        if (at.kind == kRecipe) {
            if (!maker_)
                throw std::logic_error("a recipe without a maker");
            maker_->Make(at.recipe + offset, n, cluster);
        }
        for (uint32_t k = 0; k < n; ++k, cluster += clusterBytes) {
            const uint32_t dirty = at.kind == kRecipe ? clusterBytes
                                   : nonZero          ? std::min(nonZero[done + k], clusterBytes)
                                                      : clusterBytes;
            if (at.kind == kBytes && stored > 0)
                std::memcpy(cluster, at.bytes, stored);
            if (dirty > stored)
                std::memset(cluster + stored, 0, dirty - stored);
            if (nonZero)
                nonZero[done + k] = stored;
        }
        done += n;
        if (done < count && (run + 1 >= runs.size() || runs[run + 1].cluster != End(at)))
            throw std::logic_error("a fill across clusters the journal does not hold");
        ++run;
        offset = 0;
    }
}

bool CWriteJournal::Read(uint32_t cluster, uint8_t* data, uint32_t clusterBytes) const {
    const size_t run = RunOf(cluster);
    if (run == runs_.size())
        return false;
    Fill(run, cluster - runs_[run].cluster, 1, data, clusterBytes, nullptr);
    return true;
}

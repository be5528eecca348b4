// A chain of folders far deeper than a call stack, described and freed on
// a thread of a 1 MiB stack: a recursion per level (describing, or freeing
// the WriteItem tree) would run out of it.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

#include "engine/convert/fat32_to_ntfs/DescribeVolume.h"
#include "engine/convert/fat32_to_ntfs/LcnRuns.h"
#include "tests/convert/TestFatVolume.h"

namespace {

void* RunBody(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return nullptr;
}

void OnSmallStack(std::function<void()> body) {
    pthread_attr_t attributes;
    ASSERT_EQ(0, pthread_attr_init(&attributes));
    ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, 1024 * 1024));
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(&thread, &attributes, RunBody, &body));
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(DeepTreeTest, DescribedAndFreedWithoutRecursion) {
    const uint32_t depth = 100000;
    TestVolume test(512, 1, 4096, depth + 10);
    uint32_t parent = 0;
    for (uint32_t level = 0; level < depth; ++level)
        parent = test.Add(parent, u"", "D          ", 0x10, 0, {{3 + level, 1}});
    uint32_t levels = 0;
    uint64_t structureClusters = 0, again = 0;
    OnSmallStack([&] {
        FatToNtfsDescription description = DescribeFatVolume(test.volume, 512, test.Sectors());
        for (const ntfs::WriteItem* item = &description.input.root; !item->children.empty();
             item = &item->children[0])
            ++levels;
        structureClusters = ClustersIn(description.fatStructures);
        // Given another's place, a description frees its own tree the same way.
        description = DescribeFatVolume(test.volume, 512, test.Sectors());
        again = ClustersIn(description.fatStructures);
    });
    EXPECT_EQ(depth, levels);
    // The reserved area and FATs past $Boot (sectors 16 to 4095), the root and every folder.
    EXPECT_EQ(4080u + 1 + depth, structureClusters);
    EXPECT_EQ(structureClusters, again);
}

}  // namespace

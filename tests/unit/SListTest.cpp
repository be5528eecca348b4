#include <gtest/gtest.h>

#include <vector>

#include "common/SList.h"

namespace {

// Records its destruction, so that ownership can be checked.
struct Item {
    Item(int value, std::vector<int>* destroyed) : value(value), destroyed(destroyed) {}
    virtual ~Item() { destroyed->push_back(value); }
    int value;
    std::vector<int>* destroyed;
};

struct Fixture {
    std::vector<int> destroyed;
    CSList<Item> list;
    Item* items[4];
    Fixture() {
        for (int i = 0; i < 4; ++i) {
            items[i] = new Item(i, &destroyed);
            list.InsertEntry(items[i]);
        }
    }
    std::vector<int> Values() {
        std::vector<int> values;
        for (CSList<Item>::Node* node = list.head; node; node = node->next)
            values.push_back(node->item->value);
        return values;
    }
};

TEST(SListTest, RemoveFixesHeadTailAndCount) {
    const struct {
        const char* why;
        int remove;
        std::vector<int> left;
    } kCases[] = {
        {"head", 0, {1, 2, 3}},
        {"middle", 2, {0, 1, 3}},
        {"tail", 3, {0, 1, 2}},
    };
    for (const auto& c : kCases) {
        Fixture f;
        ASSERT_TRUE(f.list.RemoveEntry(f.items[c.remove])) << c.why;
        EXPECT_EQ(std::vector<int>{c.remove}, f.destroyed) << c.why;
        EXPECT_EQ(3, f.list.GetCount()) << c.why;
        EXPECT_EQ(c.left, f.Values()) << c.why;
        EXPECT_EQ(c.left.back(), f.list.tail->item->value) << c.why;
        // Appending after a removal links from the right tail.
        f.list.InsertEntry(new Item(9, &f.destroyed));
        EXPECT_EQ(9, f.Values().back()) << c.why;
        EXPECT_EQ(4, f.list.GetCount()) << c.why;
    }
}

TEST(SListTest, RemoveOfAForeignItemChangesNothing) {
    Fixture f;
    std::vector<int> ignored;
    Item stranger(7, &ignored);
    EXPECT_FALSE(f.list.RemoveEntry(&stranger));
    EXPECT_EQ(4, f.list.GetCount());
    EXPECT_TRUE(f.destroyed.empty());
}

TEST(SListTest, ClearAndDestructionDestroyEveryItem) {
    std::vector<int> destroyed;
    {
        Fixture f;
        f.list.RemoveAll();
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), f.destroyed);
        EXPECT_EQ(0, f.list.GetCount());
        EXPECT_EQ(nullptr, f.list.head);
        EXPECT_EQ(nullptr, f.list.tail);
        f.list.InsertEntry(new Item(5, &destroyed));
    }
    EXPECT_EQ(std::vector<int>{5}, destroyed);
}

}  // namespace

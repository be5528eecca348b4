// Sorting by each column type through header clicks, the tie rule, and the
// merge sort against the standard library's stable sort.
#include <algorithm>
#include <random>

#include "tests/ui/ListFixture.h"
#include "ui/controls/RowSort.h"

namespace {

using SortByHeaderTest = ListFixture;

TEST_F(SortByHeaderTest, EachColumnTypeBothDirectionsWithTheTieRule) {
  Build(FourRows());
  // Ascending: smallest key first, equal keys with the later model row first;
  // descending is the exact reverse.
  const struct {
    const char* why;
    int column;
    std::vector<int> ascending;
  } kCases[] = {
      {"text by code unit: upper case before lower case", kName, {1, 3, 2, 0}},
      {"sizes 100 tie between rows 0 and 2", kTotal, {3, 1, 2, 0}},
      {"file-system codes 4 tie between rows 0 and 2", kFsCode, {1, 3, 2, 0}},
      {"numbers 5 tie between rows 0 and 1", kNumber, {2, 1, 0, 3}},
      {"times 100 tie between rows 1 and 3", kTime, {2, 3, 1, 0}},
      {"custom values through the formatter, 1 ties rows 1 and 3", kCustom, {3, 1, 0, 2}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    ClickHeader(c.column);
    ASSERT_EQ(Body().SortColumn(), Body().m_columns[c.column]);
    EXPECT_TRUE(Body().IsAscending());
    EXPECT_EQ(ShownOrder(), c.ascending);
    ClickHeader(c.column);
    EXPECT_FALSE(Body().IsAscending());
    std::vector<int> descending(c.ascending.rbegin(), c.ascending.rend());
    EXPECT_EQ(ShownOrder(), descending);
  }
}

TEST_F(SortByHeaderTest, TextOrderIsCaseSensitiveByCodeUnit) {
  Build({{L"apple", L"", 0, 0, 0, 0, 0},
         {L"Zebra", L"", 0, 0, 0, 0, 0},
         {L"\u00c4rger", L"", 0, 0, 0, 0, 0},
         {L"Apple", L"", 0, 0, 0, 0, 0}});
  ClickHeader(kName);
  // 'A' 0x41 < 'Z' 0x5A < 'a' 0x61 < U+00C4: no locale folding.
  EXPECT_EQ(ShownOrder(), (std::vector<int>{3, 1, 0, 2}));
}

TEST_F(SortByHeaderTest, TimeCellsShowLocalTimeAndNothingForZero) {
  Build(FourRows());
  IListModel& model = *m_model;
  EXPECT_EQ(ColumnCellText(model, *Body().m_columns[kTime], 2), L"");
  const std::wstring shown = ColumnCellText(model, *Body().m_columns[kTime], 0);
  ASSERT_EQ(shown.size(), 19u) << "yyyy-mm-dd hh:mm:ss";
  EXPECT_EQ(shown.substr(0, 9), L"2001-09-0");  // 2001-09-09 01:46:40 UTC in any zone
  EXPECT_EQ(ColumnCellText(model, *Body().m_columns[kTotal], 0), L"100.0 B");
  EXPECT_EQ(ColumnCellText(model, *Body().m_columns[kFsCode], 1), L"NTFS");
  EXPECT_EQ(ColumnCellText(model, *Body().m_columns[kNumber], 2), L"-3");
  EXPECT_EQ(ColumnCellText(model, *Body().m_columns[kCustom], 2), L"#3");
}

// Many rows with few distinct keys: the merge sort has to agree with a
// stable sort by (key, model index) in the documented directions.
TEST(RowSortTest, MergeSortAgreesWithStandardStableSort) {
  std::mt19937 random(7);
  std::vector<TestRow> rows;
  for (int i = 0; i < 301; ++i)
    rows.push_back({L"", L"", static_cast<int64_t>(random() % 9) - 4, 0, 0, 0, 0});
  TestModel model(rows);
  ListColumn size;
  size.type = ColumnSize;
  for (bool ascending : {true, false}) {
    std::vector<int> expected(rows.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      if (rows[a].total != rows[b].total) return ascending ? rows[a].total < rows[b].total : rows[a].total > rows[b].total;
      return ascending ? a > b : a < b;
    });
    EXPECT_EQ(BuildDisplayOrder(model, size, ascending), expected) << (ascending ? "ascending" : "descending");
  }
}

// Group header rows split the sort: each run between them is sorted alone.
class GroupedModel : public TestModel {
 public:
  using TestModel::TestModel;
  bool IsGroupRow(int row) override { return row == 2; }
};

TEST(RowSortTest, GroupRowsStayAndSplitTheRuns) {
  GroupedModel model({{L"", L"", 5, 0, 0, 0, 0},
                      {L"", L"", 9, 0, 0, 0, 0},
                      {L"", L"", 0, 0, 0, 0, 0},
                      {L"", L"", 1, 0, 0, 0, 0},
                      {L"", L"", 3, 0, 0, 0, 0}});
  ListColumn size;
  size.type = ColumnSize;
  EXPECT_EQ(BuildDisplayOrder(model, size, false), (std::vector<int>{1, 0, 2, 4, 3}));
}

}  // namespace

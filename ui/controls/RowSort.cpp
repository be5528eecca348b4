/*
 * Orders row indexes for display without moving anything in the model. BuildDisplayOrder gathers
 * the rows between group headers, MergeSortRows sorts each batch, and IsRowBefore decides each
 * pair through CompareColumnKeys.
 */
#include "ui/controls/RowSort.h"

#include "ui/controls/ListModel.h"

bool IsRowBefore(IListModel& model, const ListColumn& column, bool ascending, int a, int b) {
  // Stays true both ways round for a column without a key. The merge then finds no row that must
  // go first, and the model order survives in either direction.
  bool beforeDescending = true;
  if (column.type >= ColumnText && column.type <= ColumnTime) {
    const int order = CompareColumnKeys(model, column, a, b);
    beforeDescending = order != 0 ? order > 0 : a < b;
  }
  // With equal keys in rows 2 and 5, descending puts 2 first and ascending puts 5 first.
  return ascending ? !beforeDescending : beforeDescending;
}

namespace {
// Sorts the half-open range [begin, end). The scratch vector must be as long as rows, because both
// are indexed by the same positions.
void MergeSortRange(IListModel& model, const ListColumn& column, bool ascending, std::vector<int>& rows,
                    std::vector<int>& scratch, size_t begin, size_t end) {
  if (end - begin < 2) return;
  const size_t middle = begin + (end - begin) / 2;
  MergeSortRange(model, column, ascending, rows, scratch, begin, middle);
  MergeSortRange(model, column, ascending, rows, scratch, middle, end);
  size_t left = begin, right = middle, out = begin;
  while (left < middle && right < end) {
    // The left run wins unless the right row must go first: stable.
    if (IsRowBefore(model, column, ascending, rows[right], rows[left]) &&
        !IsRowBefore(model, column, ascending, rows[left], rows[right]))
      scratch[out++] = rows[right++];
    else
      scratch[out++] = rows[left++];
  }
  while (left < middle) scratch[out++] = rows[left++];
  while (right < end) scratch[out++] = rows[right++];
  // The merged run must be back in rows before returning, since the calling level merges from
  // there.
  for (size_t i = begin; i < end; ++i) rows[i] = scratch[i];
}
}  // namespace

void MergeSortRows(IListModel& model, const ListColumn& column, bool ascending, std::vector<int>& rows) {
  std::vector<int> scratch(rows.size());
  MergeSortRange(model, column, ascending, rows, scratch, 0, rows.size());
}

std::vector<int> BuildDisplayOrder(IListModel& model, const ListColumn& column, bool ascending) {
  std::vector<int> order;
  std::vector<int> collected;
  auto flush = [&] {
    MergeSortRows(model, column, ascending, collected);
    order.insert(order.end(), collected.begin(), collected.end());
    collected.clear();
  };
  const int count = model.GetCount();
  for (int row = 0; row < count; ++row) {
    if (model.IsGroupRow(row)) {
      // Sorting the batch before adding the header keeps those rows above it: with headers at 0
      // and 3, and row 2 sorting before row 1, rows 0 to 4 come out as 0, 2, 1, 3, 4.
      flush();
      order.push_back(row);
    } else {
      collected.push_back(row);
    }
  }
  // Rows after the last header, or all rows when there are no headers, are still waiting here.
  flush();
  return order;
}

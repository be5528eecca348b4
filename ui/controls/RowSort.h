#pragma once
#include <vector>

#include "ui/controls/ListColumn.h"

class IListModel;

// Whether model row a goes before row b when sorting by `column`. Descending
// puts the greater key first and breaks ties by the smaller row index;
// ascending is the exact mirror (smaller key first, ties by the greater
// index). A column without a key answers true for every pair descending.
bool IsRowBefore(IListModel& model, const ListColumn& column, bool ascending, int a, int b);

// Stable merge sort of row indexes by IsRowBefore.
void MergeSortRows(IListModel& model, const ListColumn& column, bool ascending, std::vector<int>& rows);

// The display order of all model rows: the rows between group header rows
// are sorted, group headers stay where they are.
std::vector<int> BuildDisplayOrder(IListModel& model, const ListColumn& column, bool ascending);

/*
 * Supplies neutral answers, so a model overrides only what its rows have; the default setters
 * discard the value.
 */
#include "ui/controls/ListModel.h"

bool IListModel::IsGroupRow(int) { return false; }
bool IListModel::ShowsFirstColumnsOnly(int) { return false; }
std::wstring IListModel::GetText(int, int) { return std::wstring(); }
int64_t IListModel::GetInt64(int, int) { return 0; }
int IListModel::GetFileSystemCode(int, int) { return 0; }
int IListModel::GetRowValue(int) { return 0; }
int IListModel::GetCustomValue(int, int) { return 0; }
// Minus one, not zero, so a number column without an override shows "-1".
int IListModel::GetFlags(int, int) { return -1; }
int64_t IListModel::GetTime(int, int) { return 0; }
void IListModel::SetFlags(int, int, int) {}
bool IListModel::IsPinned(int) { return false; }
int IListModel::GetImageIndex(int) { return -1; }
int IListModel::GetRowCheck(int) { return -1; }
void IListModel::SetRowCheck(int, int) {}
// Equal parts of 30 give a dark grey, 0x1E1E1E.
IListModel::Colour IListModel::GetTextColor(int, int) { return 30 | (30 << 8) | (30 << 16); }

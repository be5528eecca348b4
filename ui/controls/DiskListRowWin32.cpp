/*
 * Draws the selection band first and then the cells on top of it. Column edges are read from the
 * header's buttons, so cells line up with the headings, and hidden columns or those outside the
 * clip are skipped.
 */
#include "ui/controls/DiskListRow.h"

#include "ui/controls/ColHeadBtn.h"
#include "ui/controls/DiskListCell.h"
#include "ui/controls/DiskListCtrlInner.h"
#include "ui/controls/ListColumn.h"
#include "ui/controls/ListModel.h"

void CDiskListRow::Draw(Gdiplus::Graphics& graphics, const RECT& clip) {
  CDiskListRowBase::Draw(graphics, clip);
  IListModel* model = m_body->Model();
  const bool firstColumnsOnly = model->ShowsFirstColumnsOnly(m_row);
  CColumnHeadCtrl& header = m_body->Header();
  for (size_t i = 0; i < header.ButtonCount(); ++i) {
    const CColHeadBtn* button = header.ButtonAt(i);
    if (!button->m_visible) continue;
    if (button->m_rect.right <= clip.left || button->m_rect.left >= clip.right) continue;
    const ListColumn* column = button->m_column;
    // For such rows only the columns with ids 0 and 1 are drawn.
    if (firstColumnsOnly && column->id > 1) continue;
    const RECT cellRect = {button->m_rect.left, m_top, button->m_rect.right, m_top + m_height};
    const int imageIndex = column->id == 0 ? model->GetImageIndex(m_row) : -1;
    CDiskListCell cell(column, m_row, cellRect, m_body, imageIndex);
    cell.Draw(graphics);
  }
}

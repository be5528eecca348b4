#pragma once
#include <windows.h>

// What the volume list control tells the window that owns it. wParam is the
// list control's id; lParam the model row index unless said otherwise.
enum : UINT {
  WM_DISKLIST_DBLCLK = 0x631,     // wParam: id in the high word, 1 in the low word
  WM_DISKLIST_RCLICK = 0x1C39,    // the row was right-clicked (and selected)
  WM_DISKLIST_RETURN = 0x1C3A,    // Enter with a row selected
  WM_DISKLIST_BACK = 0x1C3B,      // Backspace; lParam 0
  WM_DISKLIST_SELCHANGE = 0x1C3C, // the selection changed to this row
};

// WM_NOTIFY code sent while painting, after a row's picture is drawn.
const UINT DLN_IMAGEDRAWN = 101;
struct DiskListImageNotify {
  NMHDR header;     // the list control's window, its id, DLN_IMAGEDRAWN
  int row;          // model row index
  RECT imageRect;   // where the picture went, in the body's client coordinates
  int controlId;
};

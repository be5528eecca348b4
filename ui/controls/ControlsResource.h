#pragma once
// Resource ids of the controls (ui/controls/Controls.rc).

// Left-right pointer over a column divider.
#define IDC_COLUMN_RESIZE 130
// The row pictures of the volume list: a strip of square 48-pixel disks.
#define DISK_TYPE_ICON_NAME "DiskTypeIcon.png"
#define DISK_TYPE_ICON_TYPE "PNG"

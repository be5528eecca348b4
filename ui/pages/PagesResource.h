#pragma once
// Resource ids of the wizard's pages (ui/pages/Pages.rc). All bitmaps use
// pure green, RGB(0,255,0), as their transparent colour.

#define IDB_HOME_TITLE 129       // home page: the product title, top left of the band
#define IDB_HOME_BANNER 130      // home page: the picture centred under the title
#define IDB_HOME_CHOOSE 131      // home page: the "choose a direction" caption above the buttons
#define IDB_TO_FAT32_BUTTON 132  // home page: face of the NTFS-to-FAT32 button (command 132)
#define IDB_TO_NTFS_BUTTON 133   // home page: face of the FAT-to-NTFS button (command 133)
#define IDB_PAGE_ICON 134        // conversion page: the 16-pixel page icon

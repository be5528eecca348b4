#pragma once
// Resource ids of the error report.

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDI_REPORT_PROGRAM_ICON 128  // the program's own icon
// Header check images: empty, unchecked, checked. Not 129: the program's
// resource script also holds the home page's pictures 129 to 134.
#define IDB_REPORT_CHECKBOXES 140

#define IDD_ERROR_REPORT 102
#define IDC_REPORT_BANNER 1002
#define IDC_REPORT_ICON 1003
#define IDC_REPORT_PLEASE_TELL 1004
#define IDC_REPORT_DESCRIPTION 1007
#define IDC_REPORT_CLICK_HERE 1008
#define IDC_REPORT_SEND 1009
#define IDC_REPORT_DONT_SEND 1010

#define IDD_REPORT_CONTENTS 103
#define IDC_CONTENTS_LIST 1011
#define IDC_CONTENTS_NAME 1012
#define IDC_CONTENTS_DESCRIPTION 1013
#define IDC_CONTENTS_TEXT 1014
#define IDC_CONTENTS_BANNER 1015

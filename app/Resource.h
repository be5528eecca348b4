#pragma once
// Resource ids of the program itself (the error report keeps its own).
#define IDR_MAINFRAME 128

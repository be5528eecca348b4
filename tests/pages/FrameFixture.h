#pragma once
#include <gtest/gtest.h>

#include "ui/pages/MainFrame.h"

// A main window as the program makes it, that does not end the test
// program's message loop when it closes.
struct MainFrameFixture {
  MainFrameFixture() {
    EXPECT_TRUE(CMainFrame::RegisterWindowClass());
    frame = new CMainFrame();
    frame->m_endsMessageLoop = false;
    EXPECT_TRUE(frame->CreateAndShow(L"VuzaZeduvu test", SW_SHOWNOACTIVATE));
  }
  ~MainFrameFixture() { delete frame; }
  MainFrameFixture(const MainFrameFixture&) = delete;
  MainFrameFixture& operator=(const MainFrameFixture&) = delete;
  CMainFrame* frame = nullptr;
};

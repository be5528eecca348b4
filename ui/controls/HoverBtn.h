#pragma once
#include "ui/controls/ThemedButton.h"

// A button that tells its owner when the pointer comes onto it (WM_NOTIFY
// code 1) and leaves it (code 2).
class CHoverBtn : public CThemedButton {
 public:
  enum : UINT { kNotifyMouseEnter = 1, kNotifyMouseLeave = 2 };

 protected:
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnMouseLeave() override;

 private:
  void NotifyOwner(UINT code);
};

#pragma once

// Root of the window classes and of the non-window objects that take part in
// command routing (the wizard button group). It carries no data.
class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;
};

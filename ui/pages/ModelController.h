#pragma once
#include <vector>

class CBasePage;

// The main window's page stack, bottom (home) first. It owns the pages.
class ModelController {
 public:
  ModelController() = default;
  ModelController(const ModelController&) = delete;
  ModelController& operator=(const ModelController&) = delete;
  // Destroys and deletes every page still on the stack, top first.
  virtual ~ModelController();

  void Push(CBasePage* page) { m_pages.push_back(page); }
  // Unlinks the top page and hands it over, or null when empty.
  CBasePage* RemoveTop();
  // Destroys and deletes pages from the top until `keep` remain.
  void DestroyDownTo(int keep);
  CBasePage* Top() const { return m_pages.empty() ? nullptr : m_pages.back(); }
  CBasePage* Bottom() const { return m_pages.empty() ? nullptr : m_pages.front(); }
  int Count() const { return static_cast<int>(m_pages.size()); }

 private:
  std::vector<CBasePage*> m_pages;
};

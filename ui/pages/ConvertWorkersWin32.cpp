/*
 * Gives a worker body a thread of its own and closes the handle at once, which leaves the thread
 * running; a failed start reaches the page as a posted outcome.
 */
#include <process.h>

#include "common/SimpleException.h"
#include "ui/pages/ConvertWorkers.h"
#include "ui/pages/ExecuteProgressPage.h"
#include "ui/pages/WorkerOutcome.h"

bool StartDetachedWorker(HWND page, unsigned(__stdcall* body)(void*), void* param) {
  const uintptr_t thread = _beginthreadex(nullptr, 0, body, param, 0, nullptr);
  if (thread) {
    ::CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
  }
  const SimpleException failure(FailedCall{L"CreateThread", static_cast<int>(::GetLastError())});
  PostWorkerOutcome(page, &failure);
  return false;
}

#include "ui/pages/WorkerOutcome.h"

#include <exception>
#include <new>

#include "common/TextConv.h"
#include "common/WinFormat.h"
#include "ui/pages/ExecuteProgressPage.h"

SimpleException CurrentFailure(const wchar_t* activityFormat, wchar_t driveLetter) noexcept {
  try {
    const std::wstring activity = FormatW(activityFormat, driveLetter);
    try {
      throw;
    } catch (const SimpleException& e) {
      return e;
    } catch (const std::bad_alloc&) {
      return SimpleException(FormatW(L"%s stopped: there was not enough memory.", activity.c_str()),
                             SimpleException::kUserMessage);
    } catch (const std::exception& e) {
      return SimpleException(FormatW(L"%s stopped because of an internal error (%s).", activity.c_str(),
                                     AnsiToWide(e.what()).c_str()),
                             SimpleException::kUserMessage);
    } catch (...) {
      return SimpleException(FormatW(L"%s stopped because of an unknown internal error.", activity.c_str()),
                             SimpleException::kUserMessage);
    }
  } catch (...) {
    // Building the sentence itself failed: memory is short.
  }
  try {
    return SimpleException(L"There was not enough memory.", SimpleException::kUserMessage);
  } catch (...) {
    return SimpleException(L"", SimpleException::kUserMessage);
  }
}

void PostWorkerOutcome(HWND page, const SimpleException* failure) noexcept {
  if (!failure) {
    ::PostMessageW(page, WM_CONVERSION_DONE, 0, 0);
    return;
  }
  SimpleException* copy = nullptr;
  try {
    copy = new SimpleException(*failure);
  } catch (...) {
    copy = nullptr;
  }
  if (!::PostMessageW(page, WM_CONVERSION_DONE, kWorkerFailed, reinterpret_cast<LPARAM>(copy))) delete copy;
}

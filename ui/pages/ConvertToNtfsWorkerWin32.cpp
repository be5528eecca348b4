#include <process.h>

#include <memory>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/volume/VolumeAccess.h"
#include "ui/pages/ConvertWorkers.h"
#include "ui/pages/ExecuteProgressPage.h"
#include "ui/pages/ToolOutputReader.h"
#include "ui/pages/WorkerOutcome.h"

namespace {

// After the tool has ended, the reader needs only to drain what is left in
// the pipe; a grandchild of the tool that kept the pipe open must not hold
// the page busy for ever.
const DWORD kReaderDrainMs = 10000;

struct NtfsWorkerParams {
  HWND page;
  HWND box;
  wchar_t driveLetter;
  std::wstring label;
};

// One kernel handle, closed when the holder goes.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  ~OwnedHandle() { Reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE* Out() { return &m_handle; }
  HANDLE Get() const { return m_handle; }
  HANDLE Release() {
    HANDLE handle = m_handle;
    m_handle = nullptr;
    return handle;
  }
  void Reset() {
    if (m_handle) ::CloseHandle(m_handle);
    m_handle = nullptr;
  }

 private:
  HANDLE m_handle = nullptr;
};

[[noreturn]] void ThrowFailedCall(const wchar_t* name) {
  throw SimpleException(FailedCall{name, static_cast<int>(::GetLastError())});
}

void RunConvertTool(const NtfsWorkerParams& params) {
  OwnedHandle outputRead, outputWrite, inputRead, inputWrite;
  // Both pipes are inheritable for the tool; the ends that stay here are
  // then made private again, so that the tool holds only its own ends and
  // our reads fail as soon as it has ended.
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  if (!::CreatePipe(outputRead.Out(), outputWrite.Out(), &inherit, kToolPipeBytes))
    ThrowFailedCall(L"CreatePipe");
  if (!::CreatePipe(inputRead.Out(), inputWrite.Out(), &inherit, kToolPipeBytes))
    ThrowFailedCall(L"CreatePipe");
  ::SetHandleInformation(outputRead.Get(), HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(inputWrite.Get(), HANDLE_FLAG_INHERIT, 0);

  // /X dismounts the volume first; Windows 2000's convert does not know it.
  wchar_t commandLine[64] = {};
  const std::wstring command = FormatW(IsWindows2000() ? L"convert %c: /FS:NTFS" : L"convert %c: /FS:NTFS /X",
                                       params.driveLetter);
  command.copy(commandLine, 63);

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = inputRead.Get();
  startup.hStdOutput = outputWrite.Get();
  startup.hStdError = outputWrite.Get();
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
    ThrowFailedCall(L"CreateProcess");
  OwnedHandle tool;
  *tool.Out() = process.hProcess;
  ::CloseHandle(process.hThread);
  outputWrite.Reset();
  inputRead.Reset();

  OwnedHandle reader;
  auto* readerParams = new ToolReaderParams{outputRead.Get(), inputWrite.Get(), params.box, params.label};
  const uintptr_t thread = _beginthreadex(nullptr, 0, ToolOutputReader, readerParams, 0, nullptr);
  if (thread) {
    outputRead.Release();  // the reader owns them now
    inputWrite.Release();
    *reader.Out() = reinterpret_cast<HANDLE>(thread);
  } else {
    delete readerParams;
    inputWrite.Reset();  // the tool meets the end of its input
  }

  ::WaitForSingleObject(tool.Get(), INFINITE);
  DWORD exitCode = 1;
  if (!::GetExitCodeProcess(tool.Get(), &exitCode)) exitCode = 1;
  if (reader.Get()) ::WaitForSingleObject(reader.Get(), kReaderDrainMs);
  if (exitCode != 0)
    throw SimpleException(L"The converting is failed, more detail see the description in the Text Box.",
                          SimpleException::kUserMessage);
}

}  // namespace

void StartConvertToNtfsWorker(CExecuteProgressPage* page, wchar_t driveLetter) {
  auto* params = new NtfsWorkerParams{page->m_hWnd, page->m_outputBox.m_hWnd, driveLetter, page->m_label};
  if (!StartDetachedWorker(page->m_hWnd, ConvertToNtfsWorker, params)) delete params;
}

unsigned __stdcall ConvertToNtfsWorker(void* param) {
  std::unique_ptr<NtfsWorkerParams> params(static_cast<NtfsWorkerParams*>(param));
  bool failed = false;
  SimpleException failure(L"", SimpleException::kUserMessage);
  try {
    RunConvertTool(*params);
  } catch (...) {
    failed = true;
    failure = CurrentFailure(L"Converting the volume '%c:' to NTFS", params->driveLetter);
  }
  PostWorkerOutcome(params->page, failed ? &failure : nullptr);
  return 0;
}

#include "ui/pages/ToolOutputReader.h"

#include <clocale>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "process/Log.h"

namespace {

// Longest volume label answer, in bytes of narrow text.
const size_t kMaxLabelBytes = 260;

void CloseIfOpen(HANDLE& handle) {
  if (handle) ::CloseHandle(handle);
  handle = nullptr;
}

// The tool asks for the current label before it touches the volume; an
// unlabelled volume answers with an empty line.
void WriteLabelAnswer(HANDLE input, const std::wstring& label) {
  char answer[kMaxLabelBytes + 3] = {};
  size_t length = WideToLocaleNarrow(label.c_str(), answer, kMaxLabelBytes + 1);
  answer[length++] = '\r';
  answer[length++] = '\n';
  DWORD written = 0;
  if (!::WriteFile(input, answer, static_cast<DWORD>(length), &written, nullptr))
    throw SimpleException(FailedCall{L"pipe WriteFile", static_cast<int>(::GetLastError())});
}

// The chunk in the current locale, cut at kMaxChunkChars characters.
std::wstring ChunkText(const char* bytes, DWORD count) {
  std::vector<wchar_t> wide(kMaxChunkChars + 1);
  size_t converted = ::mbstowcs(wide.data(), bytes, kMaxChunkChars);
  if (converted == static_cast<size_t>(-1)) {
    // Not valid in the locale: take the ANSI code page's reading instead.
    const int needed = ::MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(count), nullptr, 0);
    if (needed <= 0) return std::wstring();
    std::wstring all(static_cast<size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(count), &all[0], needed);
    if (all.size() > kMaxChunkChars) all.resize(kMaxChunkChars);
    return all;
  }
  return std::wstring(wide.data(), converted);
}

void AppendToBox(HWND box, const std::wstring& text) {
  const LRESULT end = ::SendMessageW(box, WM_GETTEXTLENGTH, 0, 0);
  ::SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(end), end);
  ::SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  ::PostMessageW(box, WM_VSCROLL, SB_BOTTOM, 0);
}

}  // namespace

unsigned __stdcall ToolOutputReader(void* param) {
  std::unique_ptr<ToolReaderParams> params(static_cast<ToolReaderParams*>(param));
  ::setlocale(LC_ALL, "");
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kToolPipeBytes]);
  bool answered = false;
  while (buffer) {
    DWORD got = 0;
    if (!::ReadFile(params->output, buffer.get(), kToolPipeBytes - 1, &got, nullptr)) break;
    if (got == 0) continue;
    buffer[got] = '\0';
    if (!answered) {
      answered = true;
      try {
        WriteLabelAnswer(params->input, params->label);
      } catch (const SimpleException& e) {
        LogErrorW(L"%s last error: %d", e.message.c_str(), e.systemError);
        break;
      }
      CloseIfOpen(params->input);
    }
    try {
      AppendToBox(params->box, ChunkText(buffer.get(), got));
    } catch (const std::bad_alloc&) {
      // The box misses this chunk, but the pipe is still drained: the tool
      // must never wait on a full pipe.
      LogWarningA("%lu bytes of the tool's output not shown: out of memory", static_cast<unsigned long>(got));
    }
  }
  CloseIfOpen(params->input);
  CloseIfOpen(params->output);
  return 0;
}

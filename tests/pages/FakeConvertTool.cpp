// Stands in for the system's convert tool in the conversion page's tests.
// Prints its command line, asks for the volume label, echoes the answer and
// ends with the exit code in FAKE_CONVERT_EXIT. FAKE_CONVERT_LONG=N first
// prints one line of N 'x' in one write; FAKE_CONVERT_SECOND=1 asks a second
// question, which must meet the end of input.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

HANDLE g_out;
HANDLE g_in;

void Write(const std::string& text) {
  DWORD written = 0;
  ::WriteFile(g_out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// One line from stdin without its CR LF; false at the end of input.
bool ReadLine(std::string* line) {
  line->clear();
  char c = 0;
  DWORD got = 0;
  bool any = false;
  while (::ReadFile(g_in, &c, 1, &got, nullptr) && got == 1) {
    any = true;
    if (c == '\n') return true;
    if (c != '\r') line->push_back(c);
  }
  return any;
}

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value ? std::atoi(value) : fallback;
}

}  // namespace

int main() {
  g_out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  g_in = ::GetStdHandle(STD_INPUT_HANDLE);
  const char* commandLine = ::GetCommandLineA();
  if (const int longLine = EnvInt("FAKE_CONVERT_LONG", 0)) {
    Write(std::string(static_cast<size_t>(longLine), 'x'));
    ::Sleep(500);  // let the page read it as one chunk
  }
  Write(std::string("command line: ") + commandLine + "\r\nThe type of the file system is FAT32.\r\n");
  Write("Enter current volume label for drive X: ");
  std::string label;
  if (!ReadLine(&label)) {
    Write("\r\nno label answer\r\n");
    return 98;
  }
  Write("\r\nlabel answer: [" + label + "]\r\n");
  if (EnvInt("FAKE_CONVERT_SECOND", 0)) {
    Write("Convert lost chains to files (Y/N)? ");
    std::string answer;
    if (ReadLine(&answer)) {
      Write("\r\nunexpected answer\r\n");
      return 97;
    }
    Write("\r\nend of input\r\n");
  }
  Write("Conversion complete\r\n");
  return EnvInt("FAKE_CONVERT_EXIT", 0);
}

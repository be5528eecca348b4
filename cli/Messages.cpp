#include "cli/Messages.h"

#include <cstdio>
#include <cstring>

#include "common/PrintableText.h"
#include "common/SimpleException.h"
#include "common/TextConv.h"

std::string Quoted(const std::string& text) { return "'" + EscapeControls(text) + "'"; }

void Refuse(const std::string& sentence) {
    std::fprintf(stderr, "vuzazeduvu: %s\n", EscapeControlsKeepingLines(sentence).c_str());
}


std::string ExceptionText(const SimpleException& error) {
    std::string text = WideToAnsi(error.message);
    if (error.code == SimpleException::kSystemCall)
        text += " failed: " + std::string(std::strerror(error.systemError));
    return text;
}

#include "app/AppVersion.h"

#include "common/WinFormat.h"

const AppVersion kAppVersion = {L"Dorodev", L"DovuVodure", L"Free", 2, 1};

std::wstring MainWindowTitle() {
    std::wstring number = FormatW(L"%d.%d", kAppVersion.major, kAppVersion.minor);
    return FormatW(L"%s %s %s %s", kAppVersion.maker, kAppVersion.product, kAppVersion.edition,
                   number.c_str());
}

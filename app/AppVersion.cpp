#include "app/AppVersion.h"

#include "Version.h"
#include "common/WinFormat.h"

const AppVersion kAppVersion = {L"Dorodev", L"DovuVodure", L"Free", VZ_VERSION_MAJOR, VZ_VERSION_MINOR};

std::wstring MainWindowTitle() {
    std::wstring number = FormatW(L"%d.%d", kAppVersion.major, kAppVersion.minor);
    return FormatW(L"%s %s %s %s", kAppVersion.maker, kAppVersion.product, kAppVersion.edition,
                   number.c_str());
}

#pragma once
#include <string>

// The record the main window's title is made from.
struct AppVersion {
    const wchar_t* maker;
    const wchar_t* product;
    const wchar_t* edition;
    int major;
    int minor;
};

extern const AppVersion kAppVersion;

// "<maker> <product> <edition> <major>.<minor>"
std::wstring MainWindowTitle();

/*
 * The static application object registers itself before wWinMain runs it.
 */
#include <windows.h>

#include "app/VuzazeduvuApp.h"

namespace {
CvuzazeduvuApp theApp;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
    return RunApplication(theApp, instance);
}

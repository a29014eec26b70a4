#include "keylockstate.h"

#include "frameworkids.h"

#include <QGuiApplication>

#include <dlfcn.h>

namespace {

// The indicator state mask of the core keyboard, read through libX11 when it can be
// loaded: bit 0 Caps Lock, bit 1 Num Lock, bit 2 Scroll Lock.
bool ReadIndicatorState(unsigned int& nState) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* pX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (pX11 == nullptr || pX11->display() == nullptr)
        return false;
    using GetIndicatorState = int (*)(void*, unsigned int, unsigned int*);
    static const auto pfnGetState = []() -> GetIndicatorState {
        void* pLibrary = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        return pLibrary != nullptr
                   ? reinterpret_cast<GetIndicatorState>(dlsym(pLibrary, "XkbGetIndicatorState"))
                   : nullptr;
    }();
    constexpr unsigned int nUseCoreKeyboard = 0x0100;
    return pfnGetState != nullptr && pfnGetState(pX11->display(), nUseCoreKeyboard, &nState) == 0;
}

} // namespace

BOOL IsKeyLockOn(UINT nIndicatorID) {
    unsigned int nState = 0;
    if (!ReadIndicatorState(nState))
        return FALSE;
    switch (nIndicatorID) {
    case ID_INDICATOR_CAPS:
        return (nState & 1u) != 0;
    case ID_INDICATOR_NUM:
        return (nState & 2u) != 0;
    case ID_INDICATOR_SCRL:
        return (nState & 4u) != 0;
    default:
        return FALSE;
    }
}

#include "keylockstate.h"

#include "frameworkids.h"

#include <QBasicTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>

#include <dlfcn.h>

namespace {

// The indicator state mask of the core keyboard, read through libX11 when it can be
// loaded: bit 0 Caps Lock, bit 1 Num Lock, bit 2 Scroll Lock.
unsigned int ReadIndicatorState() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    auto* pX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (pX11 == nullptr || pX11->display() == nullptr)
        return 0;
    using GetIndicatorState = int (*)(void*, unsigned int, unsigned int*);
    static const auto pfnGetState = []() -> GetIndicatorState {
        void* pLibrary = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        return pLibrary != nullptr
                   ? reinterpret_cast<GetIndicatorState>(dlsym(pLibrary, "XkbGetIndicatorState"))
                   : nullptr;
    }();
    constexpr unsigned int nUseCoreKeyboard = 0x0100;
    unsigned int nState = 0;
    return pfnGetState != nullptr && pfnGetState(pX11->display(), nUseCoreKeyboard, &nState) == 0
               ? nState
               : 0;
}

// The indicator state as last read. Asking the X server waits for its answer, too long for
// every pass of the event loop, so it is asked again only after a key went down or up in
// the application, or the application became active, and once a second for locks turned in
// other programs.
class CKeyLockWatcher : public QObject {
public:
    explicit CKeyLockWatcher(QObject* pParent) : QObject(pParent) {
        pParent->installEventFilter(this);
        m_timer.start(1000, this);
    }

    unsigned int State() {
        if (m_bStale) {
            m_nState = ReadIndicatorState();
            m_bStale = false;
        }
        return m_nState;
    }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override {
        switch (pEvent->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ApplicationActivate:
            m_bStale = true;
            break;
        default:
            break;
        }
        return false;
    }
    void timerEvent(QTimerEvent*) override { m_bStale = true; }

private:
    QBasicTimer m_timer;
    unsigned int m_nState = 0;
    bool m_bStale = true;
};

unsigned int IndicatorState() {
    static QPointer<CKeyLockWatcher> pWatcher;
    if (qGuiApp == nullptr)
        return 0;
    if (pWatcher == nullptr)
        pWatcher = new CKeyLockWatcher(qGuiApp);
    return pWatcher->State();
}

} // namespace

BOOL IsKeyLockOn(UINT nIndicatorID) {
    const unsigned int nState = IndicatorState();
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

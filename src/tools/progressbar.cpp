/*
 * Keeps one status line on stderr up to date from a background thread. The constructor starts Run
 * only on a terminal; Run then regularly formats the latest m_nPermille through Line. The
 * destructor sets m_bEnded under m_mutex, wakes Run and joins it, so the line is cleared before
 * destruction ends.
 */
#include "progressbar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr auto nDelay = std::chrono::milliseconds(500);
constexpr auto nInterval = std::chrono::milliseconds(100);

int TerminalColumns() {
    winsize size{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

} // namespace

CProgressBar::CProgressBar(std::string strWhat) : m_strWhat(std::move(strWhat)) {
    if (isatty(STDERR_FILENO))
        m_thread = std::thread(&CProgressBar::Run, this);
}

CProgressBar::~CProgressBar() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_bEnded = true;
    }
    m_ended.notify_all();
    m_thread.join();
}

void CProgressBar::SetFraction(double dFraction) {
    // Stored without the mutex, since the value is atomic; the next redraw picks it up.
    m_nPermille = int(std::clamp(dFraction, 0.0, 1.0) * 1000);
}

void CProgressBar::Run() {
    std::unique_lock lock(m_mutex);
    // Work that ends within the delay has drawn nothing, so there is nothing to clear.
    if (m_ended.wait_until(lock, m_start + nDelay, [this] { return m_bEnded; }))
        return;
    do {
        const double dSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        std::fprintf(stderr, "\r%s\x1b[K", Line(dSeconds, TerminalColumns()).c_str());
        std::fflush(stderr);
    } while (!m_ended.wait_for(lock, nInterval, [this] { return m_bEnded; }));
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
}

std::string CProgressBar::Line(double dSeconds, int nColumns) const {
    // Read once, so that the percentage and the bar agree.
    const int nPermille = m_nPermille;
    char szTail[32];
    if (nPermille >= 0)
        std::snprintf(szTail, sizeof(szTail), " %3d%% %6.1f s", nPermille / 10, dSeconds);
    else
        std::snprintf(szTail, sizeof(szTail), " %6.1f s", dSeconds);
    // The last column stays free, so that no terminal wraps the line.
    const int nWidth =
        std::clamp(nColumns - 1 - int(m_strWhat.size()) - 3 - int(std::strlen(szTail)), 0, 50);
    // With 40 columns, a six-letter name and a 14-character tail, nWidth is 39 - 6 - 3 - 14 = 16.
    std::string strBar(std::size_t(nWidth), ' ');
    if (nPermille >= 0) {
        std::fill_n(strBar.begin(), nWidth * nPermille / 1000, '#');
    } else if (nWidth >= 3) {
        // Unknown: a block going back and forth, a column every tenth of a second.
        const int nSpan = nWidth - 3;
        // For nWidth 10 the cycle is 14 steps: step 9 is on the way back, at column 5. The lower
        // bound of 1 avoids dividing by zero at nWidth 3.
        const int nStep = int(dSeconds * 10) % std::max(2 * nSpan, 1);
        std::fill_n(strBar.begin() + (nStep <= nSpan ? nStep : 2 * nSpan - nStep), 3, '#');
    }
    std::string strLine = m_strWhat + " [" + strBar + "]" + szTail;
    // On a very narrow terminal even an empty bar is too long, so the line is cut.
    strLine.resize(std::min<std::size_t>(strLine.size(), std::size_t(std::max(nColumns - 1, 0))));
    return strLine;
}

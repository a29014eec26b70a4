/*
 * Runs modal dialogs described by templates, using Qt widgets. DoModal finds the template, creates
 * the window, has BuildControls make the controls and record them by ID, lets OnInitDialog fill
 * them, and then waits in Qt's event loop until EndDialog supplies the result. Field values travel
 * through UpdateData, which calls DoDataExchange in either direction; the DDX and DDV functions
 * reach the controls through the ID map, and a rejected value unwinds the exchange with an
 * exception that UpdateData turns into FALSE. The ID map is filled only while DoModal runs.
 */
#include "dialog.h"

#include "frameworkids.h"
#include "messagebox.h"
#include "resourceimage.h"
#include "translation.h"
#include "winapp.h"
#include "wndwidget.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>
#include <qdrawutil.h>

#include <climits>
#include <cstdlib>

// Escape reaches OnCancel (the close box does through OnClose); the buttons reach OnOK,
// OnCancel or a command.
class CDialogWidget : public CWndWidget<QDialog> {
public:
    CDialogWidget(CDialog* pDialog, QWidget* pParent)
        : CWndWidget(pDialog, pParent), m_pDialog(pDialog) {}
    // OnCancel ends in QDialog::done, not in reject, so this does not call itself again. Once the
    // widget has no window object attached, Qt's own handling closes it.
    void reject() override {
        if (Window() != nullptr)
            AfxCallWndProc([this] { m_pDialog->OnCancel(); });
        else
            QDialog::reject();
    }

    // Window managers give a window without a caption no border at all, so a dialog with
    // a sizing border draws its own along its edges and resizes from there.
    void SetSizingBorder(bool bSizingBorder) {
        m_bSizingBorder = bSizingBorder;
        // Without tracking, Qt sends move events only while a button is held, and the cursor would
        // not change on hovering over the border.
        setMouseTracking(bSizingBorder);
    }
    static constexpr int nBorder = 4;

protected:
    void paintEvent(QPaintEvent* pEvent) override {
        // The base class paints first, so that the panel's edge lines end up on top of the
        // background.
        QDialog::paintEvent(pEvent);
        if (!m_bSizingBorder)
            return;
        QPainter painter(this);
        qDrawWinPanel(&painter, rect(), palette());
    }
    void mouseMoveEvent(QMouseEvent* pEvent) override {
        if (m_bSizingBorder) {
            const Qt::Edges edges = EdgesAt(pEvent->position().toPoint());
            // A horizontal and a vertical edge together make a corner. In a 200 by 100 dialog, (2,
            // 1) is top left and gets the "\" cursor, while (198, 1) is top right and gets the "/"
            // one.
            if ((edges & (Qt::LeftEdge | Qt::RightEdge)) &&
                (edges & (Qt::TopEdge | Qt::BottomEdge)))
                setCursor(edges == (Qt::LeftEdge | Qt::TopEdge) ||
                                  edges == (Qt::RightEdge | Qt::BottomEdge)
                              ? Qt::SizeFDiagCursor
                              : Qt::SizeBDiagCursor);
            else if (edges & (Qt::LeftEdge | Qt::RightEdge))
                setCursor(Qt::SizeHorCursor);
            else if (edges)
                setCursor(Qt::SizeVerCursor);
            else
                unsetCursor();
        }
        QDialog::mouseMoveEvent(pEvent);
    }
    void mousePressEvent(QMouseEvent* pEvent) override {
        if (m_bSizingBorder && pEvent->button() == Qt::LeftButton && windowHandle() != nullptr) {
            const Qt::Edges edges = EdgesAt(pEvent->position().toPoint());
            // The window system carries out the resize from here on. Where it cannot,
            // startSystemResize returns false and the press is handled as an ordinary one.
            if (edges && windowHandle()->startSystemResize(edges))
                return;
        }
        QDialog::mousePressEvent(pEvent);
    }

private:
    // Both bands are nBorder pixels deep: at a width of 200, x from 0 to 3 is the left edge and x
    // from 196 to 199 the right one. No edges means the point is inside.
    Qt::Edges EdgesAt(QPoint point) const {
        Qt::Edges edges;
        if (point.x() < nBorder)
            edges |= Qt::LeftEdge;
        if (point.x() >= width() - nBorder)
            edges |= Qt::RightEdge;
        if (point.y() < nBorder)
            edges |= Qt::TopEdge;
        if (point.y() >= height() - nBorder)
            edges |= Qt::BottomEdge;
        return edges;
    }

    CDialog* m_pDialog;
    bool m_bSizingBorder = false;
};

namespace {

// Thrown by CDataExchange::Fail to end an exchange.
struct CExchangeFailed {};

// A caption bar only with the whole of WS_CAPTION; without one the window keeps its border.
Qt::WindowFlags WindowFlagsOf(DWORD dwStyle) {
    // CustomizeWindowHint turns off Qt's default title bar hints, so that only those added below
    // appear. A system menu style without a full caption adds nothing.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if ((dwStyle & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
        if (dwStyle & WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    return flags;
}

} // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// Only the template's address is kept, so the template must outlive every DoModal call. It takes
// precedence over the ID, which is why 0 will do there.
CDialog::CDialog(const CDialogTemplate& dialog, CWnd* pParentWnd)
    : m_nIDTemplate(0), m_pTemplate(&dialog), m_pParentWnd(pParentWnd) {}

QWidget* CDialog::CreateWidget(QWidget* pParent) {
    return new CDialogWidget(this, pParent);
}

// Gives null for an unknown ID, for a control whose template ID is not positive, and for every ID
// before the controls are built or after DoModal has returned.
QWidget* CDialog::GetControl(int nID) const {
    const auto it = m_controls.find(nID);
    return it != m_controls.end() ? it->second : nullptr;
}

// The casts pass null through, so an unknown ID gives an empty string, as does a control of
// another kind, such as a check box.
CString CDialog::GetDlgItemText(int nID) const {
    QWidget* pControl = GetControl(nID);
    if (auto* pLabel = qobject_cast<QLabel*>(pControl))
        return pLabel->text();
    if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
        return pEdit->text();
    if (auto* pButton = qobject_cast<QPushButton*>(pControl))
        return pButton->text();
    if (auto* pGroup = qobject_cast<QGroupBox*>(pControl))
        return pGroup->title();
    return {};
}

void CDialog::SetDlgItemText(int nID, const CString& strText) {
    QWidget* pControl = GetControl(nID);
    if (auto* pLabel = qobject_cast<QLabel*>(pControl))
        pLabel->setText(strText);
    else if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
        pEdit->setText(strText);
    else if (auto* pButton = qobject_cast<QPushButton*>(pControl))
        pButton->setText(strText);
    else if (auto* pGroup = qobject_cast<QGroupBox*>(pControl))
        pGroup->setTitle(strText);
}

void CDialog::EnableDlgItem(int nID, BOOL bEnable) {
    if (QWidget* pControl = GetControl(nID))
        pControl->setEnabled(bEnable);
}

CRect CDialog::MapDialogRect(const CRect& rect) const {
    // Position and size are scaled separately, so controls of equal size stay equal wherever they
    // stand. With base units of 7 by 16, a left of 7 becomes 49 / 4 = 12 and a width of 50 becomes
    // 350 / 4 = 87. The base units are known only once BuildControls has measured the font.
    return CRect(CPoint(rect.left * m_nBaseX / 4, rect.top * m_nBaseY / 8),
                 CSize(rect.Width() * m_nBaseX / 4, rect.Height() * m_nBaseY / 8));
}

// Returns -1 when the template ID is unknown or the window cannot be created, otherwise the value
// given to EndDialog.
int CDialog::DoModal() {
    const CDialogTemplate* pTemplate = m_pTemplate;
    if (pTemplate == nullptr) {
        const auto& dialogs = AfxGetResources().dialogs;
        const auto it = dialogs.find(m_nIDTemplate);
        if (it == dialogs.end())
            return -1;
        pTemplate = &it->second;
    }
    CWnd* pParent = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
    // A top-level window of its own.
    if (!Create(nullptr, 0, CRect(), 0))
        return -1;
    auto* pDialog = static_cast<QDialog*>(GetSafeHwnd());
    // The flags are passed along because setParent without them would turn the dialog into a child
    // widget embedded in its parent.
    if (pParent != nullptr && pParent->GetSafeHwnd() != nullptr)
        pDialog->setParent(pParent->GetSafeHwnd(), pDialog->windowFlags() | Qt::Dialog);
    BuildControls(*pTemplate);
    // This has to follow BuildControls: the initial exchange looks its controls up in the map.
    AfxCallWndProc([&] { OnInitDialog(); });
    const int nResult = pDialog->exec();
    // The widgets go with the window, so the map must not keep pointers to them. Callers read
    // results from the members that the exchange filled, not from the controls.
    m_controls.clear();
    DestroyWindow();
    return nResult;
}

void CDialog::BuildControls(const CDialogTemplate& dialog) {
    auto* pDialog = static_cast<QDialog*>(GetSafeHwnd());
    // Done before the dialog is shown, since changing the flags hides a visible widget.
    pDialog->setWindowFlags(WindowFlagsOf(dialog.dwStyle));
    pDialog->setWindowTitle(CTranslation::Text(dialog.strCaption));
    QFont font(dialog.strFont, dialog.nPointSize);
    pDialog->setFont(font);
    // The sum of the 52 letter widths is divided by 26, then halved with rounding: 364 pixels give
    // 14 and a base of 7, 390 give 15 and a base of 8.
    const QFontMetrics metrics(font);
    // Dialog units: a quarter of the average character width, an eighth of the height.
    const int nBaseX = (metrics.horizontalAdvance(QStringLiteral(
                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                            26 +
                        1) /
                       2;
    const int nBaseY = metrics.height();
    // Stored before the first toPixels call, because MapDialogRect works from these members.
    m_nBaseX = nBaseX;
    m_nBaseY = nBaseY;
    const auto toPixels = [&](const CRect& rect) {
        const CRect pixels = MapDialogRect(rect);
        return QRect(pixels.left, pixels.top, pixels.Width(), pixels.Height());
    };
    const QSize size(dialog.size.cx * nBaseX / 4, dialog.size.cy * nBaseY / 8);
    if (dialog.dwStyle & WS_THICKFRAME)
        pDialog->resize(size);
    else
        pDialog->setFixedSize(size);
    // True only when WS_THICKFRAME is set and no bit of WS_CAPTION is.
    static_cast<CDialogWidget*>(pDialog)->SetSizingBorder(
        (dialog.dwStyle & (WS_CAPTION | WS_THICKFRAME)) == WS_THICKFRAME);
    // Placed by Qt when it is shown: centred over its parent.
    pDialog->setAttribute(Qt::WA_Moved, false);

    // Controls are created in template order, which is also Qt's default order for the Tab key.
    for (const CDialogControl& control : dialog.controls) {
        QWidget* pControl = nullptr;
        switch (control.nKind) {
        case CDialogControl::text: {
            auto* pLabel = new QLabel(CTranslation::Text(control.strText), pDialog);
            pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            pControl = pLabel;
            break;
        }
        case CDialogControl::icon: {
            auto* pLabel = new QLabel(pDialog);
            const auto& icons = AfxGetResources().icons;
            // An icon ID without a resource leaves the label empty rather than failing the dialog.
            if (const auto iconIt = icons.find(control.nIconID); iconIt != icons.end()) {
                const int nSize = 32;
                pLabel->setPixmap(QPixmap::fromImage(DrawResourceImage(
                    nSize, nSize, [&](CDC& dc) { iconIt->second.pfnDraw(dc, nSize); })));
            }
            pControl = pLabel;
            break;
        }
        case CDialogControl::button:
        case CDialogControl::defaultButton: {
            auto* pButton = new QPushButton(CTranslation::Text(control.strText), pDialog);
            // Push buttons in a QDialog are auto-default, so the focused one would otherwise take
            // Enter away from the template's default button.
            pButton->setAutoDefault(false);
            pButton->setDefault(control.nKind == CDialogControl::defaultButton);
            // Copied, so that the click handler does not depend on the template's control entry.
            const int nID = control.nID;
            // The dialog may be gone while its widget waits to be deleted.
            QObject::connect(pButton, &QPushButton::clicked, pButton, [pDialog, nID] {
                auto* pWnd = static_cast<CDialog*>(CWnd::FromHandle(pDialog));
                if (pWnd == nullptr)
                    return;
                // IDs other than IDOK and IDCANCEL are sent as commands and do not close the
                // dialog by themselves.
                AfxCallWndProc([&] {
                    if (nID == IDOK)
                        pWnd->OnOK();
                    else if (nID == IDCANCEL)
                        pWnd->OnCancel();
                    else
                        pWnd->OnCmdMsg(UINT(nID), CommandCode::command, nullptr);
                });
            });
            pControl = pButton;
            break;
        }
        case CDialogControl::edit:
            pControl = new QLineEdit(pDialog);
            break;
        case CDialogControl::checkBox:
            pControl = new QCheckBox(CTranslation::Text(control.strText), pDialog);
            break;
        case CDialogControl::groupBox:
            pControl = new QGroupBox(CTranslation::Text(control.strText), pDialog);
            // The frame is a sibling of the controls it surrounds, not their parent, and takes no
            // clicks of its own.
            pControl->setAttribute(Qt::WA_TransparentForMouseEvents);
            break;
        }
        const QRect rect = toPixels(control.rect);
        // Icons keep their 32 by 32 pixels whatever the font; only their position is scaled.
        pControl->setGeometry(
            control.nKind == CDialogControl::icon ? QRect(rect.topLeft(), QSize(32, 32)) : rect);
        // Under the controls it frames, whatever its place in the template.
        if (control.nKind == CDialogControl::groupBox)
            pControl->lower();
        // If a positive ID occurs twice, the later control replaces the earlier one in the map.
        if (control.nID > 0)
            m_controls[control.nID] = pControl;
    }
}

BOOL CDialog::OnInitDialog() {
    // Shows the members' values as they are now, so a derived dialog sets its members before
    // calling this, or calls UpdateData(FALSE) again afterwards.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // If a field is rejected the dialog stays open, with the focus on that field.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() {
    // No exchange takes place, so edits still in the controls do not reach the members.
    EndDialog(IDCANCEL);
}

void CDialog::OnClose() {
    OnCancel();
}

// This only ends exec with the given result; DoModal destroys the window afterwards. Without a
// window it does nothing.
void CDialog::EndDialog(int nResult) {
    if (auto* pDialog = static_cast<QDialog*>(GetSafeHwnd()))
        pDialog->done(nResult);
}

// The base dialog has no fields. An override lists its DDX and DDV calls here, and the same list
// serves both directions.
void CDialog::DoDataExchange(CDataExchange*) {}

// TRUE copies from the controls to the members, FALSE the other way. A failed save ends at the
// first rejected field, and fields exchanged before it have already been stored. Exceptions other
// than CExchangeFailed pass through.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CExchangeFailed&) {
        return FALSE;
    }
    return TRUE;
}

void CDataExchange::Fail() {
    // The last control named by a DDX function is taken as the culprit. Its text is selected so
    // that typing replaces it.
    if (QWidget* pControl = m_pDlgWnd->GetControl(m_idLastControl)) {
        pControl->setFocus(Qt::OtherFocusReason);
        if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
            pEdit->selectAll();
    }
    // Thrown even if the control was not found, so the rest of DoDataExchange does not run.
    throw CExchangeFailed{};
}

namespace {

// An integer as the dialogs have always read one: blanks around an optional sign and
// digits; anything else, or a lone sign or blank, is not an integer.
bool ParseInteger(const CString& strText, int& value) {
    const QByteArray text = strText.toLatin1();
    const char* p = text.constData();
    while (*p == ' ' || *p == '\t')
        ++p;
    // A sign must be followed by a digit: "+0" and "-0" are 0, "+" and "- 1" nothing.
    const char* pDigits = p + (*p == '+' || *p == '-');
    char* pEnd = nullptr;
    // A number too large for long long saturates, and the clamp below brings it into int range:
    // "99999999999" is read as 2147483647.
    const long long n = std::strtoll(p, &pEnd, 10);
    // strtoll leaves pEnd at p when it finds no number. For " -12 ", p is at the sign, pDigits at
    // "1" and pEnd at the closing blank, which is skipped next; "12a" stops at "a" and is refused.
    if (pEnd == p || *pDigits < '0' || *pDigits > '9')
        return false;
    while (*pEnd == ' ' || *pEnd == '\t')
        ++pEnd;
    if (*pEnd != '\0' || strText.size() != text.size())
        return false;
    value = int(std::clamp<long long>(n, INT_MIN, INT_MAX));
    return true;
}

} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    // Recorded before anything can fail, since Fail and a following DDV check rely on it.
    pDX->m_idLastControl = nIDC;
    auto* pEdit = qobject_cast<QLineEdit*>(pDX->m_pDlgWnd->GetControl(nIDC));
    if (pEdit == nullptr)
        return;
    if (!pDX->m_bSaveAndValidate) {
        pEdit->setText(QString::number(value));
        return;
    }
    // On failure value keeps its old content. The message comes first because Fail does not
    // return.
    if (!ParseInteger(pEdit->text(), value)) {
        AfxMessageBox(AFX_IDP_PARSE_INT);
        pDX->Fail();
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, BOOL& value) {
    pDX->m_idLastControl = nIDC;
    auto* pBox = qobject_cast<QCheckBox*>(pDX->m_pDlgWnd->GetControl(nIDC));
    if (pBox == nullptr)
        return;
    // Saving stores exactly TRUE or FALSE; loading treats every nonzero value as checked.
    if (pDX->m_bSaveAndValidate)
        value = pBox->isChecked() ? TRUE : FALSE;
    else
        pBox->setChecked(value != FALSE);
}

// Has no control ID of its own, so it must directly follow the DDX call of the field it checks.
// Both limits are allowed: with 1 to 250, 250 passes and 0 is refused. Values are not checked when
// the dialog is being filled.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int nMin, int nMax) {
    if (!pDX->m_bSaveAndValidate || (value >= nMin && value <= nMax))
        return;
    AfxMessageBox(AfxLoadString(AFX_IDP_PARSE_INT_RANGE).arg(nMin).arg(nMax));
    pDX->Fail();
}

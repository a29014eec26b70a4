#include "mapclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// A text on the clipboard longer than this is no block of ours.
constexpr qsizetype nMaxClipboardText = qsizetype(64) << 20;
// A clipboard text longer than this enables Paste unread.
constexpr qsizetype nCheckedClipboardText = qsizetype(1) << 16;
// A block of more cells than this goes without its text form, which no spreadsheet takes.
constexpr std::size_t nMaxTextCells = std::size_t(1) << 20;

} // namespace

CMapClipboard::CMapClipboard()
    : m_watch(QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                               [this] { m_bHoldsCells.reset(); })) {}

CMapClipboard::~CMapClipboard() {
    QObject::disconnect(m_watch);
}

void CMapClipboard::Put(const CCellBlock& block, const QImage& picture) {
    auto* pData = new QMimeData;
    pData->setData(CCellBlock::strMimeType, block.ToBytes());
    if (block.m_words.size() <= nMaxTextCells)
        pData->setText(block.ToText());
    if (!picture.isNull())
        pData->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(pData);
}

std::optional<CCellBlock> CMapClipboard::Block() {
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    if (pData == nullptr)
        return std::nullopt;
    if (pData->hasFormat(CCellBlock::strMimeType))
        return CCellBlock::FromBytes(pData->data(CCellBlock::strMimeType));
    if (!pData->hasText())
        return std::nullopt;
    const QString strText = pData->text();
    if (strText.size() > nMaxClipboardText)
        return std::nullopt;
    return CCellBlock::FromText(strText);
}

BOOL CMapClipboard::HoldsCells() {
    if (!m_bHoldsCells) {
        const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
        BOOL bCells = FALSE;
        if (pData != nullptr && pData->hasFormat(CCellBlock::strMimeType))
            bCells = CCellBlock::IsBlockBytes(pData->data(CCellBlock::strMimeType));
        else if (pData != nullptr && pData->hasText())
            bCells = pData->text().size() > nCheckedClipboardText ||
                     CCellBlock::FromText(pData->text()).has_value();
        m_bHoldsCells = bCells;
    }
    return *m_bHoldsCells;
}

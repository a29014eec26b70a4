#include "mapclipboard.h"

#include "mapdata.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <optional>

namespace {

// A text on the clipboard longer than this is no block of ours.
constexpr qsizetype nMaxClipboardText = qsizetype(64) << 20;
// A clipboard text longer than this enables Paste unread.
constexpr qsizetype nCheckedClipboardText = qsizetype(1) << 16;
// A block of more cells than this goes without its text form, which no spreadsheet takes.
constexpr std::size_t nMaxTextCells = std::size_t(1) << 20;

// Our type and the text, and a picture drawn from our type's words on the first request:
// the clipboard keeps nothing but the words until another program asks.
class CCellsMimeData : public QMimeData {
public:
    explicit CCellsMimeData(const CBlockPicture& picture) : m_picture(picture) {}

    bool hasFormat(const QString& strMimeType) const override {
        return strMimeType == strImageType || QMimeData::hasFormat(strMimeType);
    }
    QStringList formats() const override { return QMimeData::formats() << strImageType; }

protected:
    QVariant retrieveData(const QString& strMimeType, QMetaType type) const override {
        if (strMimeType != strImageType)
            return QMimeData::retrieveData(strMimeType, type);
        if (!m_drawn) {
            const std::optional<CCellBlock> block =
                CCellBlock::FromBytes(data(CCellBlock::strMimeType));
            m_drawn = block ? m_picture.Draw(*block) : QImage();
        }
        return m_drawn->isNull() ? QVariant() : QVariant(*m_drawn);
    }

private:
    // Qt's own name for an image on the clipboard, which it offers other programs as PNG
    // and the like.
    static inline const QString strImageType = QStringLiteral("application/x-qt-image");

    const CBlockPicture m_picture;
    mutable std::optional<QImage> m_drawn;
};

} // namespace

CMapClipboard::CMapClipboard()
    : m_watch(QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                               [this] { m_bHoldsCells.reset(); })) {}

CMapClipboard::~CMapClipboard() {
    QObject::disconnect(m_watch);
}

void CMapClipboard::Put(const CMapData& map, const CRect& rectCells, const CBlockPicture& picture) {
    auto* pData = new CCellsMimeData(picture);
    const int nMapRows = map.Shape().nMapRows;
    pData->setData(CCellBlock::strMimeType,
                   CCellBlock::BytesOf(map.MapCells(), nMapRows, rectCells));
    if (std::size_t(rectCells.Width()) * std::size_t(rectCells.Height()) <= nMaxTextCells)
        pData->setText(CCellBlock::Of(map.MapCells(), nMapRows, rectCells).ToText());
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

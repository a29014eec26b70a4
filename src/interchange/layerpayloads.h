#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The layer data of a map, taken out of its text before the XML or JSON parser sees it:
// those parsers spend most of their time on the ids, which a scan of the bytes finds and
// the layer decoders read directly. Each payload is replaced by a marker made with a
// random number of this instance, which no file can hold by chance or on purpose; data that
// is not plainly ids (entities, XML tiles, chunks, numbers written otherwise) stays in place
// for the parser.
class CLayerPayloads {
public:
    CLayerPayloads();

    // The text of every <data> element that holds nothing but CSV or base64 characters.
    // The payloads are views into bytes, which must outlive them.
    QByteArray ExtractFromTmx(const QByteArray& bytes);
    // Every "data" array of nothing but digits, commas and white space, replaced by a string.
    QByteArray ExtractFromTmj(const QByteArray& bytes);

    // The payload that the text (a marker, white space around it allowed) stands for, or
    // nullptr when it stands for none.
    const QByteArrayView* Find(QStringView text) const;

private:
    QByteArray Marker(std::size_t nIndex) const;

    QByteArray m_marker;
    std::vector<QByteArrayView> m_payloads;
};

// Feeds arbitrary clipboard data to both of its forms: every input is read as our own type
// and as text. A block either form takes must come back the same from what it writes.

#include "cellblock.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* pszWhat) {
    std::fprintf(stderr, "clipboard_fuzzer: %s\n", pszWhat);
    std::abort();
}

bool SameBlock(const CCellBlock& a, const CCellBlock& b) {
    return a.m_nCols == b.m_nCols && a.m_nRows == b.m_nRows && a.m_words == b.m_words;
}

// The text form of a block reads back as the same block.
void CheckText(const CCellBlock& block) {
    const std::optional<CCellBlock> reread = CCellBlock::FromText(block.ToText());
    if (!reread || !SameBlock(*reread, block))
        Fail("a block's text does not read back as the block");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const QByteArray bytes(reinterpret_cast<const char*>(pData), qsizetype(nSize));

    const std::optional<CCellBlock> block = CCellBlock::FromBytes(bytes);
    if (CCellBlock::IsBlockBytes(bytes) != block.has_value())
        Fail("IsBlockBytes and FromBytes disagree");
    if (block) {
        if (block->ToBytes() != bytes)
            Fail("a block of our type does not write back its bytes");
        CheckText(*block);
    }

    if (const std::optional<CCellBlock> textBlock =
            CCellBlock::FromText(QString::fromUtf8(bytes))) {
        if (textBlock->m_words.size() != std::size_t(textBlock->m_nCols) * textBlock->m_nRows)
            Fail("a block from text holds the wrong number of words");
        if (!CCellBlock::FromBytes(textBlock->ToBytes()))
            Fail("a block from text does not pass as our type");
        CheckText(*textBlock);
    }
    return 0;
}

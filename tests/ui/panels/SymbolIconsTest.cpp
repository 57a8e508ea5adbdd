#include "ui/panels/SymbolIcons.hpp"

#include <QFontDatabase>
#include <QRawFont>
#include <QString>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

/// Whether a font installed here draws `codePoint`, so that it shows as itself and not as the
/// box a missing glyph becomes.
bool someFontHas(char32_t codePoint) {
    for (const QString& family : QFontDatabase::families()) {
        if (QRawFont::fromFont(QFont(family)).supportsCharacter(codePoint)) {
            return true;
        }
    }
    return false;
}

TEST(SymbolIconsTest, EveryDrawnSymbolIsAGlyphTheInstalledFontsHave) {
    for (const std::string_view symbol : SymbolIcons::names()) {
        const std::string_view glyph = SymbolIcons::fallbackGlyph(symbol);
        const QString text = QString::fromUtf8(glyph.data(), static_cast<qsizetype>(glyph.size()));
        for (const char32_t codePoint : text.toUcs4()) {
            EXPECT_TRUE(someFontHas(codePoint))
                << symbol << " U+" << std::hex << static_cast<unsigned>(codePoint);
        }
    }
}

} // namespace
} // namespace kestrova::ui

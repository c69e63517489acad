/*
 * Checks buildStyleSheet: declarations are written sorted by property name, whatever order they
 * were inserted in. With a selector they are wrapped as "selector { ... }", without one they are
 * written bare. An empty selector with no properties gives an empty string, while a selector with
 * no properties still gives "QComboBox { }".
 */
#include "src/views/GridControl/BuildStyleSheet.h"

#include <gtest/gtest.h>

using namespace quanvel;

TEST(BuildStyleSheet, WritesPropertiesInNameOrderWhateverTheInsertionOrder)
{
    StyleSheetProperties disabled;
    disabled.insert(QStringLiteral("color"), QStringLiteral("#aaaaaa"));
    disabled.insert(QStringLiteral("border"), QStringLiteral("none"));
    disabled.insert(QStringLiteral("border-bottom"), QStringLiteral("0.5px solid #aaaaaa"));
    StyleSheetProperties colours;
    colours.insert(QStringLiteral("color"), QStringLiteral("red"));
    colours.insert(QStringLiteral("background-color"), QStringLiteral("blue"));
    StyleSheetProperties mixedCase;
    mixedCase.insert(QStringLiteral("a"), QStringLiteral("1"));
    mixedCase.insert(QStringLiteral("B"), QStringLiteral("2"));

    const struct
    {
        QString selector;
        StyleSheetProperties properties;
        QString expected;
    } cases[] = {
        {QStringLiteral("QLineEdit:disabled"), disabled,
         QStringLiteral("QLineEdit:disabled { border: none; border-bottom: 0.5px solid #aaaaaa; color: #aaaaaa; }")},
        {QString(), disabled, QStringLiteral("border: none; border-bottom: 0.5px solid #aaaaaa; color: #aaaaaa;")},
        {QStringLiteral("QComboBox"), {}, QStringLiteral("QComboBox { }")},
        {QString(), {}, QString()},
        {QStringLiteral("QLabel"), colours, QStringLiteral("QLabel { background-color: blue; color: red; }")},
        // Upper case sorts before lower case.
        {QStringLiteral("X"), mixedCase, QStringLiteral("X { B: 2; a: 1; }")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(buildStyleSheet(c.selector, c.properties), c.expected);
    }
}

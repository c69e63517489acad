/*
 * Generates the application-wide style sheet from one table of rules. Each rule pairs a selector
 * text with a list of properties, and each property carries a Day value and a Night value, which
 * are identical when only one was given. applicationStyleSheet walks the table in order and picks
 * one value per property for the requested theme. It lets buildStyleSheet turn each selector and
 * its properties into rule text, then joins the results with newlines. Table order is kept in the
 * output, which matters because the toolkit lets a later rule override an earlier one of equal
 * specificity.
 */
#include "src/views/Shell/ApplicationStyleSheet.h"

#include "src/views/GridControl/BuildStyleSheet.h"

#include <QStringList>

#include <vector>

namespace quanvel {

namespace {

// One property of a rule: its Day value and its Night value (the same when
// only one is given).
struct Property
{
    // The two-argument form is for values that do not depend on the theme: the one string goes
    // into both day and night, as with the 12px font size.
    Property(const char* name, const char* both) : name(name), day(both), night(both) {}
    // The three-argument form takes the Day value first and the Night value second.
    Property(const char* name, const char* dayValue, const char* nightValue)
        : name(name), day(dayValue), night(nightValue)
    {
    }
    // All three fields point to string literals in the table, so they last for the whole program
    // and are never freed.
    const char* name;
    const char* day;
    const char* night;
};

// One style-sheet rule before a theme is chosen. The same selector may appear in more than one
// rule, as QWidget does, and each appearance is emitted separately.
struct Rule
{
    // Passed whole to buildStyleSheet, so it may list several comma-separated selectors or carry
    // pseudo-states such as :disabled.
    QString selector;
    // Kept in the order written; each entry is added to the property set under its name.
    std::vector<Property> properties;
};

// In the order the toolkit applies them: a later rule wins over an earlier one
// of the same specificity.
const Rule kRules[] = {
        {QStringLiteral("QWidget"),
         {{"font-size", "12px"}}},
        {QStringLiteral("QMenu::item:selected"),
         {{"background-color", "#575757", "#aaaaaa"}, {"color", "#F8F8F8", "#000000"}}},
        {QStringLiteral("QPushButton:menu-indicator"),
         {{"image", "none"}}},
        {QStringLiteral("QTableWidget:item:selected, QTableWidget:item:focus"),
         {{"background-color", "#575757", "#cccccc"}, {"color", "#F8F8F8", "#000000"}}},
        {QStringLiteral("QWidget"),
         {{"background-color", "#F8F8F8", "#141414"}, {"color", "#575757", "#aaaaaa"}}},
        {QStringLiteral("QLabel:disabled"),
         {{"color", "#aaaaaa", "#575757"}}},
        {QStringLiteral("QToolTip"),
         {{"background-color", "#F8F8F8"}, {"color", "#242424"}, {"font-size", "12px"}}},
        {QStringLiteral("QLineEdit, QPlainTextEdit"),
         {{"border", "0.5px solid #aaaaaa", "0.5px solid #777777"}, {"color", "#000000", "#FFFFFF"}}},
        {QStringLiteral("QLineEdit"),
         {{"border", "none"}, {"border-bottom", "0.5px solid #aaaaaa", "0.5px solid #777777"}, {"color", "#000000", "#FFFFFF"}, {"selection-background-color", "#575757", "#aaaaaa"}, {"selection-color", "#F8F8F8", "#000000"}}},
        {QStringLiteral("QSpinBox"),
         {{"selection-background-color", "#575757", "#aaaaaa"}, {"selection-color", "#F8F8F8", "#000000"}}},
        {QStringLiteral("QLineEdit:disabled, QPlainTextEdit:disabled"),
         {{"border", "none"}, {"border-bottom", "0.5px solid #aaaaaa", "0.5px solid #575757"}, {"color", "#aaaaaa", "#575757"}, {"selection-background-color", "#aaaaaa", "#575757"}}},
        {QStringLiteral("QSplitter"),
         {{"background-color", "#FFFFFF", "#000000"}, {"border", "none"}, {"color", "#FFFFFF", "#000000"}, {"height", "4px"}, {"width", "4px"}}},
        {QStringLiteral("QSplitter::handle:vertical"),
         {{"background-color", "#FFFFFF", "#000000"}, {"border", "none"}, {"image", "url(:/Resources/Icons/splitter_vert_light.png)", "url(:/Resources/Icons/splitter_vert_dark.png)"}, {"margin", "1px"}, {"max-width", "25px"}, {"width", "25px"}}},
        {QStringLiteral("QSplitter::handle:horizontal"),
         {{"background-color", "#FFFFFF", "#000000"}, {"border", "none"}, {"height", "25px"}, {"image", "url(:/Resources/Icons/splitter_horiz_light.png)", "url(:/Resources/Icons/splitter_horiz_dark.png)"}, {"margin", "1px"}, {"max-height", "25px"}}},
        {QStringLiteral("QToolBar"),
         {{"border", "0px"}}},
        {QStringLiteral("QPushButton"),
         {{"background-color", "#e0e0e0", "#3b3b3b"}, {"border-radius", "12px"}, {"color", "#000000", "#F8F8F8"}}},
        {QStringLiteral("QPushButton:disabled"),
         {{"background-color", "#e0e0e0", "#3b3b3b"}, {"border-radius", "12px"}, {"color", "#cccccc", "#575757"}}},
        {QStringLiteral("QPushButton:focus"),
         {{"border", "none"}, {"outline", "1px solid #000000", "1px solid #FFFFFF"}, {"outline-radius", "10.5px"}, {"outline-style", "outset"}}},
        {QStringLiteral("QPushButton:pressed"),
         {{"border-style", "offset"}, {"border-width", "4px"}}},
        {QStringLiteral("QPushButton:hover"),
         {{"background-color", "#575757", "#cccccc"}, {"color", "#F8F8F8", "#242424"}}},
        {QStringLiteral("QMessageBox QPushButton"),
         {{"border-radius", "12px"}, {"height", "20px"}, {"padding", "1px"}, {"width", "80px"}}},
        {QStringLiteral("QDialog QPushButton"),
         {{"border-radius", "12px"}, {"height", "20px"}, {"padding", "1px"}, {"width", "80px"}}},
        {QStringLiteral("QComboBox"),
         {{"background-color", "#e0e0e0", "#3b3b3b"}, {"border-radius", "8px"}, {"color", "#000000", "#FFFFFF"}}},
        {QStringLiteral("QComboBox:focus"),
         {{"border", "1px solid #000000", "1px solid #FFFFFF"}}},
        {QStringLiteral("QComboBox QAbstractItemView"),
         {{"background-color", "#e0e0e0", "#3b3b3b"}, {"selection-background-color", "#575757", "#aaaaaa"}, {"selection-color", "#F8F8F8", "#000000"}}},
        {QStringLiteral("QComboBox::drop-down"),
         {{"border-left-width", "0px"}}},
        {QStringLiteral("QComboBox::down-arrow"),
         {{"image", "url(:/Resources/Icons/ComboBox_DropDown_Arrow.png)"}}},
        {QStringLiteral("QScrollBar:vertical"),
         {{"background", "#F8F8F8", "#141414"}, {"width", "12px"}}},
        {QStringLiteral("QScrollBar::add-line:vertical"),
         {{"background", "#aaaaaa", "#575757"}, {"height", "0px"}}},
        {QStringLiteral("QScrollBar::sub-line:vertical"),
         {{"background", "#aaaaaa", "#575757"}, {"height", "0px"}}},
        {QStringLiteral("QScrollBar::add-page:vertical"),
         {{"background", "#F8F8F8", "#141414"}}},
        {QStringLiteral("QScrollBar::sub-page:vertical"),
         {{"background", "#F8F8F8", "#141414"}}},
        {QStringLiteral("QScrollBar::handle:vertical"),
         {{"background", "#aaaaaa", "#575757"}, {"border-radius", "4px"}, {"margin", "0px 2px 2px 2px"}, {"min-height", "10px"}, {"width", "8px"}}},
        {QStringLiteral("QScrollBar:horizontal"),
         {{"background", "#F8F8F8", "#141414"}, {"border-radius", "4px"}, {"height", "12px"}}},
        {QStringLiteral("QScrollBar::add-line:horizontal"),
         {{"background", "#aaaaaa", "#575757"}, {"width", "0px"}}},
        {QStringLiteral("QScrollBar::sub-line:horizontal"),
         {{"background", "#aaaaaa", "#575757"}, {"width", "0px"}}},
        {QStringLiteral("QScrollBar::add-page:horizontal"),
         {{"background", "#F8F8F8", "#141414"}}},
        {QStringLiteral("QScrollBar::sub-page:horizontal"),
         {{"background", "#F8F8F8", "#141414"}}},
        {QStringLiteral("QScrollBar::handle:horizontal"),
         {{"background", "#aaaaaa", "#575757"}, {"border-radius", "4px"}, {"height", "6px"}, {"margin", "2px 0px 2px 2px"}, {"min-width", "10px"}}},
        {QStringLiteral("QSlider::handle:horizontal"),
         {{"background", "#242424", "#F8F8F8"}, {"border", "1px solid #242424", "1px solid #F8F8F8"}, {"border-radius", "3px"}, {"color", "#242424", "#F8F8F8"}, {"height", "6px"}, {"margin", "-3px 0"}, {"width", "6px"}}},
        {QStringLiteral("QSlider::groove:horizontal"),
         {{"background", "#242424", "#F8F8F8"}, {"color", "#242424", "#F8F8F8"}, {"height", "2px"}}},
        {QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"]"),
         {{"color", "#dddddd", "#000000"}}},
};

} // namespace

// Rebuilds the text on each call and caches nothing, so calling it again after a theme change
// yields the other variant.
QString applicationStyleSheet(UiTypes::UiTheme theme)
{
    // Only Day selects the day values; every other theme value, not just Night, gets the night
    // column.
    const bool day = theme == UiTypes::Day;
    QStringList rules;
    // Every rule in the table is emitted for both themes; only its values differ.
    for (const Rule& rule : kRules) {
        // A fresh property set for each rule, so properties never carry over from one selector
        // into the next.
        StyleSheetProperties properties;
        for (const Property& property : rule.properties)
            properties.insert(QString::fromLatin1(property.name),
                              QString::fromLatin1(day ? property.day : property.night));
        // For example, under Day the QPushButton:hover rule is built from background-color #575757
        // and color #F8F8F8; under Night it uses #cccccc and #242424.
        rules << buildStyleSheet(rule.selector, properties);
    }
    // Rules are joined with newlines in table order, so the two QWidget rules come out first and
    // fifth.
    return rules.join(QLatin1Char('\n'));
}

} // namespace quanvel

/*
 * Builds the top strip as a bound-properties grid: createProperties makes one menu button and
 * three page buttons, then layoutProperties places them in a single row with spacer labels and two
 * separator lines. The constructor runs both steps in that order and only then reparents the
 * grid's widget. The three page buttons form an exclusive group kept by checkExclusively. Both
 * user value changes (onBoundPropertyChanged) and programmatic ones (updateBoundPropertyValue)
 * pass through it before the base class sees them. Theme changes restyle the strip background and
 * the separators, then go on to the base class.
 */
#include "src/views/Shell/TabToolBarWidget.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BuildStyleSheet.h"
#include "src/views/GridControl/IconRenderer.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QWidget>

#include <exception>

namespace quanvel {

namespace {

// Object names of the four buttons; the same strings are the names under which the buttons are
// bound and later looked up in the grid.
const QString kMenu = QStringLiteral("buttonMainMenu");
const QString kVenue = QStringLiteral("buttonVenueTab");
const QString kSpeaker = QStringLiteral("buttonSpeakerTab");
const QString kReport = QStringLiteral("buttonBomTab");
// The page buttons in row order; kMenu is left out, so the menu button never takes part in the
// exclusive check.
const QString kPages[] = {kVenue, kSpeaker, kReport};

// The translation context is the class name, so strings in these free functions translate as the
// widget's own.
QString tr(const char* text)
{
    return QCoreApplication::translate("quanvel::TabToolBarWidget", text);
}

// Every lookup passes through CheckAlloc, so the callers below dereference the result without a
// null test of their own.
BindableProperty* boundControl(const BoundPropertiesGrid& grid, const QString& name)
{
    BindableProperty* control = grid.property(name);
    CheckAlloc(control);
    return control;
}

QWidget* controlWidget(const BoundPropertiesGrid& grid, const QString& name)
{
    QWidget* widget = boundControl(grid, name)->widget();
    CheckAlloc(widget);
    return widget;
}

} // namespace

TabToolBarWidget::TabToolBarWidget(QWidget* parent)
    : BoundPropertiesGrid(kMenu)
{
    // Properties must exist before layoutProperties fetches their widgets. A std::exception is
    // logged and rethrown, so construction still fails.
    try {
        createProperties();
        layoutProperties();
        widget()->setParent(parent);
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, "src/views/TabToolBarWidget", "TabToolBarWidget", 33);
        throw;
    }
}

TabToolBarWidget::~TabToolBarWidget()
{
    m_separators.clear();
}

void TabToolBarWidget::createProperties()
{
    // One image for both themes and for the normal, active and disabled modes, all in the Off
    // state.
    IconRenderer hamburger;
    for (int theme : {UiTypes::Day, UiTypes::Night})
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled})
            hamburger.addFile(IconRenderer::Hamburger, theme, mode, QIcon::Off);
    // The menu button has no text, only the icon, and Alt+F as its shortcut.
    BindableProperty* menu =
        BindableProperty::createTabButton(kMenu, QString(), hamburger, QKeySequence(QStringLiteral("Alt+F")));
    CheckAlloc(menu);
    bindProperty(menu);
    menu->widget()->setToolTip(tr("Menu"));

    // Each name is paired with its untranslated label and tooltip; tr is applied only when the
    // button is made.
    const struct
    {
        const QString& name;
        const char* text;
        const char* tooltip;
    } pages[] = {
        {kVenue, "VENUE", "Open Venue tab"},
        {kSpeaker, "SPEAKERS / ANALYSIS", "Open Speakers/Analysis tab"},
        {kReport, "REPORT", "Open Report tab"},
    };
    for (const auto& page : pages) {
        BindableProperty* button =
            BindableProperty::createTabButton(page.name, tr(page.text), IconRenderer(), QKeySequence());
        CheckAlloc(button);
        bindProperty(button);
        button->widget()->setToolTip(tr(page.tooltip));
        button->widget()->setFixedWidth(229);
    }

    // The letter spacing is added to the venue button's font, and that one font is then set on all
    // three page buttons.
    QFont font = controlWidget(*this, kVenue)->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    for (const QString& name : kPages)
        controlWidget(*this, name)->setFont(font);
}

void TabToolBarWidget::layoutProperties()
{
    // Each call makes a new vertical line, records it for theme restyling and returns it for
    // placement.
    auto separator = [this] {
        QFrame* line = addFrame(QFrame::VLine);
        CheckAlloc(line);
        m_separators.append(line);
        return line;
    };
    // Row 0 is a 6-space spacer, the menu, a 14-space spacer, then venue, separator, speaker,
    // separator, report in columns 3 to 7.
    addWidget(addLabel(QString(6, QLatin1Char(' '))), 0, 0);
    addWidget(controlWidget(*this, kMenu), 0, 1);
    addWidget(addLabel(QString(14, QLatin1Char(' '))), 0, 2);
    addWidget(controlWidget(*this, kVenue), 0, 3);
    addWidget(separator(), 0, 4);
    addWidget(controlWidget(*this, kSpeaker), 0, 5);
    addWidget(separator(), 0, 6);
    addWidget(controlWidget(*this, kReport), 0, 7);
    // Venue starts as the current page; through the override the other two are unchecked as well.
    updateBoundPropertyValue(kVenue, true);
}

void TabToolBarWidget::checkExclusively(const QString& name)
{
    // Names outside kPages, such as the menu button, return early, so a menu click never clears
    // the page selection.
    bool isPage = false;
    for (const QString& page : kPages)
        isPage = isPage || page == name;
    if (!isPage)
        return;
    // Exactly the named page ends up true. For kSpeaker the loop sets venue false, speaker true
    // and report false.
    for (const QString& page : kPages)
        boundControl(*this, page)->setBoundValue(page == name, false);
}

void TabToolBarWidget::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                              const QVariant& value)
{
    if (eventType != ValueChanged)
        return;
    // Exclusivity is settled before the base class passes the change on, so a listener already
    // sees a consistent group.
    checkExclusively(name);
    BoundPropertiesGrid::onBoundPropertyChanged(ValueChanged, name, value);
}

bool TabToolBarWidget::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    // For a false value, the named page is first checked and the others unchecked, then the base
    // class sets that page false, so none stays checked.
    checkExclusively(name);
    return BoundPropertiesGrid::updateBoundPropertyValue(name, value);
}

void TabToolBarWidget::onThemeChanged(const UiTypes::UiTheme& theme)
{
    // Only Day gives the white background; any other theme value gives black.
    const bool day = theme == UiTypes::Day;
    widget()->setStyleSheet(buildStyleSheet(
        QStringLiteral("QFrame"),
        {{QStringLiteral("background-color"), day ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000")},
         {QStringLiteral("font-family"), QStringLiteral("\"Montserrat Bold\"")}}));
    // A QPointer turns null once its line is deleted, and such entries are skipped.
    for (const QPointer<QFrame>& line : m_separators)
        if (line)
            line->setStyleSheet(
                buildStyleSheet(QStringLiteral("QFrame"), {{QStringLiteral("color"), QStringLiteral("#777777")}}));
    BoundPropertiesGrid::onThemeChanged(theme);
}

} // namespace quanvel

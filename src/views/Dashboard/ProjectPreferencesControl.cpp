/*
 * A BoundPropertiesGrid of project settings. It holds three single-line text fields and a notes
 * field, an air-absorption switch, and numeric fields for temperature, humidity and ear height,
 * with a reset button below. The constructor binds every property first and lays them out second,
 * because layoutProperties fetches each widget by name through property(). m_fieldsToCommit lists
 * the typed fields, so a mouse change on the switch can commit a half-typed edit before the base
 * grid handles the change. The reset button restores the switch and numeric values only, leaving
 * the text fields as they are.
 */
#include "src/views/Dashboard/ProjectPreferencesControl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BuildStyleSheet.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

#include <limits>
#include <stdexcept>

namespace quanvel {

namespace {

// These names are the keys for bindProperty and property(). The dashboard's setVisible looks up
// "ProjectVenue" by the same string.
const QString kVenue = QStringLiteral("ProjectVenue");
const QString kDesigner = QStringLiteral("ProjectDesigner");
const QString kVersion = QStringLiteral("ProjectVersion");
const QString kNotes = QStringLiteral("ProjectNotes");
const QString kAirAbsorb = QStringLiteral("AirAbsorb");
const QString kTemperature = QStringLiteral("Temperature");
const QString kHumidity = QStringLiteral("Humidity");
const QString kEarHeight = QStringLiteral("EarHeight");

// Translates under the class's own context, so these file-level strings share its translation
// entries.
QString tr(const char* text)
{
    return QCoreApplication::translate("quanvel::ProjectPreferencesControl", text);
}

} // namespace

ProjectPreferencesControl::ProjectPreferencesControl()
    : BoundPropertiesGrid(QStringLiteral("ProjectPreferencesControl"))
{
    try {
        createProperties();
        layoutProperties();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, "src/views/Dashboard/ProjectPreferencesControl",
                                                "ProjectPreferencesControl", 48);
        throw std::runtime_error(e.what());
    }
}

ProjectPreferencesControl::~ProjectPreferencesControl()
{
    m_fieldsToCommit.clear();
}

void ProjectPreferencesControl::createProperties()
{
    // The text fields receive the full double range as their bounds, so no limit applies to them.
    const double lowest = std::numeric_limits<double>::lowest();
    const double highest = std::numeric_limits<double>::max();
    for (const QString& name : {kVenue, kDesigner, kVersion})
        bindProperty(BindableProperty::createLineEdit(name, UnitType::Text, 50, lowest, highest, 2));
    bindProperty(BindableProperty::createMultiLineEdit(kNotes, 280));
    bindProperty(BindableProperty::createToggleSwitch(kAirAbsorb, tr("OFF"), tr("ON")));
    bindProperty(BindableProperty::createLineEdit(kTemperature, UnitType::Temperature, 50, -17.8, 48.9, 1));
    bindProperty(BindableProperty::createLineEdit(kHumidity, UnitType::Percent, 50, 0, 100, 0));
    bindProperty(BindableProperty::createLineEdit(kEarHeight, UnitType::Distance, 50, 0, 100, 2));

    // Cleared first so a repeat call does not list a field twice. The switch is left out because
    // its own change is what triggers the commit.
    m_fieldsToCommit.clear();
    for (const QString& name : {kVenue, kDesigner, kVersion, kNotes, kTemperature, kHumidity, kEarHeight})
        m_fieldsToCommit.append(property(name));
}

void ProjectPreferencesControl::layoutProperties()
{
    m_resetButton = BindableProperty::createButton(QStringLiteral("ResetButton"), tr("Reset"), false);
    CheckAlloc(m_resetButton);
    m_title = addLabel(tr("PROJECT SETTINGS"));

    QFont titleFont = m_title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    m_title->setFont(titleFont);
    m_title->setFixedHeight(28);
    // The title spans columns 0 and 1 of row 0, above the left group.
    addWidget(m_title, 0, 0, 1, 2);

    // Caps the field's width, then places it in a single cell with the given alignment.
    const auto placeField = [this](const QString& name, int row, int column, int maxWidth, Qt::Alignment alignment) {
        QWidget* field = property(name)->widget();
        field->setMaximumWidth(maxWidth);
        addWidget(field, row, column, 1, 1, alignment);
    };

    // The left group uses columns 0 and 1, column 2 holds a blank spacer label, and the right
    // group puts its labels in column 3 and its fields in column 5.
    int row = 1;
    addWidget(addLabel(tr("Venue:")), row, 0);
    placeField(kVenue, row, 1, 300, Qt::Alignment());
    // Keeps the gap between the two groups.
    addWidget(addLabel(QString()), row, 2);
    addWidget(addLabel(tr("Air Absorption:")), row, 3);
    addWidget(property(kAirAbsorb)->widget(), row, 5);
    addRowSpacer(widget(), &row, 0);

    ++row;
    addWidget(addLabel(tr("Designer:")), row, 0);
    placeField(kDesigner, row, 1, 300, Qt::Alignment());
    addWidget(addLabel(tr("Temperature:")), row, 3);
    placeField(kTemperature, row, 5, 70, Qt::AlignRight);
    addRowSpacer(widget(), &row, 0);

    ++row;
    addWidget(addLabel(tr("Version:")), row, 0);
    placeField(kVersion, row, 1, 300, Qt::Alignment());
    addWidget(addLabel(tr("Humidity:")), row, 3, 1, 1, Qt::AlignTop);
    placeField(kHumidity, row, 5, 70, Qt::AlignRight);
    addRowSpacer(widget(), &row, 0);

    ++row;
    // The notes label and field span five rows from here and are top-aligned, so the tall notes
    // box does not stretch this row.
    addWidget(addLabel(tr("Notes:")), row, 0, 5, 1, Qt::AlignTop);
    QWidget* notes = property(kNotes)->widget();
    notes->setMaximumWidth(300);
    notes->setMaximumHeight(150);
    addWidget(notes, row, 1, 5, 1, Qt::AlignTop);
    addWidget(addLabel(tr("Default Ear Height:")), row, 3, 1, 1, Qt::AlignTop);
    placeField(kEarHeight, row, 5, 70, Qt::AlignRight);
    addRowSpacer(widget(), &row, 0);

    ++row;
    addWidget(m_resetButton, row, 3, 1, 3, Qt::AlignRight);
    ++row;
    // An expanding spacer in the last row pushes all the rows up to the top of the panel.
    addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);

    property(kAirAbsorb)->setBoundValue(false, false);

    m_resetButton->setObjectName(QStringLiteral("ResetButton"));
    // This replaces the "Reset" text passed to createButton above.
    m_resetButton->setText(tr("Restore Defaults"));
    m_resetButton->setMinimumWidth(120);
    m_resetButton->setMinimumHeight(24);
    // Using the button as the context object drops the connection when the button is destroyed.
    QObject::connect(m_resetButton, &QAbstractButton::clicked, m_resetButton, [this] { restoreDefaults(); });

    // qobject_cast returns null when the layout is not a QGridLayout, and the margins are then
    // left unchanged.
    if (auto* grid = qobject_cast<QGridLayout*>(widget()->layout()))
        grid->setContentsMargins(16, 12, 16, 0);
}

// Resets the switch to false, temperature to 22.0, humidity to 50.0 and ear height to 1.0. The
// venue, designer, version and notes fields keep their contents.
void ProjectPreferencesControl::restoreDefaults()
{
    property(kAirAbsorb)->setBoundValue(false, true);
    property(kTemperature)->setBoundValue(22.0, true);
    property(kHumidity)->setBoundValue(50.0, true);
    property(kEarHeight)->setBoundValue(1.0, true);
}

void ProjectPreferencesControl::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                                       const QVariant& value)
{
    // A mouse click does not move the focus to a switch, so a field the user
    // was typing in still holds its edit: commit it first.
    if (eventType == ValueChanged && name == kAirAbsorb && !property(kAirAbsorb)->widget()->hasFocus()) {
        for (BindableProperty* field : m_fieldsToCommit)
            field->setFocus(false);
    }
    // The base grid always handles the event, whether or not the fields were committed first.
    BoundPropertiesGrid::onBoundPropertyChanged(eventType, name, value);
}

void ProjectPreferencesControl::onThemeChanged(const UiTypes::UiTheme& theme)
{
    const bool day = theme == UiTypes::Day;
    m_title->setStyleSheet(buildStyleSheet(QString(), {{QStringLiteral("color"), day ? "#000000" : "#F8F8F8"},
                                                      {QStringLiteral("font-family"), "\"Montserrat Bold\""},
                                                      {QStringLiteral("font-size"), "14px"},
                                                      {QStringLiteral("margin"), "0px 0px 16px 0px"}}));
    m_resetButton->setStyleSheet(
        buildStyleSheet(QStringLiteral("QPushButton"),
                        {{QStringLiteral("color"), day ? "#000000" : "#F8F8F8"},
                         {QStringLiteral("border-radius"), "12px"},
                         {QStringLiteral("background-color"), day ? "#e0e0e0" : "#3b3b3b"}})
        + buildStyleSheet(QStringLiteral("QPushButton:hover"),
                          {{QStringLiteral("color"), day ? "#F8F8F8" : "#242424"},
                           {QStringLiteral("background-color"), day ? "#575757" : "#cccccc"}})
        + buildStyleSheet(QStringLiteral("QPushButton:focus"),
                          {{QStringLiteral("outline"), day ? "1px solid #000000" : "1px solid #FFFFFF"},
                           {QStringLiteral("outline-style"), "outset"},
                           {QStringLiteral("outline-radius"), "10px"},
                           {QStringLiteral("border"), "none"}})
        + buildStyleSheet(QStringLiteral("QPushButton:pressed"),
                          {{QStringLiteral("border-style"), "offset"}, {QStringLiteral("border-width"), "4px"}}));
    // The title and reset button are styled here; the base grid then applies the theme to the rest
    // of the panel.
    BoundPropertiesGrid::onThemeChanged(theme);
}

} // namespace quanvel

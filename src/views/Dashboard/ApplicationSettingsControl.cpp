/*
 * Builds the application settings panel from four toggle switches kept under string keys. The
 * constructor binds the switches and then lays them out, and it logs and rethrows any exception
 * from either step. The layout puts a title, then a label row and a switch row for measurement
 * units, temperature units and colour theme, one column wide. The tool-bar switch is bound but
 * never added to the layout. Theme changes restyle the title and labels before the base grid
 * handles the rest.
 */
#include "src/views/Dashboard/ApplicationSettingsControl.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BuildStyleSheet.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

#include <stdexcept>

namespace quanvel {

namespace {

const QString kMeasurement = QStringLiteral("MeasurementUnits");
const QString kTemperature = QStringLiteral("TemperatureUnits");
const QString kToolbar = QStringLiteral("ToolbarLocation");
const QString kTheme = QStringLiteral("ColorTheme");

// Translates within the class's context, so these strings group with the class even though this
// helper is a free function.
QString tr(const char* text)
{
    return QCoreApplication::translate("quanvel::ApplicationSettingsControl", text);
}

} // namespace

ApplicationSettingsControl::ApplicationSettingsControl()
    : BoundPropertiesGrid(QStringLiteral("ApplicationSettingsControl"))
{
    // Order matters: layoutProperties looks each switch up by key through property(), so the
    // switches must be bound first.
    try {
        createProperties();
        layoutProperties();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, "src/views/Dashboard/ApplicationSettingsControl",
                                                "ApplicationSettingsControl", 27);
        // Only the message text survives the rethrow; the original exception type is lost to
        // callers.
        throw std::runtime_error(e.what());
    }
}

ApplicationSettingsControl::~ApplicationSettingsControl() = default;

void ApplicationSettingsControl::createProperties()
{
    bindProperty(BindableProperty::createToggleSwitch(kMeasurement, tr("Metric (m/kg)"), tr("Imperial (ft/lbs)")));
    bindProperty(BindableProperty::createToggleSwitch(kTemperature, tr("Celsius (\u00b0C)"),
                                                      tr("Fahrenheit (\u00b0F)")));
    bindProperty(BindableProperty::createToggleSwitch(kToolbar, tr("Docked Top"), tr("Docked Right")));
    bindProperty(BindableProperty::createToggleSwitch(kTheme, tr("Dark"), tr("Light")));
}

void ApplicationSettingsControl::layoutProperties()
{
    int row = 0;
    // addRowSpacer gets row by pointer, so the title goes on whatever row it leaves.
    addRowSpacer(widget(), &row, 0);
    m_title = addLabel(tr("APPLICATION SETTINGS"));
    QFont titleFont = m_title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    m_title->setFont(titleFont);
    m_title->setFixedHeight(28);
    addWidget(m_title, row, 0, 1, 1, Qt::AlignLeft);

    // The pre-increment gives each label and its switch consecutive rows.
    addWidget(addLabel(tr("Measurement Units:")), ++row, 0);
    QWidget* measurement = property(kMeasurement)->widget();
    measurement->setMaximumWidth(231);
    addWidget(measurement, ++row, 0);
    addWidget(addLabel(tr("Temperature Units:")), ++row, 0);
    addWidget(property(kTemperature)->widget(), ++row, 0);
    // Bound so that it follows the model, but not offered to the user.
    property(kToolbar)->setBoundValue(false, true);
    addWidget(addLabel(tr("Color Theme:")), ++row, 0);
    addWidget(property(kTheme)->widget(), ++row, 0);
    // This expanding spacer in the last row takes the leftover height, which keeps the rows packed
    // at the top.
    addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), ++row, 0);

    measurement->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The margins are set only when the widget's layout is a QGridLayout; otherwise this step is
    // skipped.
    if (auto* grid = qobject_cast<QGridLayout*>(widget()->layout()))
        grid->setContentsMargins(8, 8, 20, 0);
}

void ApplicationSettingsControl::onThemeChanged(const UiTypes::UiTheme& theme)
{
    // Any theme other than Day gets the pale title colour #F8F8F8.
    const bool day = theme == UiTypes::Day;
    m_title->setStyleSheet(buildStyleSheet(QString(), {{QStringLiteral("color"), day ? "#242424" : "#F8F8F8"},
                                                      {QStringLiteral("font-family"), "\"Montserrat Bold\""},
                                                      {QStringLiteral("font-size"), "14px"}}));
    widget()->setStyleSheet(buildStyleSheet(QStringLiteral("QLabel"), {{QStringLiteral("margin"), "8px 0px 0px 0px"}}));
    // Runs last, after this panel's own style sheets are set.
    BoundPropertiesGrid::onThemeChanged(theme);
}

} // namespace quanvel

/*
 * Implements the grid's text and number field: a MyLineEdit with a unit QLabel beside it, where
 * setUnitType picks text or numeric mode. In numeric mode the value lives in m_value in model
 * units. The text shows it converted to the selected display unit and rounded to m_precision,
 * switches to a six-digit form while focused, and is parsed, clamped and committed when focus
 * leaves. m_edited marks user typing: only a real edit commits ValueChanged, and a unit switch
 * uses it to decide whether to convert the value or the typed text.
 */
#include "src/views/GridControl/LineEditPropertyImpl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Settings/AppSettings.h"
#include "src/views/GridControl/BindablePropertyType.h"
#include "src/views/GridControl/BuildStyleSheet.h"
#include "src/views/GridControl/MyLineEdit.h"

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace quanvel {

namespace {

constexpr const char* kSource = "src/views/GridControl/LineEditPropertyImpl";

// Read on every call, so conversions and labels follow the current global unit selection.
UnitSettings& unitSettings()
{
    return *AppSettings::instance().GetUnitSettings();
}

} // namespace

// The range starts open, from the lowest to the highest finite double.
LineEditPropertyImpl::LineEditPropertyImpl(const QString& name)
    : QWidget(nullptr)
    , IBindablePropertyImpl(static_cast<int>(BindablePropertyType::LineEdit))
    , m_minimum(std::numeric_limits<double>::lowest())
    , m_maximum(std::numeric_limits<double>::max())
{
    // Any exception is logged under this control's source and rethrown.
    try {
        takeName(*this, name);

        auto* layout = new QHBoxLayout(this);
        CheckAlloc(layout);
        // Zero margins on both the widget and the layout let the field fill the control.
        setContentsMargins(0, 0, 0, 0);
        layout->setContentsMargins(0, 0, 0, 0);

        m_edit = new MyLineEdit(this);
        CheckAlloc(m_edit);
        // Part names derive from the control name, so tests can reach the field and the label.
        m_edit->setObjectName(name + QStringLiteral("Edit"));
        m_label = new QLabel(this);
        CheckAlloc(m_label);
        m_label->setObjectName(name + QStringLiteral("Label"));
        m_label->hide();
        layout->addWidget(m_edit);
        layout->addWidget(m_label);

        m_edit->setAlignment(Qt::AlignLeft);
        // Saved so setControlEnabled can restore the policy after NoFocus.
        m_savedFocusPolicy = m_edit->focusPolicy();
        connect(m_edit, &QLineEdit::returnPressed, this, &LineEditPropertyImpl::handleReturnPressed);
        connect(m_edit, &MyLineEdit::focusGained, this, &LineEditPropertyImpl::handleFocusGained);
        connect(m_edit, &MyLineEdit::focusLost, this, &LineEditPropertyImpl::handleFocusLost);
        // textEdited fires for typing but not for setText, so m_edited tells a user edit from a
        // programmatic one.
        connect(m_edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "LineEditPropertyImpl", 140);
        throw;
    }
}

LineEditPropertyImpl::~LineEditPropertyImpl() = default;

void LineEditPropertyImpl::setUnitType(UnitType type)
{
    try {
        // Hidden first, so going back to Text leaves no label; numeric types other than Unitless
        // show it again.
        m_label->hide();
        if (type != UnitType::Text) {
            m_edit->setStyleSheet(buildStyleSheet(QStringLiteral("QLineEdit"),
                                                  {{QStringLiteral("font-family"), QStringLiteral("\"Montserrat\"")}}));
            m_edit->setAlignment(Qt::AlignRight);
            // Only limits input to double notation; the range is checked in handleFocusLost.
            auto* validator = new QDoubleValidator(this);
            CheckAlloc(validator);
            m_edit->setValidator(validator);
            if (type != UnitType::Unitless)
                m_label->show();
            UnitSettings* units = &unitSettings();
            // UniqueConnection keeps repeated calls from connecting twice. Types other than these
            // three connect nothing and get their label only from the call below.
            if (type == UnitType::Distance || type == UnitType::Weight)
                connect(units, &UnitSettings::measurementUnitsChanged, this,
                        &LineEditPropertyImpl::handleUnitsChanged, Qt::UniqueConnection);
            else if (type == UnitType::Temperature)
                connect(units, &UnitSettings::temperatureUnitsChanged, this,
                        &LineEditPropertyImpl::handleUnitsChanged, Qt::UniqueConnection);
        }
        // Stored before handleUnitsChanged, which reads it to reformat and label.
        m_unitType = type;
        handleUnitsChanged();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "setUnitType", 202);
        throw;
    }
}

void LineEditPropertyImpl::setMaxLength(int length)
{
    if (length <= 0)
        throw std::logic_error("Max length must be greater than 0");
    m_edit->setMaxLength(length);
}

// Each bound is checked against the other, so moving a range past the old one needs order. From
// [0, 10] to [20, 30], setMinimum(20) throws, so setMaximum(30) comes first. A NaN fails either
// check.
void LineEditPropertyImpl::setMinimum(double minimum)
{
    if (!(minimum < m_maximum))
        throw std::logic_error("Min must be less than max");
    m_minimum = minimum;
}

void LineEditPropertyImpl::setMaximum(double maximum)
{
    if (!(maximum > m_minimum))
        throw std::logic_error("Max must be greater than min");
    m_maximum = maximum;
}

void LineEditPropertyImpl::setPrecision(int precision)
{
    if (precision < 0)
        throw std::logic_error("Precision must be greater than or equal to 0");
    m_precision = precision;
}

// Temperature fields read the temperature-unit index; every other type, Angle included, reads the
// measurement-unit index.
int LineEditPropertyImpl::indexOfEventEnumeration() const
{
    if (m_unitType == UnitType::Temperature)
        return unitSettings().getTemperatureUnits();
    return unitSettings().getMeasurementUnits();
}

// Angle always converts; other types only when the selected index is 1, otherwise display and
// model units coincide.
bool LineEditPropertyImpl::doesRequireConversion() const
{
    if (m_unitType == UnitType::Angle)
        return true;
    return indexOfEventEnumeration() == 1;
}

// Text formatted with this locale has no grouping, so it parses back through readNumber in the
// same locale.
QLocale LineEditPropertyImpl::numberLocale() const
{
    QLocale result = locale();
    result.setNumberOptions(result.numberOptions() | QLocale::OmitGroupSeparator);
    return result;
}

QString LineEditPropertyImpl::formatValue(double value) const
{
    const QLocale numbers = numberLocale();
    QString text = numbers.toString(value, 'f', m_precision);
    const QString minus = numbers.negativeSign();
    // Example: precision 2 and -0.001 give "-0.00", shown as "0.00".
    if (text.startsWith(minus) && text.mid(minus.size()) == numbers.toString(0.0, 'f', m_precision))
        text.remove(0, minus.size());
    return text;
}

QString LineEditPropertyImpl::formatForEditing(double value) const
{
    const QLocale numbers = numberLocale();
    // Six significant digits for editing: 1.23456 shown at precision 2 as "1.23" edits as
    // "1.23456". A tiny value such as 1e-07 would show a negative exponent and is offered as "0"
    // instead.
    const QString text = numbers.toString(value, 'g', 6);
    if (text.contains(QString(numbers.exponential()) + numbers.negativeSign(), Qt::CaseInsensitive))
        return numbers.toString(0.0, 'g', 6);
    return text;
}

bool LineEditPropertyImpl::readNumber(const QString& text, double* number) const
{
    bool ok = false;
    const double value = numberLocale().toDouble(text, &ok);
    // Rejects text the locale cannot read and infinite or NaN results; on failure *number keeps
    // what it held.
    if (!ok || !std::isfinite(value))
        return false;
    *number = value;
    return true;
}

double LineEditPropertyImpl::toDisplay(double model) const
{
    return doesRequireConversion() ? unitModelToDisplay(m_unitType, model) : model;
}

double LineEditPropertyImpl::toModel(double display) const
{
    return doesRequireConversion() ? unitDisplayToModel(m_unitType, display) : display;
}

void LineEditPropertyImpl::handleFocusGained()
{
    // A read-only field skips everything, FocusGained included.
    if (m_edit->isReadOnly())
        return;
    // Kept so that a field the user emptied gets this text back on focus loss.
    m_textAtFocusIn = m_edit->text();
    if (isNumeric()) {
        // After the toolkit's own focus handling, which would undo the selection.
        QTimer::singleShot(0, this, [this] {
            if (!m_edit->hasFocus())
                return;
            m_edit->setText(formatForEditing(toDisplay(m_value)));
            m_edit->selectAll();
        });
    }
    notifyEvent(FocusGained);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
}

void LineEditPropertyImpl::handleFocusLost()
{
    // Any typing commits a text field; a numeric field may withdraw the commit below.
    bool commit = m_edited;
    if (isNumeric() && !m_edited) {
        // Nothing typed: the field keeps its value unrounded.
        m_edit->setText(formatValue(toDisplay(m_value)));
    } else if (isNumeric()) {
        // An emptied field falls back to the text shown at focus-in, which is then parsed like
        // typed text.
        if (m_edit->text().isEmpty())
            m_edit->setText(m_textAtFocusIn);
        double number = 0.0;
        if (!readNumber(m_edit->text(), &number)) {
            // A half-typed number ("-", ".", "1e") is no value: keep the one
            // the field had rather than commit 0.
            m_edit->setText(formatValue(toDisplay(m_value)));
            commit = false;
        } else {
            const double lowest = toDisplay(m_minimum);
            const double highest = toDisplay(m_maximum);
            // The limits are compared in display units. Example: range 0 to 100 without
            // conversion, precision 1; typing 150 shows "100.0", and that text is read back so
            // m_value matches it.
            if (number < lowest || number > highest) {
                const QString shown = formatValue(number < lowest ? lowest : highest);
                m_edit->setText(shown);
                readNumber(shown, &number);
            } else {
                m_edit->setText(formatValue(number));
            }
            // In range, the typed number is stored unrounded; only its display is rounded.
            m_value = toModel(number);
        }
    }
    // ValueChanged goes out before FocusLost, so a listener sees the new value first.
    if (commit)
        notifyEvent(ValueChanged);
    notifyEvent(FocusLost);
    m_edited = false;
}

void LineEditPropertyImpl::handleReturnPressed()
{
    if (!isNumeric()) {
        // A text field reports at once and keeps the focus.
        notifyEvent(ValueChanged);
        return;
    }
    // Leave and re-enter the field once the key is handled: the number is
    // committed and the next one can be typed at once.
    QTimer::singleShot(0, this, [this] { m_edit->clearFocus(); });
    QTimer::singleShot(0, this, [this] { m_edit->setFocus(Qt::OtherFocusReason); });
}

void LineEditPropertyImpl::handleUnitsChanged()
{
    if (m_unitType == UnitType::Text)
        return;
    // An empty field only gets the new label.
    if (!m_edit->text().isEmpty()) {
        // When conversion is now required, the typed number was in model units and goes to display
        // units; otherwise it goes back to model units. Text that does not parse stays as typed.
        double typed = 0.0;
        if (!m_edited) {
            // From the value, not from the shown text: that is rounded to the
            // precision, and each switch would add its rounding.
            m_edit->setText(formatValue(toDisplay(m_value)));
        } else if (readNumber(m_edit->text(), &typed)) {
            // A number being typed has no value yet: it is in the units just left.
            m_edit->setText(formatValue(doesRequireConversion() ? unitModelToDisplay(m_unitType, typed)
                                                                : unitDisplayToModel(m_unitType, typed)));
        }
    }
    // Every non-Text mode relabels here, also with an empty field.
    m_label->setText(unitLabel(m_unitType, indexOfEventEnumeration()));
}

QWidget* LineEditPropertyImpl::focusTarget() const
{
    // setControlFocus and controlHasFocus act on the inner field, not on the container.
    return m_edit;
}

QVariant LineEditPropertyImpl::boundValue() const
{
    // Text mode gives the raw text; numeric mode the stored double in model units, never the
    // rounded text.
    if (!isNumeric())
        return m_edit->text();
    return m_value;
}

bool LineEditPropertyImpl::onSetBoundValue(const QVariant& value)
{
    const bool holdsString = value.userType() == QMetaType::QString;
    // A variant that converts to text is read from its string form, e.g. a double 2.5 as "2.5".
    const QString text = holdsString || value.canConvert<QString>() ? value.toString() : QString();

    bool accepted = false;
    double number = 0.0;
    if (isNumeric()) {
        // Model values are always written with a decimal point and without
        // group separators, whatever the user's locale.
        number = text.toDouble(&accepted);
        accepted = accepted && std::isfinite(number);
    } else {
        // Text mode takes only a real string; a number variant is refused rather than converted.
        accepted = holdsString;
    }
    if (!accepted) {
        reportFault(kSource, "Property Control got an invalid property type", "onSetBoundValue", 613);
        return false;
    }

    if (isNumeric()) {
        // At the field's precision also while it has the focus: the unrounded
        // text is for the user's own editing, which this value ends.
        m_edit->setText(formatValue(toDisplay(number)));
        // Stored unclamped and unrounded. Clearing m_edited keeps the next focus loss from
        // committing this value again as a user edit.
        m_value = number;
        m_edited = false;
    } else {
        m_edit->setText(text);
    }
    return true;
}

void LineEditPropertyImpl::setControlEnabled(bool enabled, bool resetValue)
{
    // A read-only field takes no typing, and handleFocusGained ignores it.
    m_edit->setReadOnly(!enabled);
    // Disabling a focused field moves the focus away, which commits a pending
    // edit and reports the loss of focus like a user leaving it.
    setEnabled(enabled);
    if (enabled) {
        m_edit->setFocusPolicy(m_savedFocusPolicy);
        return;
    }
    m_edit->setFocusPolicy(Qt::NoFocus);
    if (resetValue) {
        // The guard drops the focus events that clearing raises, so the reset is not reported; the
        // stored number is not changed.
        UpdatingGuard updating(*this);
        if (m_edit->hasFocus())
            m_edit->clearFocus();
        m_edit->clear();
    }
}

void LineEditPropertyImpl::applyTheme(const UiTypes::UiTheme& theme)
{
    // Any theme other than Day gets the dark colours.
    const bool day = theme == UiTypes::Day;
    StyleSheetProperties normal{
        {QStringLiteral("border"), QStringLiteral("none")},
        {QStringLiteral("border-bottom"), day ? QStringLiteral("0.5px solid #aaaaaa") : QStringLiteral("0.5px solid #777777")},
        {QStringLiteral("color"), day ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF")},
    };
    // This sheet replaces the one from setUnitType, so numeric fields need the number font here
    // again.
    if (isNumeric())
        normal.insert(QStringLiteral("font-family"), QStringLiteral("Montserrat"));
    // A second rule for the disabled state, joined with a space into one sheet.
    const StyleSheetProperties disabled{
        {QStringLiteral("border"), QStringLiteral("none")},
        {QStringLiteral("border-bottom"), day ? QStringLiteral("0.5px solid #aaaaaa") : QStringLiteral("0.5px solid #575757")},
        {QStringLiteral("color"), day ? QStringLiteral("#aaaaaa") : QStringLiteral("#575757")},
    };
    m_edit->setStyleSheet(buildStyleSheet(QStringLiteral("QLineEdit"), normal) + QLatin1Char(' ') +
                          buildStyleSheet(QStringLiteral("QLineEdit:disabled"), disabled));
}

QVariant LineEditPropertyImpl::squish_get_display_value() const
{
    return m_edit->text();
}

void LineEditPropertyImpl::squish_set_display_value(QVariant value)
{
    if (value.userType() != QMetaType::QString) {
        reportFault(kSource, "QVariant is not of type String expected by API.", "squish_set_display_value", 455);
        return;
    }
    // Selecting all first makes the first typed character replace the old text.
    m_edit->selectAll();
    const QString text = value.toString();
    for (const QChar c : text) {
        // The characters go through the field's own key handling. The validator, max length and
        // textEdited apply as for a user, and nothing is committed until Return or focus loss.
        const int key = static_cast<unsigned char>(c.toLatin1());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(m_edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(m_edit, &release);
    }
}

} // namespace quanvel

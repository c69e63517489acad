/*
 * A bound grid of SPL display settings: mode, frequency and resolution combo boxes, upper and
 * lower dB edits, an auto-adjust switch and an adjust button. User changes leave through
 * onBoundPropertyChanged translated into model values (mode code, band centre in Hz, resolution in
 * metres, dB kept in order); model values come in through updateBoundPropertyValue translated back
 * into the shown texts. Both directions share the current mode, the last band label and the lower
 * and upper dB held here. The range is mirrored onto an optional colour-range slider set with
 * setColorMapSlider. The frequency list is watched so a band only highlighted in the open list can
 * be taken back when the list closes.
 */
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/SplTypes.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BuildStyleSheet.h"
#include "src/views/Tabs/BaseComponents/SPLVerticalRangeSliderWidget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QAbstractItemView>
#include <QEvent>
#include <QSpacerItem>
#include <QTimer>

#include <functional>

namespace quanvel {

namespace {

constexpr const char* kSource = "src/views/Tabs/Speaker/SplPropertiesControl";

const QString kMode = QStringLiteral("Spl_Mode");
const QString kFreq = QStringLiteral("Spl_Freq");
const QString kMin = QStringLiteral("Spl_Min_dB");
const QString kMax = QStringLiteral("Spl_Max_dB");
const QString kAuto = QStringLiteral("Spl_Auto_Adjust");
const QString kRes = QStringLiteral("Spl_Res");
const QString kAdjust = QStringLiteral("Spl_Adjust_Spl_Range");

QString tr(const char* text)
{
    return QCoreApplication::translate("SplPropertiesControl", text);
}

bool isBandGroup(int mode)
{
    // These two modes have no single band for the frequency list to show.
    return mode == SplTypes::AllBands || mode == SplTypes::VocalBands;
}

// Calls back whenever the watched widget is hidden.
class HideWatcher : public QObject
{
public:
    // Parented to the combo box, so it is deleted with it.
    HideWatcher(QObject* parent, std::function<void()> onHide) : QObject(parent), m_onHide(std::move(onHide)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_onHide();
        // The base filter passes the event on, so the popup still handles its own hide.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onHide;
};

} // namespace

SplPropertiesControl::SplPropertiesControl() : BoundPropertiesGrid(QStringLiteral("SplPropertiesControl"))
{
    try {
        createProperties();
        layoutProperties();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "SplPropertiesControl", 63);
        throw;
    }
}

SplPropertiesControl::~SplPropertiesControl() = default;

void SplPropertiesControl::createProperties()
{
    BindableProperty* mode = BindableProperty::createComboBox(kMode);
    mode->setComboBoxOptions(SplModeNameList());
    mode->widget()->setToolTip(tr("Bandwidth"));
    mode->widget()->setFixedHeight(20);
    bindProperty(mode);

    BindableProperty* frequency = BindableProperty::createComboBox(kFreq);
    frequency->widget()->setToolTip(tr("Frequency of SPL data"));
    frequency->widget()->setFixedSize(135, 20);
    bindProperty(frequency);
    // This has to follow bindProperty above, since the watcher looks the frequency property up by
    // name.
    watchFrequencyList();

    BindableProperty* resolution = BindableProperty::createComboBox(kRes);
    resolution->setComboBoxOptions(SplResolutionNameList());
    resolution->widget()->setToolTip(tr("Resolution"));
    resolution->widget()->setMaximumWidth(80);
    resolution->widget()->setFixedHeight(20);
    bindProperty(resolution);

    for (const QString* name : {&kMax, &kMin}) {
        // Upper first, then lower, both built with the same parameters.
        BindableProperty* level = BindableProperty::createLineEdit(*name, UnitType::Decibels, 50, 36, 132, 0);
        level->widget()->setFixedSize(95, 20);
        bindProperty(level);
    }

    BindableProperty* automatic = BindableProperty::createToggleSwitch(kAuto, QStringLiteral("OFF"), QStringLiteral("ON"));
    automatic->widget()->setToolTip(tr("Automatically adjust SPL range to fit the current SPL data"));
    bindProperty(automatic);
}

void SplPropertiesControl::layoutProperties()
{
    auto widgetOf = [this](const QString& name) {
        // Each lookup is checked before its widget is placed.
        BindableProperty* p = property(name);
        CheckAlloc(p);
        return p->widget();
    };
    // A blank label across both columns serves as vertical spacing between rows.
    auto spacerRow = [this](int row) { addWidget(addLabel(QString()), row, 0, 1, 2); };
    auto title = [this](const char* text) {
        QLabel* label = addLabel(tr(text));
        QFont font = label->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        label->setFont(font);
        return label;
    };

    addWidget(title("SPL MODE"), 0, 0, 1, 2);
    m_modeSeparator = addFrame(QFrame::HLine);
    m_modeSeparator->setFixedHeight(1);
    addWidget(m_modeSeparator, 1, 0, 1, 2);
    spacerRow(2);
    addWidget(addLabel(tr("Bandwidth:")), 3, 0);
    addWidget(widgetOf(kMode), 3, 1);
    // The mode starts on "Vocal Bands" and the resolution on "Medium"; the range fields start at
    // 80 to 112 dB further down.
    property(kMode)->setBoundValue(SplModeName(SplTypes::VocalBands), true);
    spacerRow(4);
    addWidget(addLabel(tr("Frequency:")), 5, 0);
    addWidget(widgetOf(kFreq), 5, 1);
    spacerRow(6);
    addWidget(addLabel(tr("Resolution:")), 7, 0);
    addWidget(widgetOf(kRes), 7, 1);
    property(kRes)->setBoundValue(SplResolutionName(1), true);
    spacerRow(8);
    spacerRow(9);

    addWidget(title("SPL RANGE"), 10, 0, 1, 2);
    m_rangeSeparator = addFrame(QFrame::HLine);
    m_rangeSeparator->setFixedHeight(1);
    addWidget(m_rangeSeparator, 11, 0, 1, 2);
    spacerRow(12);
    addWidget(addLabel(tr("Upper SPL:")), 13, 0);
    addWidget(widgetOf(kMax), 13, 1, 1, 1, Qt::AlignRight);
    property(kMax)->setBoundValue(112.0, true);
    addWidget(addLabel(tr("Lower SPL:")), 14, 0);
    addWidget(widgetOf(kMin), 14, 1, 1, 1, Qt::AlignRight);
    property(kMin)->setBoundValue(80.0, true);
    spacerRow(15);

    QAbstractButton* adjust = BindableProperty::createButton(kAdjust, tr("Adjust range to data"), false);
    CheckAlloc(adjust);
    adjust->setFixedSize(160, 24);
    adjust->setToolTip(tr("Adjust SPL range to fit the current SPL data"));
    // The button reports its clicked state (false) like a control.
    QObject::connect(adjust, &QAbstractButton::clicked, adjust,
                     [this](bool checked) { onBoundPropertyChanged(ValueChanged, kAdjust, checked); });
    addWidget(adjust, 16, 0, 1, 2, Qt::AlignHCenter);

    // Caption and switch sit in one wrapper widget, so the pair is centred together in the grid.
    auto* automatic = new QWidget();
    auto* automaticRow = new QHBoxLayout(automatic);
    automaticRow->addWidget(addLabel(tr("Auto-adjust:")));
    automaticRow->addWidget(widgetOf(kAuto));
    addWidget(automatic, 17, 0, 1, 2, Qt::AlignHCenter);
    spacerRow(18);
    spacerRow(19);
    // The expanding spacer in the last row keeps the rows packed at the top.
    addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 20, 0);
}

void SplPropertiesControl::watchFrequencyList()
{
    auto* combo = qobject_cast<QComboBox*>(property(kFreq)->widget());
    CheckAlloc(combo);
    // A QComboBox's popup is its view's parent widget; hiding that widget is how closing the list
    // shows up.
    QWidget* popup = combo->view() != nullptr ? combo->view()->parentWidget() : nullptr;
    CheckAlloc(popup);
    // A band highlighted in the open list went to the maps as if chosen. When
    // the list closes without a choice (Escape closes it without the combo
    // box's own commit), the band still shown is reported again, which takes
    // the maps, the project and the remembered label back to it. A choice or
    // the combo box's commit has done so already when this runs.
    popup->installEventFilter(new HideWatcher(combo, [this, combo] {
        // A zero-delay timer runs the check after the event loop has handled whatever follows the
        // hide, so a choice has been committed first.
        QTimer::singleShot(0, combo, [this, combo] {
            // The flag is set only when the last frequency event was a highlight; an empty list
            // has nothing to report.
            if (m_highlightForwarded && combo->count() > 0)
                onBoundPropertyChanged(ValueChanged, kFreq, combo->currentText());
        });
    }));
}

void SplPropertiesControl::fillFrequencyOptions(int mode, bool keepSameOptions)
{
    const QStringList labels = SplFrequencyLabels(mode);
    BindableProperty* frequency = property(kFreq);
    auto* combo = qobject_cast<QComboBox*>(frequency->widget());
    // With keepSameOptions, an identical non-empty list is left alone so the current selection
    // survives; an empty list is always refilled.
    if (keepSameOptions && combo != nullptr) {
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        if (shown == labels && !labels.isEmpty())
            return;
    }
    frequency->setComboBoxOptions(labels);
}

void SplPropertiesControl::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                                  const QVariant& value)
{
    QVariant forwarded = value;
    if (eventType == ValueChanged && name == kMode) {
        // A name not in the table gives mode 0.
        m_mode = SplModeFromName(value.toString());
        forwarded = QVariant::fromValue(SplTypes::Mode(m_mode));
        // The list reports its mode again when it closes: that repeat keeps
        // the band shown rather than falling back to the first one.
        fillFrequencyOptions(m_mode, true);
        const QString newName = SplModeName(m_mode);
        if (newName != m_modeName) {
            // The nearest band of the new mode to the one last chosen; the
            // listener hears of it before the mode.
            const double hertz = SplFrequencyForLabel(SplModeFromName(m_modeName), m_frequencyLabel.toString());
            updateBoundPropertyValue(kFreq, hertz);
            m_modeName = newName;
        }
    } else if (name == kFreq && (eventType == ValueChanged || eventType == ItemHighlighted)) {
        // A band highlighted in the open list is shown on the maps at once.
        // Closing the list without a choice reports the band shown again,
        // which puts the maps and the remembered label back on it.
        QString label = value.toString();
        // A highlight may carry the row index rather than the text; the text is then read from
        // that row of the combo box.
        if (eventType == ItemHighlighted && value.userType() != QMetaType::QString) {
            auto* combo = qobject_cast<QComboBox*>(property(kFreq)->widget());
            label = combo != nullptr ? combo->itemText(value.toInt()) : QString();
        }
        // Both highlights and choices reach listeners as ValueChanged; the flag tells the hide
        // watcher whether the last one was only a highlight.
        m_highlightForwarded = eventType == ItemHighlighted;
        eventType = ValueChanged;
        forwarded = SplFrequencyForLabel(m_mode, label);
        m_frequencyLabel = label;
    } else if (eventType == ValueChanged && name == kRes) {
        forwarded = SplResolutionMetres(SplResolutionFromName(value.toString()));
    } else if (eventType == ValueChanged && name == kMin) {
        const double level = value.toDouble();
        // A lower level at or above the upper is refused: the old lower is forwarded and put back
        // in the edit. With upper 112 and lower 80, typing 115 forwards 80 and the edit shows 80
        // again.
        if (level >= m_upperDb) {
            forwarded = m_lowerDb;
            property(kMin)->setBoundValue(m_lowerDb, false);
        } else {
            m_lowerDb = level;
        }
        // The slider receives the forwarded value, so it never shows a refused level.
        if (m_colorMapSlider)
            m_colorMapSlider->setFirstValue(forwarded.toDouble());
    } else if (eventType == ValueChanged && name == kMax) {
        const double level = value.toDouble();
        // The same rule in reverse: an upper level at or below the lower is replaced by the old
        // upper.
        if (level <= m_lowerDb) {
            forwarded = m_upperDb;
            property(kMax)->setBoundValue(m_upperDb, false);
        } else {
            m_upperDb = level;
        }
        if (m_colorMapSlider)
            m_colorMapSlider->setSecondValue(forwarded.toDouble());
    }
    BoundPropertiesGrid::onBoundPropertyChanged(eventType, name, forwarded);
}

bool SplPropertiesControl::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    QVariant shown = value;
    if (name == kMode) {
        // The mode comes in as a variant and the frequency list is rebuilt from scratch, unlike
        // the user path, which keeps an identical list.
        m_mode = SplTypes::ModeFromVariant(value);
        fillFrequencyOptions(m_mode, false);
        shown = SplModeName(m_mode);
        const QString label = m_frequencyLabel.toString();
        // The remembered band is shown again in the new list when the mode lists single bands.
        if (!label.isEmpty() && !isBandGroup(m_mode))
            property(kFreq)->setBoundValue(label, true);
        m_modeName = SplModeName(m_mode);
    } else if (name == kFreq) {
        // The lists of the band groups hold no single band to choose.
        if (isBandGroup(m_mode))
            return true;
        // The model's Hz become the nearest label, which is also remembered for later mode
        // changes.
        const QString label = SplLabelForFrequency(m_mode, value.toDouble());
        m_frequencyLabel = label;
        property(kFreq)->setBoundValue(label, true);
        shown = label;
    } else if (name == kRes) {
        shown = SplResolutionName(SplResolutionFromMetres(value.toDouble()));
    } else if (name == kMin) {
        // Model values follow the same ordering rule as edits; the slider takes the kept lower and
        // whatever the upper edit currently holds.
        if (value.toDouble() >= m_upperDb)
            shown = m_lowerDb;
        else
            m_lowerDb = value.toDouble();
        setSliderValues(shown.toDouble(), property(kMax)->value().toDouble());
    } else if (name == kMax) {
        if (value.toDouble() <= m_lowerDb)
            shown = m_upperDb;
        else
            m_upperDb = value.toDouble();
        setSliderValues(property(kMin)->value().toDouble(), shown.toDouble());
    } else if (name == kAdjust) {
        // The adjust button has no shown value, so the base grid is not asked.
        return true;
    }
    return BoundPropertiesGrid::updateBoundPropertyValue(name, shown);
}

void SplPropertiesControl::onThemeChanged(const UiTypes::UiTheme& theme)
{
    // Separator lines are light grey in the Day theme and black otherwise.
    const QString colour = theme == UiTypes::Day ? QStringLiteral("#cccccc") : QStringLiteral("#000000");
    const QString sheet = buildStyleSheet(QStringLiteral("QFrame"), {{QStringLiteral("background-color"), colour}});
    if (m_modeSeparator != nullptr)
        m_modeSeparator->setStyleSheet(sheet);
    if (m_rangeSeparator != nullptr)
        m_rangeSeparator->setStyleSheet(sheet);
    BoundPropertiesGrid::onThemeChanged(theme);
}

void SplPropertiesControl::setColorMapSlider(SPLVerticalRangeSliderWidget* slider)
{
    m_colorMapSlider = slider;
}

void SplPropertiesControl::setSliderValues(double lower, double upper)
{
    if (!m_colorMapSlider)
        return;
    m_colorMapSlider->setFirstValue(lower);
    // The slider may have gone while the first value's feedback ran.
    if (m_colorMapSlider)
        m_colorMapSlider->setSecondValue(upper);
}

void SplPropertiesControl::setColorMapFunction(std::function<QColor(double)> colorFunction)
{
    if (m_colorMapSlider)
        m_colorMapSlider->setColorFunction(std::move(colorFunction));
}

void SplPropertiesControl::setSplRange(double lower, double upper)
{
    // An inverted or equal range is forced one dB apart below the upper: 100 and 100 become 99 and
    // 100.
    if (lower >= upper)
        lower = upper - 1;
    if (m_colorMapSlider)
        m_colorMapSlider->setFirstValue(lower);
    if (m_colorMapSlider)
        m_colorMapSlider->setSecondValue(upper);
    // The edits are set and the stored levels follow; no change is reported through
    // onBoundPropertyChanged from here.
    property(kMin)->setBoundValue(lower, false);
    property(kMax)->setBoundValue(upper, false);
    m_lowerDb = lower;
    m_upperDb = upper;
}

void SplPropertiesControl::setUpperFromSlider(double level)
{
    if (m_colorMapSlider)
        m_colorMapSlider->setSecondValue(level);
    property(kMax)->setBoundValue(level, false);
    // The change goes straight to the base grid, so the level check and slider mirroring in this
    // class's onBoundPropertyChanged are skipped.
    BoundPropertiesGrid::onBoundPropertyChanged(ValueChanged, kMax, level);
    m_upperDb = level;
}

void SplPropertiesControl::setLowerFromSlider(double level)
{
    if (m_colorMapSlider)
        m_colorMapSlider->setFirstValue(level);
    property(kMin)->setBoundValue(level, false);
    BoundPropertiesGrid::onBoundPropertyChanged(ValueChanged, kMin, level);
    m_lowerDb = level;
}

} // namespace quanvel

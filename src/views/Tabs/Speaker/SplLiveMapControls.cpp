/*
 * The strip's bound grid holds two toggle switches, a Recalculate button, a caption and a status
 * label. The constructor builds the button and labels, binds the switches in createProperties,
 * places everything in layoutProperties, then starts a one-second timer whose ticks update the
 * status text. Switch changes from the user (onBoundPropertyChanged) and values pushed from the
 * model (updateBoundPropertyValue) both pass through showMap and showAutoCalculate, so visibility
 * follows either source before the base grid handles the change. A Recalculate press reaches
 * listeners as an ItemHighlighted event under the button's name.
 */
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/Utility/ApiChecker.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Shell/VelkorApp.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QSpacerItem>
#include <QTimer>

namespace quanvel {

namespace {

constexpr const char* kSource = "src/views/Tabs/Speaker/SplLiveMapControls";
const QString kShowMap = QStringLiteral("Spl_ShowSplMap");
const QString kAutoCalculate = QStringLiteral("Spl_AutoCalculate");
const QString kRecalculate = QStringLiteral("Spl_RecalculateButton");

QString tr(const char* text)
{
    return QCoreApplication::translate("SplLiveMapControls", text);
}

} // namespace

SplLiveMapControls::SplLiveMapControls() : BoundPropertiesGrid(QStringLiteral("SplLiveMapControls"))
{
    try {
        // The button is owned here rather than by the grid, so each failure path and the
        // destructor delete it explicitly.
        m_recalculateButton = BindableProperty::createButton(kRecalculate, tr("Recalculate"), false);
        m_autoCalculateCaption = addLabel(tr("Auto-calculate:"));
        m_statusLabel = addLabel(QString());
        m_statusLabel->setObjectName(QStringLiteral("CalcEngineStatusLabel"));
        m_statusTimer = std::make_unique<QTimer>();
        createProperties();
        layoutProperties();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "SplLiveMapControls", 54);
        // The destructor never runs for a constructor that throws, so the button made above is
        // freed here before the exception goes on.
        delete m_recalculateButton.data();
        throw;
    }
    m_statusTimer->setInterval(1000);
    // The timer itself is the connection's context, so the connection ends when the destructor
    // resets the timer and no tick can reach a destroyed strip.
    QObject::connect(m_statusTimer.get(), &QTimer::timeout, m_statusTimer.get(), [this] { pollEngineStatus(); });
    m_statusTimer->start();
}

SplLiveMapControls::~SplLiveMapControls()
{
    m_statusTimer->stop();
    delete m_recalculateButton.data();
    m_statusTimer.reset();
}

void SplLiveMapControls::createProperties()
{
    BindableProperty* showMap = BindableProperty::createToggleSwitch(kShowMap, QStringLiteral("OFF"), QStringLiteral("ON"));
    showMap->widget()->setToolTip(tr("Show/hide the SPL map"));
    bindProperty(showMap);
    // The map switch starts on and automatic calculation off, so Recalculate is visible at first.
    showMap->setBoundValue(true, false);

    BindableProperty* automatic =
        BindableProperty::createToggleSwitch(kAutoCalculate, QStringLiteral("OFF"), QStringLiteral("ON"));
    automatic->widget()->setToolTip(tr("Automatically calculate SPL as objects in the venue change"));
    bindProperty(automatic);
    automatic->setBoundValue(false, false);
}

void SplLiveMapControls::layoutProperties()
{
    // Both setup steps are checked here, and property() finds only what createProperties bound, so
    // that must run first.
    CheckAlloc(m_recalculateButton.data());
    CheckAlloc(m_autoCalculateCaption);
    CheckAlloc(m_statusLabel);
    BindableProperty* showMap = property(kShowMap);
    BindableProperty* automatic = property(kAutoCalculate);
    CheckAlloc(showMap);
    CheckAlloc(automatic);

    m_recalculateButton->setToolTip(tr("Recalculate the SPL map"));
    m_recalculateButton->setFixedSize(160, 24);
    // Listeners know the press by the highlight type and the button's name.
    QObject::connect(m_recalculateButton.data(), &QAbstractButton::clicked, m_recalculateButton.data(),
                     [this] { onBoundPropertyChanged(ItemHighlighted, kRecalculate, QVariant()); });

    addWidget(addLabel(QStringLiteral("Show SPL Map:")), 0, 0);
    addWidget(showMap->widget(), 0, 1);
    // Blank labels of 14 and 16 spaces act as fixed gaps between the groups in columns 2 and 5.
    addWidget(addLabel(QString(14, QLatin1Char(' '))), 0, 2);
    addWidget(m_autoCalculateCaption, 0, 3);
    addWidget(automatic->widget(), 0, 4);
    addWidget(addLabel(QString(16, QLatin1Char(' '))), 0, 5);
    addWidget(m_statusLabel, 0, 6, 1, 2);
    // The expanding spacer pushes the Recalculate button to the right end of the row.
    addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 7);
    addWidget(m_recalculateButton.data(), 0, 8);
}

void SplLiveMapControls::showMap(bool on)
{
    property(kAutoCalculate)->widget()->setVisible(on);
    m_autoCalculateCaption->setVisible(on);
    m_statusLabel->setVisible(on);
    // Recalculate shows only when the map is on and auto-calculate is off; for example, map on
    // with auto on hides it, since the engine recalculates by itself.
    m_recalculateButton->setVisible(on && !property(kAutoCalculate)->value().toBool());
}

void SplLiveMapControls::showAutoCalculate(bool on)
{
    // Whether the map is shown is not asked here.
    m_recalculateButton->setVisible(!on);
}

void SplLiveMapControls::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                                const QVariant& value)
{
    // Visibility is set before the base grid forwards the change, so listeners see the updated
    // strip.
    if (eventType == ValueChanged && name == kShowMap)
        showMap(value.toBool());
    else if (eventType == ValueChanged && name == kAutoCalculate)
        showAutoCalculate(value.toBool());
    BoundPropertiesGrid::onBoundPropertyChanged(eventType, name, value);
}

bool SplLiveMapControls::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    // Values set from the model take the same visibility path as user clicks.
    if (name == kShowMap)
        showMap(value.toBool());
    else if (name == kAutoCalculate)
        showAutoCalculate(value.toBool());
    return BoundPropertiesGrid::updateBoundPropertyValue(name, value);
}

void SplLiveMapControls::pollEngineStatus()
{
    bool calculating = false;
    if (VelkorApp* app = VelkorApp::instance())
        if (const auto engine = app->engine())
            calculating = engine->isCalculating();
    updateCalculatingStatus(calculating);
}

void SplLiveMapControls::updateCalculatingStatus(bool calculating)
{
    if (!calculating) {
        m_statusStep = 0;
        m_statusLabel->setText(QString());
        return;
    }
    // The step runs 1, 2, 3, 4 and back to 1, giving 0 to 3 dots; step 3, for example, shows "SPL
    // calculating..". Going idle resets it to 0, so the next busy tick starts again with no dots.
    m_statusStep = m_statusStep == 4 ? 1 : m_statusStep + 1;
    m_statusLabel->setText(tr("SPL calculating") + QString(m_statusStep - 1, QLatin1Char('.')));
}

} // namespace quanvel

/*
 * Builds one work-tab tool bar. The constructor makes every control: the add, undo, redo and
 * delete buttons, the throw-lines switch, both zoom sliders, and the link and fit buttons. It then
 * places in the grid only those the bar kind uses; an exception from either step is logged with
 * this file's source tag and rethrown. A link-button value change from the user
 * (onBoundPropertyChanged) or pushed by the tab (updateBoundPropertyValue) first retitles the
 * button and, on the side-view bar, hides or shows the side slider and the button; the base class
 * then handles it. The tool-bar position shows or hides the plan bar's editing buttons or the
 * whole right bar.
 */
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IconRenderer.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QSpacerItem>
#include <QWidget>

#include <exception>

namespace quanvel {

namespace {

constexpr const char* kSource = "src/views/Tabs/BaseComponents/ToolBarControl";

// Control names: the bar finds each control by these, and setDeleteEnabled looks up the Delete
// button by the same string.
const QString kAdd = QStringLiteral("Toolbar_AddEntity");
const QString kUndo = QStringLiteral("Toolbar_Undo");
const QString kRedo = QStringLiteral("Toolbar_Redo");
const QString kDelete = QStringLiteral("Toolbar_DeleteEntity");
const QString kThrowLines = QStringLiteral("Toolbar_ThrowLines");
const QString kSliderPlan = QStringLiteral("Toolbar_SliderPlan");
const QString kSliderSide = QStringLiteral("Toolbar_SliderSide");
const QString kLink = QStringLiteral("Toolbar_LinkViews");
const QString kFit = QStringLiteral("Toolbar_ZoomToFit");

QString tr(const char* text)
{
    return QCoreApplication::translate("quanvel::ToolBarControl", text);
}

// Both themes in the normal, active and disabled looks; the checkable link
// button also has its pressed-in pictures.
IconRenderer rendererFor(int iconId, bool withOnState)
{
    // For each theme and mode the Off picture is added, plus the On picture when the button is
    // checkable: 6 files for a plain button, 12 for the link button.
    IconRenderer renderer;
    for (int theme : {UiTypes::Night, UiTypes::Day})
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled}) {
            renderer.addFile(iconId, theme, mode, QIcon::Off);
            if (withOnState)
                renderer.addFile(iconId, theme, mode, QIcon::On);
        }
    return renderer;
}

BindableProperty* iconButton(const QString& name, int iconId, bool checkable, const QKeySequence& shortcut)
{
    BindableProperty* button =
        BindableProperty::createIconButton(name, rendererFor(iconId, checkable), checkable, shortcut);
    CheckAlloc(button);
    return button;
}

// A button holds one key sequence, the platform's first binding, but designers
// press whichever undo and redo keys their hands know (Ctrl+Y and Ctrl+Shift+Z
// both redo); those press the same button. Like the button's own key, each
// works only while the button is shown and enabled.
void addOtherKeys(BindableProperty* button, QKeySequence::StandardKey key, const QStringList& common)
{
    // The extra shortcuts belong to the button's widget, which must be a QAbstractButton; any
    // other widget casts to null and fails the allocation check.
    auto* target = qobject_cast<QAbstractButton*>(button->widget());
    CheckAlloc(target);
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    for (const QString& text : common)
        keys.append(QKeySequence(text));
    // The button's own key starts the taken list so it is not bound twice, and repeats among the
    // rest are skipped. If the platform's only Redo binding were Ctrl+Shift+Z, Ctrl+Y would get
    // the one new shortcut.
    QList<QKeySequence> taken{QKeySequence(key)};
    for (const QKeySequence& sequence : keys) {
        if (sequence.isEmpty() || taken.contains(sequence))
            continue;
        taken.append(sequence);
        // Parented to the button, the shortcut is deleted with it; window context lets it fire
        // while the button's window is active.
        auto* shortcut = new QShortcut(sequence, target);
        shortcut->setContext(Qt::WindowShortcut);
        // animateClick shows the press and then clicks, so the extra key takes the same path as a
        // mouse click.
        QObject::connect(shortcut, &QShortcut::activated, target, [target] { target->animateClick(); });
    }
}

// A name the grid lacks, or a control without a widget, fails the allocation check, which throws;
// the constructor then logs the error and rethrows it.
QWidget* shownWidget(const BoundPropertiesGrid& grid, const QString& name)
{
    BindableProperty* control = grid.property(name);
    CheckAlloc(control);
    QWidget* widget = control->widget();
    CheckAlloc(widget);
    return widget;
}

} // namespace

ToolBarControl::ToolBarControl(int tab, ToolBarKind kind)
    : BoundPropertiesGrid(QStringLiteral("ToolBar")), m_tab(tab), m_kind(kind)
{
    try {
        createProperties();
        layoutProperties();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "ToolBarControl", 67);
        throw;
    }
}

ToolBarControl::~ToolBarControl() = default;

void ToolBarControl::createProperties()
{
    // Tab 0 is the venue tab; every other value builds the loudspeakers bar.
    const bool venue = m_tab == 0;
    QString kindName;
    switch (m_kind) {
    case ToolBarKind::PlanView: kindName = QStringLiteral("PlanView"); break;
    case ToolBarKind::SideView: kindName = QStringLiteral("SideView"); break;
    case ToolBarKind::Right: kindName = QStringLiteral("Right"); break;
    }
    // The GUI tests find the bars by these names, e.g. "VenuePlanViewToolBar".
    widget()->setObjectName((venue ? QStringLiteral("Venue") : QStringLiteral("Speaker")) + kindName +
                            widget()->objectName());

    // Add shows the surface icon on the venue tab and the loudspeaker icon otherwise, with no
    // shortcut.
    bindProperty(iconButton(kAdd, venue ? IconRenderer::AddSurface : IconRenderer::AddSpeaker, false,
                            QKeySequence()));
    BindableProperty* undo = iconButton(kUndo, IconRenderer::Undo, false, QKeySequence(QKeySequence::Undo));
    bindProperty(undo);
    // Ctrl+Z joins the platform's Undo bindings as an extra key.
    addOtherKeys(undo, QKeySequence::Undo, {QStringLiteral("Ctrl+Z")});
    BindableProperty* redo = iconButton(kRedo, IconRenderer::Redo, false, QKeySequence(QKeySequence::Redo));
    bindProperty(redo);
    addOtherKeys(redo, QKeySequence::Redo, {QStringLiteral("Ctrl+Y"), QStringLiteral("Ctrl+Shift+Z")});
    bindProperty(iconButton(kDelete, IconRenderer::RemoveEntity, false, QKeySequence(QKeySequence::Delete)));

    BindableProperty* throwLines =
        BindableProperty::createToggleSwitch(kThrowLines, QStringLiteral("OFF"), QStringLiteral("ON"));
    CheckAlloc(throwLines);
    bindProperty(throwLines);
    throwLines->setBoundValue(true, false);

    for (const QString& name : {kSliderPlan, kSliderSide}) {
        // Both zoom sliders run from 1 to 100.
        BindableProperty* slider = BindableProperty::createSlider(name, 1, 100);
        CheckAlloc(slider);
        bindProperty(slider);
    }
    bindProperty(iconButton(kLink, IconRenderer::LinkViews, true, QKeySequence()));
    bindProperty(iconButton(kFit, IconRenderer::ZoomToFit, false, QKeySequence()));

    // Tooltips are set by name through shownWidget, so a name missing from the bar throws here.
    // The link button starts with "Unlink zoom", the text applyLinkState gives for the linked
    // state.
    const std::pair<const QString*, QString> tooltips[] = {
        {&kAdd, venue ? tr("Add a new surface") : tr("Add a new loudspeaker")},
        {&kUndo, tr("Undo the last command")},
        {&kRedo, tr("Redo the most recent undone command")},
        {&kDelete, venue ? tr("Delete selected surface") : tr("Delete selected loudpeaker")},
        {&kThrowLines, tr("Toggle throw lines on/off")},
        {&kSliderPlan, tr("Zoom in/out on the selected venue")},
        {&kSliderSide, tr("Zoom in/out on the selected venue")},
        {&kLink, tr("Unlink zoom")},
        {&kFit, tr("Zoom to fit")},
    };
    for (const auto& [name, tooltip] : tooltips)
        shownWidget(*this, *name)->setToolTip(tooltip);
}

void ToolBarControl::layoutProperties()
{
    const QString gap = QStringLiteral("   ");
    const Qt::Alignment centred = Qt::AlignCenter;
    switch (m_kind) {
    case ToolBarKind::PlanView: {
        // Plan bar: the editing buttons sit at the left, then an expanding spacer at column 7
        // pushes the rest to the right edge.
        addWidget(shownWidget(*this, kAdd), 0, 1, 1, 1, centred);
        addWidget(addLabel(gap), 0, 2);
        addWidget(shownWidget(*this, kUndo), 0, 3);
        addWidget(shownWidget(*this, kRedo), 0, 4);
        addWidget(addLabel(gap), 0, 5);
        addWidget(shownWidget(*this, kDelete), 0, 6);
        addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 7);
        // The column counter lets the loudspeakers tab insert the throw-lines label, switch and
        // padding. On the venue tab the slider lands at column 8 and the last gap at 13; on the
        // loudspeakers tab they land at 11 and 16.
        int column = 8;
        if (m_tab != 0) {
            addWidget(addLabel(tr("Throw Lines:")), 0, column++);
            addWidget(shownWidget(*this, kThrowLines), 0, column++);
            addWidget(addLabel(QString(17, QLatin1Char(' '))), 0, column++);
        }
        addWidget(shownWidget(*this, kSliderPlan), 0, column++);
        addWidget(addLabel(gap), 0, column++);
        addWidget(shownWidget(*this, kLink), 0, column++);
        addWidget(addLabel(gap), 0, column++);
        addWidget(shownWidget(*this, kFit), 0, column++);
        addWidget(addLabel(gap), 0, column++);
        break;
    }
    case ToolBarKind::SideView:
        // Side bar: a spacer pushes the side slider and the link button to the right, with 14
        // spaces of padding after them.
        addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
        addWidget(shownWidget(*this, kSliderSide), 0, 1);
        addWidget(addLabel(gap), 0, 2);
        addWidget(shownWidget(*this, kLink), 0, 3);
        addWidget(addLabel(QString(14, QLatin1Char(' '))), 0, 4);
        break;
    case ToolBarKind::Right:
        // Right bar: three blank rows, then add across both columns, undo and redo side by side,
        // delete across both, and a spacer that takes the rest of the height.
        for (int row = 0; row < 3; ++row)
            addWidget(addLabel(QStringLiteral("  ")), row, 0, 1, 2);
        addWidget(shownWidget(*this, kAdd), 3, 0, 1, 2, centred);
        addWidget(shownWidget(*this, kUndo), 4, 0, 1, 1, centred);
        addWidget(shownWidget(*this, kRedo), 4, 1, 1, 1, centred);
        addWidget(shownWidget(*this, kDelete), 5, 0, 1, 2, centred);
        addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);
        break;
    }

    QWidget* frame = widget();
    CheckAlloc(frame);
    if (frame->layout() != nullptr)
        frame->layout()->setContentsMargins(0, 0, 0, 0);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Nobody listens yet; the switch's state is what matters.
    property(kThrowLines)->setBoundValue(true, true);
}

void ToolBarControl::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                            const QVariant& value)
{
    // Only value changes of the link button retitle it; every event then goes on to the base
    // class.
    if (eventType == ValueChanged && name == kLink)
        applyLinkState(value.toBool());
    BoundPropertiesGrid::onBoundPropertyChanged(eventType, name, value);
}

bool ToolBarControl::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    // A pushed link value applies its state each time, even when unchanged, before the base class
    // updates the control.
    if (name == kLink)
        applyLinkState(value.toBool());
    return BoundPropertiesGrid::updateBoundPropertyValue(name, value);
}

void ToolBarControl::onToolbarPositionChanged(const UiTypes::ToolbarPosition& position)
{
    // The side-view bar keeps its controls whatever the position.
    switch (m_kind) {
    case ToolBarKind::PlanView:
        // The plan bar shows add, undo, redo and delete only at the Top position.
        for (const QString& name : {kAdd, kUndo, kRedo, kDelete})
            setShown(name, position == UiTypes::Top);
        break;
    case ToolBarKind::Right: {
        QWidget* frame = widget();
        const bool shown = position == UiTypes::Right;
        // Before the tab has put the bar into its column the frame has no
        // parent: showing it then would open it as a window of its own. Only
        // the explicit hide is taken back, so the column shows it once it holds it.
        if (frame->parentWidget() == nullptr && shown)
            frame->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        else
            frame->setVisible(shown);
        break;
    }
    case ToolBarKind::SideView:
        break;
    }
}

void ToolBarControl::applyLinkState(bool linked)
{
    shownWidget(*this, kLink)->setToolTip(linked ? tr("Unlink zoom") : tr("Link zoom"));
    // A linked zoom hides the side bar's slider and link button, and unlinking brings them back;
    // the other bars only take the tooltip.
    if (m_kind == ToolBarKind::SideView) {
        setShown(kSliderSide, !linked);
        setShown(kLink, !linked);
    }
}

void ToolBarControl::setShown(const QString& name, bool shown)
{
    shownWidget(*this, name)->setVisible(shown);
}

} // namespace quanvel

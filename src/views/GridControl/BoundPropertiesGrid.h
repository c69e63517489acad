#pragma once

#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/GridControl/IBindablePropertyUpdater.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QVariant>

class QLabel;
class QLayoutItem;
class QWidget;

namespace quanvel {

class BindableProperty;
class BoundPropertiesGridImpl;

// The base of every property panel. It is not a widget: it owns a frame with a
// grid layout (widget()), keeps the panel's bound properties by name, passes
// every control event on to one external listener, applies model values by
// name without any event, and passes the theme to each control.
//
// A panel builds itself in its constructor: this constructor, then
// createProperties(), then layoutProperties(), the last two inside a guard
// that reports a failure with the panel's own source, function and line and
// raises it again.
class BoundPropertiesGrid : public IBindablePropertyEventListener,
                            public IBindablePropertyUpdater,
                            public IAppThemeListener
{
public:
    explicit BoundPropertiesGrid(const QString& gridName);
    ~BoundPropertiesGrid() override;
    BoundPropertiesGrid(const BoundPropertiesGrid&) = delete;
    BoundPropertiesGrid& operator=(const BoundPropertiesGrid&) = delete;

    // Passes the event unchanged to the external listener, if there is one.
    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                const QVariant& value) override;
    // For every property in name order: drop its focus (which commits and
    // reports like a user leaving it), then enable or disable it.
    virtual void setPropertiesEnabled(bool enabled, bool resetValue);
    virtual void createProperties() = 0;
    virtual void layoutProperties() = 0;

    // Applies the value to the control of that name without any event; false
    // (and a line in the log) when no such control is bound or it refused.
    bool updateBoundPropertyValue(const QString& name, const QVariant& value) override;

    // Stores the theme and passes it to every control in name order. The grid
    // does not register itself: its owner passes theme changes on.
    void onThemeChanged(const UiTypes::UiTheme& theme) override;
    UiTypes::UiTheme theme() const;

    QWidget* widget() const;
    // Takes the property over (null is ignored) and becomes its listener. A
    // second property of a taken name is logged and not taken over: its owner
    // keeps it, but its events still reach this grid.
    void bindProperty(BindableProperty* property);
    BindableProperty* property(const QString& name) const;
    // Null detaches.
    void setEventListener(IBindablePropertyEventListener* listener);
    void clearPropertyFocus();

    // Layout helpers. The widgets are owned by the grid and deleted with it;
    // only addRowSpacer places its widget.
    // A parentless label; a width other than -1 fixes its width.
    QLabel* addLabel(const QString& text, int width = -1);
    // A parentless line or box of that shape, plain, without margins.
    QFrame* addFrame(QFrame::Shape shape);
    // Adds an empty label in the next row (the counter is advanced first) of
    // the widget's grid layout. Nothing without a widget or a counter; an
    // allocation check failure when the widget's layout is not a grid.
    void addRowSpacer(QWidget* widget, int* row, int column);
    void addWidget(QWidget* widget, int row, int column, int rowSpan = 1, int columnSpan = 1,
                   Qt::Alignment alignment = Qt::Alignment());
    void addItem(QLayoutItem* item, int row, int column, int rowSpan = 1, int columnSpan = 1,
                 Qt::Alignment alignment = Qt::Alignment());

private:
    // Guarded: a window that holds the frame may delete it first.
    QPointer<BoundPropertiesGridImpl> m_impl;
};

} // namespace quanvel

#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"

#include <QPlainTextEdit>

namespace quanvel {

// Word-wrapping plain-text field with a maximum length that holds while the
// user types. Commits on every loss of focus; Tab moves on instead of typing.
//
// A model text longer than the maximum (notes from a file) is shown cut, but
// the bound value stays the whole text until the user changes it: leaving the
// field without typing must not shorten the notes.
class MultiLineEditPropertyImpl : public QPlainTextEdit, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_get_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_get_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_get_has_focus WRITE squish_set_has_focus)

public:
    explicit MultiLineEditPropertyImpl(const QString& name);
    ~MultiLineEditPropertyImpl() override;

    // Throws std::logic_error for a length below 1. The text already shown is
    // not cut; the guard looks at it on its next change.
    void setMaxLength(int length);
    int maxLength() const { return m_maxLength; }

    // IBindablePropertyImpl
    void squish_set_display_value(QVariant value) override;
    QVariant squish_get_display_value() const override;
    QVariant boundValue() const override;
    void applyTheme(const UiTypes::UiTheme& theme) override;
    void setControlEnabled(bool enabled, bool resetValue) override;
    QWidget* widget() override { return this; }
    bool onSetBoundValue(const QVariant& value) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void handleTextChanged();
    void trimBeforeCursor();

    int m_maxLength = 280;
    Qt::FocusPolicy m_savedFocusPolicy = Qt::StrongFocus;
    // The whole model text when it was longer than what is shown; empty once
    // the user changes the text.
    QString m_uncutText;
    bool m_holdsUncutText = false;
};

} // namespace quanvel

#pragma once

// Helpers of the grid tests: an event recorder, a shown and active window to
// give controls real keyboard focus, and waiting on conditions.
#include "src/views/GridControl/IBindablePropertyEventListener.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quanvel::test {

struct RecordedEvent
{
    int code;
    QString name;
    QVariant value;
};

class EventRecorder : public IBindablePropertyEventListener
{
public:
    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                const QVariant& value) override
    {
        events.push_back({eventType, name, value});
    }

    std::vector<int> codes() const
    {
        std::vector<int> result;
        for (const RecordedEvent& event : events)
            result.push_back(event.code);
        return result;
    }

    std::vector<RecordedEvent> events;
};

// Waits until the condition holds, running the event loop; false after five seconds.
inline bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 5000);
}

// A top-level window holding the control's widget and a second field to which
// Tab moves the focus, shown and activated so that focus changes are real.
class FocusWindow
{
public:
    explicit FocusWindow(QWidget* control)
        : window(std::make_unique<QWidget>())
    {
        // Created first, so it is first in the focus chain and takes the
        // focus when the window is activated.
        other = new QLineEdit(window.get());
        other->setObjectName(QStringLiteral("other"));
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(control);
        layout->addWidget(other);
    }

    // Shows the window and waits until it is active with the focus on the
    // second field, so that the control gains focus only when a test gives it.
    bool show()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        other->setFocus(Qt::OtherFocusReason);
        return waitFor([this] { return other->hasFocus(); });
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
};

// As start-up does: the numbers of the user interface without group separators.
inline void useNumberLocale(const QLocale& locale)
{
    QLocale numbers = locale;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(numbers);
}

inline bool contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace quanvel::test

#pragma once

#include "src/views/Adapters/IAppThemeListener.h"

#include <QFileInfo>
#include <QFrame>

class QLabel;

namespace quanvel {

class MyPropertyButton;

// One square tile of the dashboard's "Open Existing Project" row: a frame that
// behaves like a button (tab focus, hover, mouse and keys). The open tile asks
// for a file; a recent tile shows one recently used project with its name and
// age and opens it. Clicks are reported through one signal.
class OpenFileButton : public QFrame, public IAppThemeListener
{
    Q_OBJECT

public:
    enum ButtonType { OpenFile = 0, RecentFile = 1 };
    Q_ENUM(ButtonType)

    explicit OpenFileButton(QWidget* parent = nullptr);
    ~OpenFileButton() override;

    // Empties both lines and takes the focus away; the open tile gets its
    // texts and its focus back.
    void setButtonType(ButtonType type);
    ButtonType buttonType() const { return m_type; }

    // A recent tile shows the file, or becomes empty (disabled, unfocusable)
    // for an empty one. Ignored by the open tile.
    void setFile(const QFileInfo& file);
    const QFileInfo& file() const { return m_file; }

    void onThemeChanged(const UiTypes::UiTheme& theme) override;

    // How long ago, in whole calendar days, as the age line reads it. A day
    // count below zero (a file dated in the future) reads "today".
    static QString relativeAgeText(qint64 days);

    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* ageLabel() const { return m_ageLabel; }
    MyPropertyButton* proxyButton() const { return m_proxyButton; }
    bool isHovered() const { return m_hovered; }

signals:
    void onOpenFileButtonClicked(quanvel::OpenFileButton::ButtonType t, QFileInfo fileToOpen);

protected:
    bool event(QEvent* event) override;

private:
    void updateStyle(bool focused);
    // Shrinks the tile a little, as a pressed button, and clicks 50 ms later.
    void pressAndClick();
    bool canTakeFocus() const { return focusPolicy() != Qt::NoFocus; }

    MyPropertyButton* m_proxyButton = nullptr;
    QFrame* m_line = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_ageLabel = nullptr;
    bool m_day = false;
    ButtonType m_type = OpenFile;
    QFileInfo m_file;
    bool m_hovered = false;
};

} // namespace quanvel

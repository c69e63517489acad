#pragma once

#include <QProxyStyle>

namespace quanvel {

// The application's style: the platform's default style, with mnemonic
// letters always underlined and icons never greyed or tinted by their mode.
class MyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    MyStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override;
};

} // namespace quanvel

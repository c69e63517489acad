#include "src/views/Shell/MyStyle.h"

namespace quanvel {

MyStyle::MyStyle() : QProxyStyle() {}

int MyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                       QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_UnderlineShortcut)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QPixmap MyStyle::generatedIconPixmap(QIcon::Mode, const QPixmap& pixmap, const QStyleOption*) const
{
    // The icons carry their own disabled and active looks.
    return pixmap;
}

} // namespace quanvel

/*
 * Makes the bundled Montserrat Regular and Bold faces, read from Qt resource paths, available to
 * the application's fonts.
 */
#include "src/views/InterfaceFonts.h"

#include <QFontDatabase>
#include <QString>

namespace quanvel {

void registerInterfaceFonts()
{
    QFontDatabase::addApplicationFont(QStringLiteral(":/Resources/Fonts/Montserrat-Regular.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/Resources/Fonts/Montserrat-Bold.ttf"));
}

} // namespace quanvel

#include "src/views/Shell/InterfaceFonts.h"

#include <QFontDatabase>
#include <QString>

// The resources live in a static library: nothing would pull them into the
// program without this reference. It must stand outside any namespace.
static void initFontResources()
{
    Q_INIT_RESOURCE(Fonts);
}

namespace quanvel {

void registerInterfaceFonts()
{
    initFontResources();
    QFontDatabase::addApplicationFont(QStringLiteral(":/Resources/Fonts/Montserrat-Regular.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/Resources/Fonts/Montserrat-Bold.ttf"));
}

} // namespace quanvel

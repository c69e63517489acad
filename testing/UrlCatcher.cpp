/*
 * Installs this object's open slot as the handler for "file" URLs, and removes that handler on
 * destruction.
 */
#include "testing/UrlCatcher.h"

#include <QDesktopServices>

namespace quanvel::test {

UrlCatcher::UrlCatcher()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

UrlCatcher::~UrlCatcher()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

} // namespace quanvel::test

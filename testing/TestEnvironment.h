#pragma once

// For test mains: home and XDG folders of the test's own, so that no test reads
// or writes a user's settings or logs, and the offscreen platform unless the
// environment chooses another.
#include <QByteArray>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quanvel::test {

// False when the temporary folder could not be made.
inline bool useTemporaryHome(const QTemporaryDir& home)
{
    if (!home.isValid())
        return false;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    // The temporary folder is private (0700), as the toolkit wants a runtime folder.
    qputenv("XDG_RUNTIME_DIR", root);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    return true;
}

} // namespace quanvel::test

#pragma once

// Takes the place of the desktop's browser: every "file" URL the program asks
// the desktop to open is recorded instead, for as long as the catcher lives.
#include <QList>
#include <QObject>
#include <QUrl>

namespace quanvel::test {

class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher();
    ~UrlCatcher() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace quanvel::test

#include "src/views/Shell/OpenProgress.h"

#include <QCoreApplication>

#include <algorithm>

namespace quanvel {

namespace {
constexpr int kShowAfterMs = 1000;
constexpr int kUpdateEveryMs = 100;
} // namespace

OpenProgress::OpenProgress(QWidget* window, int steps)
    : m_dialog(QCoreApplication::translate("quanvel::MainWindow", "Opening the project..."), QString(), 0,
               std::max(steps, 1), window)
{
    m_dialog.setObjectName(QStringLiteral("OpenProgressDialog"));
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setCancelButton(nullptr);
    m_dialog.setMinimumDuration(kShowAfterMs);
    // Starts the dialog's clock: it estimates from here whether to show.
    m_dialog.setValue(0);
    m_sinceUpdate.start();
}

OpenProgress::~OpenProgress()
{
    m_dialog.reset();
}

void OpenProgress::step()
{
    ++m_done;
    if (m_sinceUpdate.elapsed() < kUpdateEveryMs)
        return;
    m_sinceUpdate.restart();
    // The last step is left to the end: reaching the maximum closes the dialog.
    m_dialog.setValue(std::min(m_done, m_dialog.maximum() - 1));
}

} // namespace quanvel

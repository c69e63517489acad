// imagegen: draws every picture the application compiles in under ":/Resources"
// and writes a resource collection file that lists them.
//
//   imagegen --out DIR    DIR/Resources/... (one file per picture) and DIR/images.qrc
//   imagegen --list       the resource paths with their sizes

#include "tools/imagegen/PictureTable.h"

#include "testing/QtLeakSuppressions.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

using quanvel::imagegen::Picture;

namespace {

// Creates the picture's folders and draws it at its table size. A picture whose image has a
// different size counts as a failure, and the suffix picks the image format.
bool writePicture(const Picture& picture, const QDir& root)
{
    const QString file = root.filePath(picture.path);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    const QImage image = picture.draw(picture.size);
    // A callback that ignores or alters the requested size fails here, which keeps the table and
    // the drawing code in step.
    if (image.size() != picture.size)
        return false;
    QImageWriter writer(file, QFileInfo(file).suffix().toLatin1());
    return writer.write(image);
}

bool writeCollection(const std::vector<Picture>& pictures, const QDir& root)
{
    // QSaveFile writes to a temporary file and replaces images.qrc only on commit, so a failed run
    // leaves any earlier collection file unchanged.
    QSaveFile file(root.filePath(QStringLiteral("images.qrc")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    // The "/" prefix makes each listed path reachable under ":/" followed by that path.
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const Picture& picture : pictures)
        out << "  <file>" << picture.path << "</file>\n";
    out << "</qresource>\n</RCC>\n";
    out.flush();
    return file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing text needs a GUI application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const std::vector<Picture> pictures = quanvel::imagegen::allPictures();

    // Listing needs exactly one argument and writes nothing.
    if (args.size() == 2 && args[1] == QLatin1String("--list"))
    {
        for (const Picture& picture : pictures)
            std::printf("%s %dx%d\n", qPrintable(picture.path), picture.size.width(), picture.size.height());
        return 0;
    }
    if (args.size() != 3 || args[1] != QLatin1String("--out"))
    {
        std::fprintf(stderr, "usage: imagegen --out DIR | --list\n");
        return 2;
    }
    const QDir root(args[2]);
    if (!QDir().mkpath(root.absolutePath()))
    {
        std::fprintf(stderr, "imagegen: cannot create %s\n", qPrintable(root.absolutePath()));
        return 1;
    }
    // The loop stops at the first failure: pictures written before it stay on disk, and no
    // collection file is written.
    for (const Picture& picture : pictures)
    {
        if (!writePicture(picture, root))
        {
            std::fprintf(stderr, "imagegen: cannot write %s\n", qPrintable(root.filePath(picture.path)));
            return 1;
        }
    }
    if (!writeCollection(pictures, root))
    {
        std::fprintf(stderr, "imagegen: cannot write %s\n", qPrintable(root.filePath(QStringLiteral("images.qrc"))));
        return 1;
    }
    return 0;
}

#include "design_font.h"

#include <QFile>
#include <QFontDatabase>

namespace {

const QString family = QStringLiteral("Tahoma");
// Debian's fonts-wine package.
const QString wineTahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");

void addTahomaIfMissing()
{
    static const bool done = [] {
        if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive)
            && QFile::exists(wineTahoma))
            QFontDatabase::addApplicationFont(wineTahoma);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QFont designFont()
{
    addTahomaIfMissing();
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

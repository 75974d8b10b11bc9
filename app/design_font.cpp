#include "design_font.h"

#include <QFile>
#include <QFontDatabase>

namespace {

const QString family = QStringLiteral("Tahoma");
// For the scripts Tahoma lacks, in this order (Debian's fonts-noto-core and fonts-noto-cjk,
// which the package recommends); the system's own fallback comes after them.
const QStringList scriptFallbacks = { QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Thai"),
    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK JP"),
    QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Sans Arabic"),
    QStringLiteral("Noto Sans Hebrew"), QStringLiteral("Noto Sans Devanagari") };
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
    font.setFamilies(QStringList { family } + scriptFallbacks);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

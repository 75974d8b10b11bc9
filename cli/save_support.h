#pragma once

#include <encoding.h>
#include <save.h>

#include <QCommandLineOption>
#include <QList>

class QCommandLineParser;
class TranslationTable;

// The options convert and import share: --allow-lossy, --break-links, --keep-layout.
QCommandLineOption allowLossyOption();
QCommandLineOption breakLinksOption();
QCommandLineOption keepLayoutOption(const QString &description);

// How a command saves: the encoding (or each file's own), the layout.
struct SaveSettings
{
    Encoding encoding = Encoding::Unicode;
    bool encodingAsRead = false;
    SaveLayout layout = SaveLayout::Sorted;
};

// Save of an open table as convert and import do it: characters the code page lacks fail the
// command unless --allow-lossy is given, a file with hard links outside the list unless
// --break-links is; what the sorted rewrite drops is warned of, and each file's outcome is
// reported ("wrote FILE (UTF-8)", "unchanged FILE", "created FILE").
// import's --to, --keep-layout and --sorted: each file keeps its layout and the encoding it was
// read in unless told otherwise.
SaveSettings importSaveSettings(const QCommandLineParser &parser, Encoding read);

void saveTable(TranslationTable &table, const QCommandLineParser &parser,
               const SaveSettings &settings, const CodePage &codePage);

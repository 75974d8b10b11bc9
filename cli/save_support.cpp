/*
 * Defines the options convert and import share and carries out their save. saveTable() turns the
 * SaveSettings and the parser's flags into SaveOptions, calls saveLanguageFiles(), then reports
 * warnings, dropped lines and each file's outcome. There is nobody to ask during a save, so its
 * questions are answered from the flags: yes, or an Error that ends the command.
 */
#include "save_support.h"

#include "cli_support.h"

#include <translation_table.h>
#include <verbatrix_error.h>

#include <QCollator>
#include <QCommandLineParser>

QCommandLineOption allowLossyOption()
{
    return QCommandLineOption(QStringLiteral("allow-lossy"),
        QStringLiteral("Write characters the code page lacks as '?' "
                       "instead of failing."));
}

QCommandLineOption breakLinksOption()
{
    return QCommandLineOption(QStringLiteral("break-links"),
        QStringLiteral("Save files that have other names (hard links) not given on the "
                       "command line: the name given gets the new file, the others keep the "
                       "old one. Without it such a file fails the command."));
}

// The description is left to the caller because the default differs: import keeps the layout
// anyway, convert sorts unless told otherwise.
QCommandLineOption keepLayoutOption(const QString &description)
{
    return QCommandLineOption(QStringLiteral("keep-layout"), description);
}

namespace {

// Load has warned of each key given twice in a file ("[Menu] Open occurs more than once; the
// first value is used"), and the sorted rewrite writes that first value: its report of what a
// file loses leaves those lines out, so that each key is reported once.
void leaveOutKeysGivenTwice(TranslationTable &table)
{
    for (int language = 0; language < table.languageCount(); ++language) {
        // The form is a copy, so it has to be set back. Apart from the cleared count it returns as
        // it was.
        LanguageFileForm form = table.languageFileForm(language);
        form.duplicateKeyLines = 0;
        table.setLanguageFileForm(language, form);
    }
}

} // namespace

// May change the forms held in the table, so the table should not be relied on for those counts
// afterwards.
void saveTable(TranslationTable &table, const QCommandLineParser &parser,
    const SaveSettings &settings, const CodePage &codePage)
{
    SaveOptions options;
    options.encoding = settings.encoding;
    options.encodingAsRead = settings.encodingAsRead;
    options.layout = settings.layout;
    // Stored as a pointer: the caller's code page must outlive the save.
    options.codePage = &codePage;
    const bool allowLossy = parser.isSet(QStringLiteral("allow-lossy"));
    // The callback does not return false: it agrees, or throws with the question itself as the
    // message and the option that would allow it.
    options.confirmLoss = [allowLossy](const QString &question) -> bool {
        if (!allowLossy)
            throw Error(question + QStringLiteral("\nGive --allow-lossy to write them anyway."));
        return true;
    };
    const bool breakLinks = parser.isSet(QStringLiteral("break-links"));
    options.confirmBreakLinks = [breakLinks](const QString &question) -> bool {
        if (!breakLinks)
            throw Error(question + QStringLiteral("\nGive --break-links to save them anyway."));
        return true;
    };
    if (settings.layout == SaveLayout::Sorted)
        leaveOutKeysGivenTwice(table);
    // An Error that leaves this call skips the reports below.
    const SaveResult result = saveLanguageFiles(table, options, QCollator());
    printWarnings(result.warnings);
    for (const auto &[name, dropped] : result.dropped) {
        // Chooses between "it" and "them". "1 comment" gives "it"; "1 comment and 2 blank lines"
        // gives "them" because of the " and "; "12 comments" does not start with "1 " and gives
        // "them" too.
        const bool one = dropped.startsWith(QStringLiteral("the ")) || dropped.startsWith(QStringLiteral("1 "));
        const bool several = !one || dropped.contains(QStringLiteral(" and "));
        printWarnings({ QStringLiteral("%1: %2 dropped; --keep-layout keeps %3")
                                .arg(name, dropped, several ? QStringLiteral("them") : QStringLiteral("it")) });
    }
    for (const SavedFile &file : result.files) {
        switch (file.outcome) {
        case SavedFile::Unchanged:
            writeProgress(QStringLiteral("unchanged %1").arg(file.path));
            break;
        case SavedFile::Written:
            // The encoding is the file's own from the result, since with encodingAsRead it can
            // differ from file to file.
            writeProgress(QStringLiteral("wrote %1 (%2)").arg(file.path, encodingName(file.encoding)));
            break;
        case SavedFile::Created:
            writeProgress(QStringLiteral("created %1").arg(file.path));
            break;
        }
    }
}

#pragma once

#include <encoding.h>
#include <language_file.h>
#include <translation_table.h>

#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <optional>

// Load of the files the command line names, begun on a thread of its own as soon as their
// names are known, so that it runs while the application, the window and its fonts are made.
// The window takes its table at its first Load of the same files with the same choices;
// otherwise it loads as it always does.
//
// Start it on the thread that makes the application, before the application is made.
class EarlyLoad
{
public:
    EarlyLoad(const QList<LanguageFile> &files, Encoding encoding, const QString &codePageName);
    // Waits for Load to finish.
    ~EarlyLoad();
    EarlyLoad(const EarlyLoad &) = delete;
    EarlyLoad &operator=(const EarlyLoad &) = delete;

    bool isFor(const QList<LanguageFile> &files, Encoding encoding, const QString &codePageName) const;
    // Whether Load is done, so that takeInto() does not wait.
    bool isFinished() const;
    // One character of each script other than Latin that the beginnings of the files hold,
    // where the first rows of the table come from: the fonts the grid will need first can be
    // loaded while Load runs. Reads a few kilobytes of each file, none after stop() says so.
    QString scriptSample(const std::function<bool()> &stop = {}) const;
    // Waits for Load, moves the table it filled into `table` and returns Load's warnings.
    // nullopt, leaving `table` as it was, when Load failed with an Error: loading again on the
    // window's table reports it as Load does and leaves that table as Load leaves it.
    std::optional<QStringList> takeInto(TranslationTable &table);

private:
    struct Loaded
    {
        TranslationTable table;
        QStringList warnings;
        bool failed = false;
    };

    QList<LanguageFile> m_files;
    Encoding m_encoding;
    QString m_codePageName;
    std::future<std::unique_ptr<Loaded>> m_loaded;
};

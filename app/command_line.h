#pragma once

#include <encoding.h>

#include <QCommandLineParser>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

// verbatrix [--encoding ansi|unicode|utf-8] [--codepage NAME] [--placeholder REGEX]... [FILE...]
class StartupCommandLine
{
public:
    StartupCommandLine();

    // False for a wrong command line; errorText() says what is wrong.
    bool parse(const QStringList &arguments);
    QString errorText() const { return m_error; }
    bool isHelpRequested() const;
    bool isVersionRequested() const;
    QString helpText() const { return m_parser.helpText(); }

    // The files to load at once, as given; none for the window's own start.
    QStringList files() const { return m_parser.positionalArguments(); }
    // The encoding choice, when one was given.
    std::optional<Encoding> encoding() const { return m_encoding; }
    // A code page Qt has a converter for: the one given, else the one for the user's locale.
    QString codePageName() const { return m_codePage; }
    // The project's own placeholder patterns, each a valid regular expression.
    QList<QRegularExpression> placeholderPatterns() const { return m_placeholderPatterns; }
    // What was given, which wins over what a project file on the command line holds.
    bool isCodePageGiven() const { return m_parser.isSet(m_codePageOption); }
    bool arePlaceholdersGiven() const { return m_parser.isSet(m_placeholderOption); }

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_encodingOption;
    QCommandLineOption m_codePageOption;
    QCommandLineOption m_placeholderOption;
    QString m_error;
    QList<QRegularExpression> m_placeholderPatterns;
    std::optional<Encoding> m_encoding;
    QString m_codePage;
};

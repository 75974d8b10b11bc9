/*
 * Declares the program's options and turns an argument list into checked startup settings. parse()
 * has to run before the getters mean anything: it stops at the first problem, leaves its text in
 * m_error and returns false. Encoding, code page and placeholder patterns are converted and stored
 * by parse(), while files, help and version are read back from m_parser on request.
 */
#include "command_line.h"

#include <QLocale>

// The initializer list already calls m_parser to add the help and version options, so m_parser
// must stay declared before them in the class.
StartupCommandLine::StartupCommandLine()
    : m_help(m_parser.addHelpOption())
    , m_version(m_parser.addVersionOption())
    , m_encodingOption(QStringLiteral("encoding"),
          QStringLiteral("The encoding choice: ansi, unicode (default) or utf-8."),
          QStringLiteral("ENC"))
    , m_codePageOption(QStringLiteral("codepage"),
          QStringLiteral("The ANSI code page (default: the one Windows uses for "
                         "the locale's language, %1 here).")
              .arg(CodePage::defaultNameFor(QLocale::system())),
          QStringLiteral("NAME"))
    , m_placeholderOption(QStringLiteral("placeholder"),
          QStringLiteral("A regular expression (Perl syntax) for the project's own "
                         "placeholders, which the checks then count besides the built-in "
                         "kinds (the option may be given more than once)."),
          QStringLiteral("REGEX"))
{
    m_parser.setApplicationDescription(
        QStringLiteral("Shows language files side by side, to edit and save them."));
    m_parser.addOptions({ m_encodingOption, m_codePageOption, m_placeholderOption });
    m_parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("Language files to load at once; the first "
                       "is the reference. One project file (NAME.vbxproj) "
                       "opens that project."),
        QStringLiteral("[FILE...]"));
}

bool StartupCommandLine::parse(const QStringList &arguments)
{
    // QCommandLineParser::parse() only reports a failure, where process() would print a message
    // and end the program.
    if (!m_parser.parse(arguments)) {
        m_error = m_parser.errorText();
        return false;
    }
    if (m_parser.isSet(m_encodingOption)) {
        m_encoding = encodingFromName(m_parser.value(m_encodingOption));
        // An unknown name leaves m_encoding empty, the same state as when the option is absent, so
        // only the return value tells the two apart.
        if (!m_encoding) {
            m_error = QStringLiteral("--encoding takes ansi, unicode or utf-8, not \"%1\"")
                          .arg(m_parser.value(m_encodingOption));
            return false;
        }
    }
    m_codePage = m_parser.isSet(m_codePageOption) ? m_parser.value(m_codePageOption)
                                                  : CodePage::defaultNameFor(QLocale::system());
    // The locale's default goes through this check as well as a name the user gave, so success
    // means a valid code page in either case.
    if (!CodePage(m_codePage).isValid()) {
        m_error = QStringLiteral("Unknown code page \"%1\"").arg(m_codePage);
        return false;
    }
    for (const QString &value : m_parser.values(m_placeholderOption)) {
        const QRegularExpression pattern(value);
        if (!pattern.isValid()) {
            m_error = QStringLiteral("--placeholder \"%1\" is no regular expression: %2")
                          .arg(value, pattern.errorString());
            return false;
        }
        // Patterns are appended without clearing the list, so a second parse() on the same object
        // would add to those of the first.
        m_placeholderPatterns.append(pattern);
    }
    return true;
}

bool StartupCommandLine::isHelpRequested() const
{
    // addHelpOption() also registers --help-all but returns only the --help option, so the other
    // is asked for by name.
    return m_parser.isSet(m_help) || m_parser.isSet(QStringLiteral("help-all"));
}

bool StartupCommandLine::isVersionRequested() const
{
    return m_parser.isSet(m_version);
}

/*
 * Builds the whole man page as one string of roff markup and returns it; printing or saving it is
 * left to the caller. manPage appends the sections in reading order, with helpers for the
 * commands, checks and examples. Those helpers take names and descriptions from the command and
 * check definitions and pass them through roff or paragraphs, which escape them. Literals that
 * already contain markup are escaped by hand, since roff would turn their backslashes into visible
 * ones.
 */
#include "man_page.h"
#include "spelling_findings.h"

#include <checks.h>

namespace {

// Text for one roff line: backslashes and hyphens escaped, and a leading '.' or '\'' kept
// from reading as a request.
QString roff(QString text)
{
    // Backslashes have to go first. The other way round, the backslash just put before a hyphen
    // would itself be escaped, and a-b would end up as a\e-b.
    text.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
    // Added after the escaping so that its own backslash survives. The \& prints nothing but takes
    // the first place on the line: .lng becomes \&.lng.
    if (text.startsWith(u'.') || text.startsWith(u'\''))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

// Paragraphs become .PP; lines that begin with two spaces are set as they stand.
QString paragraphs(const QString &text)
{
    QString out;
    // Whether the output is inside an .nf block at this point.
    bool asTheyStand = false;
    for (const QString &line : text.split(u'\n')) {
        const bool indented = line.startsWith(QStringLiteral("  "));
        // Only a change between the two kinds of line writes a request, so neighbouring indented
        // lines share one block. An empty line does not count as indented and closes the block
        // before its .PP.
        if (indented != asTheyStand) {
            out += indented ? QStringLiteral(".nf\n") : QStringLiteral(".fi\n");
            asTheyStand = indented;
        }
        out += line.isEmpty() ? QStringLiteral(".PP\n") : roff(line) + u'\n';
    }
    // A text that ends in an indented line would otherwise leave filling off for whatever follows
    // on the page.
    if (asTheyStand)
        out += QStringLiteral(".fi\n");
    return out;
}

QString optionNames(const QCommandLineOption &option)
{
    QStringList names;
    // A name of one letter gets one hyphen, a longer one two: h and help become -h and --help, in
    // bold. The hyphens are put on before roff runs so that they are escaped as well.
    for (const QString &name : option.names())
        names << QStringLiteral("\\fB%1\\fR")
                     .arg(roff(name.size() == 1 ? u'-' + name : QStringLiteral("--") + name));
    QString text = names.join(QStringLiteral(", "));
    // An option without a value name is a plain switch and shows its names alone.
    if (!option.valueName().isEmpty())
        text += QStringLiteral(" \\fI%1\\fR").arg(roff(option.valueName()));
    return text;
}

QString commandSection(const ManPageCommand &command)
{
    QString synopsis = command.name + QStringLiteral(" [options]");
    // For init this gives: init [options] [FILE...]. The heading is quoted below so that its
    // spaces do not split it into several arguments.
    for (const CommandLine::Argument &argument : command.commandLine.arguments)
        synopsis += u' ' + argument.syntax;
    QString out = QStringLiteral(".SS \"%1\"\n").arg(roff(synopsis));
    out += paragraphs(command.commandLine.description);
    // Descriptions go through roff alone, which treats its text as one line. A line break inside
    // one would pass unchanged, and a dot after it would read as a request.
    for (const QCommandLineOption &option : command.commandLine.options)
        out += QStringLiteral(".TP\n%1\n%2\n").arg(optionNames(option), roff(option.description()));
    for (const CommandLine::Argument &argument : command.commandLine.arguments)
        out += QStringLiteral(".TP\n\\fI%1\\fR\n%2\n")
                   .arg(roff(argument.syntax), roff(argument.description));
    return out;
}

QString checksSection()
{
    QString out = QStringLiteral(".SH CHECKS\n");
    // All three texts go in with a single arg call, so a %1 inside a description is not mistaken
    // for a place to fill.
    for (const Check check : allChecks())
        out += QStringLiteral(".TP\n\\fB%1\\fR (%2)\n%3\n")
                   .arg(roff(checkName(check)), severityName(checkSeverity(check)),
                       roff(checkDescription(check)));
    // The spelling help may have several paragraphs and indented lines, hence paragraphs and not
    // roff.
    out += QStringLiteral(".SH SPELLING\n") + paragraphs(spellingHelp());
    return out;
}

// Each example: what it does, then the command lines as they stand.
QString examplesSection()
{
    const std::pair<const char *, const char *> examples[] = {
        { "A gate in continuous integration: fail the build on any finding, with the "
          "findings as annotations, and list how far each language is.",
            "verbatrix-cli check --strict English.lng German.lng French.lng\n"
            "verbatrix-cli stats English.lng German.lng French.lng" },
        { "An XLIFF round trip: send German out to a translator's tool, take back what was "
          "translated and approved.",
            "verbatrix-cli export --format xliff --target German.lng -o German.xlf English.lng "
            "German.lng\n"
            "verbatrix-cli import --format xliff German.xlf English.lng German.lng" },
        { "A conversion: rewrite files read as ANSI in Cyrillic as UTF-16LE with a byte-order "
          "mark.",
            "verbatrix-cli convert --from ansi --codepage windows-1251 --to unicode "
            "English.lng Russian.lng" },
    };
    QString out = QStringLiteral(".SH EXAMPLES\n");
    for (const auto &[what, commands] : examples) {
        // The command lines do not begin with two spaces, so paragraphs would run them together.
        // The .nf here keeps their line breaks and .RS indents them; .fi and .RE below undo both.
        out += QStringLiteral(".PP\n%1\n.PP\n.RS\n.nf\n").arg(roff(QString::fromUtf8(what)));
        for (const QString &line : QString::fromUtf8(commands).split(u'\n'))
            out += roff(line) + u'\n';
        out += QStringLiteral(".fi\n.RE\n");
    }
    return out;
}

} // namespace

QString manPage(const QList<ManPageCommand> &commands, const QString &version)
{
    // Hyphenation and right-hand justification are turned off for the page, so that option names
    // and commands are not split or stretched.
    QString out
        = QStringLiteral(".TH VERBATRIX\\-CLI 1 \"\" \"verbatrix\\-cli %1\" \"User Commands\"\n"
                         ".nh\n.ad l\n")
              .arg(roff(version));
    out += QStringLiteral(".SH NAME\nverbatrix\\-cli \\- merge, check, convert and exchange the "
                          "language files of a program's user interface\n");
    out += QStringLiteral(
        ".SH SYNOPSIS\n"
        "\\fBverbatrix\\-cli\\fR \\fICOMMAND\\fR [\\fIoptions\\fR] \\fIFILE\\fR...\n.br\n"
        "\\fBverbatrix\\-cli\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR\n.br\n"
        "\\fBverbatrix\\-cli\\fR \\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n");
    out += QStringLiteral(".SH DESCRIPTION\n");
    out += paragraphs(QStringLiteral(
        "Language files (.lng) hold the texts of one language each in INI layout: [SECTION] "
        "lines and KEY=text lines. verbatrix-cli loads a list of them into one table, one "
        "column per file, the first file being the reference language, and saves every "
        "file back sorted by section and key, in ANSI (a code page), UNICODE (UTF-16LE "
        "with a byte-order mark) or UTF-8. Warnings go to standard error."));
    out += QStringLiteral(".SH COMMANDS\n");
    // The commands are gone through twice, in the caller's order: first a short list with
    // summaries, then a section with the options of each.
    for (const ManPageCommand &command : commands)
        out += QStringLiteral(".TP\n\\fB%1\\fR\n%2\n")
                   .arg(roff(command.name), roff(command.summary));
    for (const ManPageCommand &command : commands)
        out += commandSection(command);
    out += QStringLiteral(".PP\nEvery command takes \\fB\\-h\\fR, \\fB\\-\\-help\\fR (and "
                          "\\fB\\-\\-help\\-all\\fR, which is the same) and prints its "
                          "options, and \\fB\\-\\-version\\fR.\n");
    out += checksSection();
    out += examplesSection();
    // These statuses are written out by hand. A change to the exit values, or to the status a
    // command fails with, has to be repeated here.
    out += QStringLiteral(
        ".SH EXIT STATUS\n"
        ".TP\n\\fB0\\fR\nSuccess (for check: no error found).\n"
        ".TP\n\\fB1\\fR\nThe command failed (export, convert and import: among others when the "
        "reference cannot be read), or check found an error (with \\fB\\-\\-strict\\fR: any "
        "finding).\n"
        ".TP\n\\fB2\\fR\nA wrong command line; for check and stats also a file that is missing, "
        "cannot be read, is a folder or is no language file (each such file is reported); for check "
        "any other failure too, so that 1 always means findings.\n");
    out += QStringLiteral(".SH SEE ALSO\n\\fBxliff2po\\fR(1), \\fBpocount\\fR(1) and "
                          "\\fBpo2xliff\\fR(1) of Translate Toolkit, \\fBiconv\\fR(1), "
                          "\\fBgit\\fR(1)\n");
    return out;
}

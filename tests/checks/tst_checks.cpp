/*
 * Checks the findings for a reference text and its translation, down to the wording, over tables
 * of sample pairs. Most tests share compareFindings(), which compares the findings with the
 * expected texts and then has compareFailing() put the same pair through the other ways to ask:
 * the yes-or-no answer, the prepared reference cell, the piecewise writer and a block of table
 * rows. All have to agree, with each check switched off in turn as well. A new sample row
 * therefore covers every one of these routes. Separate tests cover names and severities,
 * switched-off checks, a project's own placeholder patterns and the definition of whitespace.
 */
#include <checks.h>

#include <QTest>

#include <algorithm>

namespace {

// The data columns hold plain strings, which cannot say that a cell is absent, so this text stands
// for it and cellOf() turns it back into an empty Cell. An empty string stays a text that is
// present but empty; the checks treat the two differently.
const QString Absent = QStringLiteral("<absent>");

Cell cellOf(const QString &text)
{
    return text == Absent ? Cell() : Cell(text);
}

QStringList findingTexts(const QList<Finding> &findings)
{
    QStringList texts;
    for (const Finding &finding : findings)
        texts << finding.text();
    return texts;
}

// The names have to match the QFETCH calls in compareFindings() and projectPlaceholderPatterns(),
// and the columns must exist before the first newRow().
void addColumns()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
}

const QString ListOfMarks = QStringLiteral("none of . : ! ? \u2026");

// The findings a FindingWriter is given, as texts, and whether every piece of a message's own
// words was printable ASCII (which a writer may copy as it is).
class RecordingWriter final : public FindingWriter
{
public:
    // Opens the finding that words() and text() append to. Both use findings.back(), so a call to
    // either before the first begin() would reach into an empty list.
    void begin(Check check) override { findings.append(Finding { check, {} }); }
    void words(QLatin1String words) override
    {
        // Once false, the flag stays false for the writer's life. A byte of 0x80 or more fails
        // whether char is signed (it is then negative) or unsigned (it is then above 0x7E).
        wordsArePrintableAscii = wordsArePrintableAscii
            && std::all_of(words.begin(), words.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
        findings.back().message += words;
    }
    void text(QStringView text) override { findings.back().message += text; }
    // Counted only, so that the caller can compare it with the number of findings and notice a
    // finding that was begun but not ended.
    void end() override { ++ended; }

    QList<Finding> findings;
    bool wordsArePrintableAscii = true;
    qsizetype ended = 0;
};

// A table whose reference column holds `reference` in its second row, between rows of other
// texts, so that ReferenceRows of rows 1 and 2 is looked at from a row other than its first.
TranslationTable tableWithReference(const Cell &reference)
{
    TranslationTable table;
    table.open();
    // The neighbours carry a placeholder, an ellipsis, an accelerator and outer spaces, so facts
    // taken from the wrong row would show up as findings the sample does not expect.
    const QList<Cell> references { Cell(QStringLiteral("Open %1...")), reference,
        Cell(QStringLiteral(" &Save ")) };
    // The row count before appending serves as the key, which gives the keys 0, 1 and 2 and keeps
    // them distinct. Column 0 is the reference.
    for (const Cell &cell : references)
        table.setValue(table.appendRow(QStringLiteral("S"), QString::number(table.rowCount())), 0, cell);
    return table;
}

QStringList referenceRowsFindings(const Cell &reference, const Cell &text, const CheckSet &checks)
{
    const TranslationTable table = tableWithReference(reference);
    // The block runs from row 1 up to, but not including, row 3. checkCell() below takes the row's
    // number in the table and not its place in the block: 1 is the row that holds the reference
    // under test.
    const ReferenceRows rows(table, 0, 1, 3);
    RecordingWriter found;
    rows.checkCell(1, text, checks, found);
    return findingTexts(found.findings);
}

} // namespace

class tst_Checks : public QObject
{
    Q_OBJECT

private slots:
    void namesAndSeverities();
    void blank_data();
    void unchanged_data();
    void placeholders_data();
    void accelerators_data();
    void whitespace_data();
    void punctuation_data();
    void missingAndOrphan_data();
    void marksAtTheEdgesOfTheScan_data();
    void blank() { compareFindings(); }
    void unchanged() { compareFindings(); }
    void placeholders() { compareFindings(); }
    void accelerators() { compareFindings(); }
    void whitespace() { compareFindings(); }
    void punctuation() { compareFindings(); }
    void missingAndOrphan() { compareFindings(); }
    void marksAtTheEdgesOfTheScan() { compareFindings(); }
    void switchedOffChecksFindNothing_data();
    void switchedOffChecksFindNothing();
    void projectPlaceholderPatterns_data();
    void projectPlaceholderPatterns();
    void whitespaceIsWhatQCharCallsIt();

private:
    void compareFindings();
    void compareFailing(const Cell &reference, const Cell &text);
};

// Works from whichever data row is current, which is why eight test slots can share it. A failed
// compare returns at once, so compareFailing() runs only for a pair whose findings are as
// expected.
void tst_Checks::compareFindings()
{
    QFETCH(QString, reference);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(findingTexts(checkCell(cellOf(reference), cellOf(text))), expected);
    compareFailing(cellOf(reference), cellOf(text));
}

// hasFailingFinding() answers as the findings do, and checkCell() with the reference's facts
// (of one cell, and of a block of a table's rows) finds what checkCell() does, with all checks
// and with each one off.
void tst_Checks::compareFailing(const Cell &reference, const Cell &text)
{
    // One set with the defaults and one more for each check, with just that check off: 12 sets for
    // the 11 checks.
    QList<CheckSet> checkSets { CheckSet() };
    for (const Check check : allChecks()) {
        checkSets.append(CheckSet());
        checkSets.back().setEnabled(check, false);
    }
    for (const CheckSet &checks : checkSets) {
        bool failing = false;
        const QList<Finding> findings = checkCell(reference, text, checks);
        // Blank, unchanged and missing describe a text still to be translated, so they do not
        // count as failing; any other finding does. An orphan, for example, makes this true, and
        // with the orphan check off the same pair gives false.
        for (const Finding &finding : findings)
            failing = failing
                || (finding.check != Check::Blank && finding.check != Check::Unchanged
                    && finding.check != Check::Missing);
        QCOMPARE(hasFailingFinding(reference, text, checks), failing);
        QCOMPARE(findingTexts(checkCell(ReferenceCell(reference), text, checks)),
            findingTexts(findings));
        // Written piece by piece, the same findings; what comes of the texts comes as text.
        RecordingWriter written;
        checkCell(ReferenceCell(reference), text, checks, written);
        QCOMPARE(findingTexts(written.findings), findingTexts(findings));
        QCOMPARE(written.ended, findings.size());
        // Characters taken from the reference or the translation must arrive through text().
        // Passed through words(), something like an accented letter would break the promise that
        // words are printable ASCII.
        QVERIFY(written.wordsArePrintableAscii);
        QCOMPARE(referenceRowsFindings(reference, text, checks), findingTexts(findings));
    }
}

void tst_Checks::namesAndSeverities()
{
    QStringList names;
    for (const Check check : allChecks()) {
        names << checkName(check);
        // Each name has to lead back to its check, as a name is how a check can be chosen from
        // text.
        QCOMPARE(checkFromName(checkName(check)), check);
        QVERIFY(!checkDescription(check).isEmpty());
    }
    QCOMPARE(names, QStringList({ "blank", "unchanged", "placeholders", "accelerators", "whitespace", "punctuation", "missing", "orphan", "duplicate", "spelling", "inconsistent" }));
    // Names are matched with their case, so a capital letter makes the name unknown.
    QCOMPARE(checkFromName(u"Blank"), std::nullopt);
    // Severity and failing are separate matters: missing is an error although compareFailing()
    // does not count it as failing, and punctuation is only a warning although it does count.
    QCOMPARE(checkSeverity(Check::Placeholders), Severity::Error);
    QCOMPARE(checkSeverity(Check::Missing), Severity::Error);
    QCOMPARE(checkSeverity(Check::Punctuation), Severity::Warning);
    QCOMPARE(checkSeverity(Check::Orphan), Severity::Warning);
    QCOMPARE(checkSeverity(Check::Duplicate), Severity::Error);
    QCOMPARE(checkSeverity(Check::Spelling), Severity::Warning);
    QCOMPARE(checkSeverity(Check::Inconsistent), Severity::Warning);
}

void tst_Checks::blank_data()
{
    addColumns();
    QTest::newRow("an empty text of a reference that has one is blank")
            << "Open" << "" << QStringList { "blank: this text is empty" };
    QTest::newRow("an empty text of an empty reference passes") << "" << "" << QStringList {};
    // An empty text gets the one finding and no more; the lost %1 and full stop would only repeat
    // that there is no text yet.
    QTest::newRow("an empty text is not checked for placeholders or punctuation")
            << "%1 files." << "" << QStringList { "blank: this text is empty" };
    QTest::newRow("a text of an empty reference is translated") << "" << "x" << QStringList {};
    // A reference that is present but empty gives nothing to compare with, so no finding comes of
    // the text, whatever it holds. An absent reference is another case and makes the text an
    // orphan.
    QTest::newRow("an empty reference leaves the placeholders of the text unchecked")
            << "" << "Übersetzt von %n Anna%n Ben%n Cem" << QStringList {};
    QTest::newRow("an empty reference leaves accelerators, whitespace and end marks unchecked")
            << "" << " &Danke, Anna. " << QStringList {};
}

void tst_Checks::unchanged_data()
{
    addColumns();
    QTest::newRow("the reference's text is unchanged")
            << "Open" << "Open" << QStringList { "unchanged: this text is the same as the reference" };
    QTest::newRow("a text differing in case only is translated") << "OK" << "Ok" << QStringList {};
    // The comparison with the reference is exact. One added space ends the "unchanged" finding,
    // and the whitespace check takes over.
    QTest::newRow("a text differing in a trailing space is no longer unchanged")
            << "Open" << "Open " << QStringList { "whitespace: the reference ends with no whitespace, this text with 1 space" };
}

void tst_Checks::placeholders_data()
{
    addColumns();
    QTest::newRow("a dropped numbered placeholder")
            << "%1 of %2 done" << "%1 fertig"
            << QStringList { "placeholders: the reference has %1 and %2, this text has %1" };
    // Order does not matter, but the number of times each placeholder occurs does: a later row has
    // %s twice against once and fails.
    QTest::newRow("reordered numbered placeholders pass") << "%1 of %2" << "%2 von %1" << QStringList {};
    QTest::newRow("a printf conversion of another type")
            << "Saved %d files" << "%s Dateien gespeichert"
            << QStringList { "placeholders: the reference has %d, this text has %s" };
    // In the reference %% is a placeholder of its own. In the text "% f" is not one, although
    // printf would accept a space as a flag there.
    QTest::newRow("a lost escaped percent sign")
            << "100%% done" << "100% fertig"
            << QStringList { "placeholders: the reference has %%, this text has none" };
    QTest::newRow("a translated brace name")
            << "Welcome, {name}!" << "Willkommen, {Name}!"
            << QStringList { "placeholders: the reference has {name}, this text has {Name}" };
    QTest::newRow("the placeholders are listed in the order they stand")
            << "{b} before {a}" << "{c} vor {a}"
            << QStringList { "placeholders: the reference has {b} and {a}, this text has {c} and {a}" };
    QTest::newRow("three placeholders are listed with commas")
            << "%1, %2, %3" << "%1"
            << QStringList { "placeholders: the reference has %1, %2 and %3, this text has %1" };
    QTest::newRow("a placeholder used twice counts twice")
            << "%s or %s" << "%s oder"
            << QStringList { "placeholders: the reference has %s and %s, this text has %s" };
    QTest::newRow("a dropped line-break marker")
            << "First%nSecond" << "Erste Zweite"
            << QStringList { "placeholders: the reference has %n, this text has none" };
    // "% d" and "% f" would be valid printf conversions with a space flag. They count as text, or
    // every percentage followed by a word would give findings.
    QTest::newRow("a percent sign at the end is no placeholder") << "100% done" << "100 % fertig" << QStringList {};
    QTest::newRow("a percent sign before a word is no placeholder")
            << "50% off" << "50 % de réduction" << QStringList {};
    QTest::newRow("a bracketed name of another unit")
            << "[gb] free" << "[mb] frei"
            << QStringList { "placeholders: the reference has [gb], this text has [mb]" };
    QTest::newRow("a dropped bracketed name with a slash")
            << "[name/ver] is ready" << "Bereit"
            << QStringList { "placeholders: the reference has [name/ver], this text has none" };
    // A bracketed name counts only in lower case, so [Name] is plain text and the finding says
    // "none". A brace name such as {Name} counts in either case and is listed as it stands.
    QTest::newRow("a translated bracketed name")
            << "Welcome to [name]" << "Willkommen bei [Name]"
            << QStringList { "placeholders: the reference has [name], this text has none" };
    QTest::newRow("brackets around capitalized words or prose are text")
            << "[Optional] step [2 of 3]" << "Schritt [2 von 3] [Optional]" << QStringList {};
    // The comparison goes both ways: a placeholder the reference does not have is reported just
    // like a lost one.
    QTest::newRow("a conversion where the reference has a percent sign only")
            << "50% off" << "%s off"
            << QStringList { "placeholders: the reference has none, this text has %s" };
}

void tst_Checks::accelerators_data()
{
    addColumns();
    QTest::newRow("a lost accelerator")
            << "&Open" << "Öffnen"
            << QStringList { "accelerators: the reference has 1 '&' accelerator(s), this text has 0" };
    QTest::newRow("an accelerator on another letter passes") << "&Open" << "Ö&ffnen" << QStringList {};
    QTest::newRow("a doubled ampersand is a plain one")
            << "&Save && Exit" << "&Speichern && Beenden" << QStringList {};
    // An ampersand before a space is not counted as an accelerator, so both sides have 0 and only
    // the remark about '& ' is left. Before a letter, as in the next row, it counts and the
    // numbers differ.
    QTest::newRow("a single ampersand where the reference has a doubled one")
            << "Tom && Jerry" << "Tom & Jerry"
            << QStringList { "accelerators: this text has '& ', which makes a space the accelerator (an ampersand is written '&&')" };
    QTest::newRow("a single ampersand before a letter where the reference has a doubled one")
            << "Tom && Jerry" << "Tom &Jerry"
            << QStringList { "accelerators: the reference has 0 '&' accelerator(s), this text has 1" };
    QTest::newRow("'& ' the reference has too is not the translation's fault")
            << "Save & Exit" << "Speichern & Beenden" << QStringList {};
    // The count falls from 1 to 0 and the '& ' is new, so there are two remarks. They share one
    // finding, joined by a semicolon, because a check gives at most one finding here.
    QTest::newRow("'& ' in place of the accelerator is both")
            << "&Open" << "& Öffnen"
            << QStringList { "accelerators: the reference has 1 '&' accelerator(s), this text has 0; "
                             "this text has '& ', which makes a space the accelerator (an ampersand is written '&&')" };
    QTest::newRow("two accelerators")
            << "&Open" << "&Ö&ffnen"
            << QStringList { "accelerators: the reference has 1 '&' accelerator(s), this text has 2" };
}

void tst_Checks::whitespace_data()
{
    addColumns();
    QTest::newRow("a lost trailing space")
            << "Name: " << "Nom :"
            << QStringList { "whitespace: the reference ends with 1 space, this text with no whitespace" };
    // Plain spaces are counted in words, while other whitespace is quoted with escapes. The
    // expected message contains a backslash and a t, not a tab.
    QTest::newRow("a tab where the reference begins with a space")
            << " Indented" << "\tEingerückt"
            << QStringList { "whitespace: the reference begins with 1 space, this text with \"\\t\"" };
    QTest::newRow("both ends differ")
            << "  x" << "y "
            << QStringList { "whitespace: the reference begins with 2 spaces, this text with no whitespace; "
                             "the reference ends with no whitespace, this text with 1 space" };
    QTest::newRow("a non-breaking space counts as whitespace")
            << "Total:\u00a0" << "Summe:"
            << QStringList { "whitespace: the reference ends with \"\\u00a0\", this text with no whitespace" };
    QTest::newRow("the same whitespace at both ends passes") << "  Total: " << "  Summe: " << QStringList {};
}

void tst_Checks::punctuation_data()
{
    addColumns();
    QTest::newRow("a lost full stop")
            << "Saved." << "Gespeichert"
            << QStringList { "punctuation: the reference ends with '.', this text with " + ListOfMarks };
    QTest::newRow("an added full stop")
            << "Ready" << "Bereit."
            << QStringList { "punctuation: the reference ends with " + ListOfMarks + ", this text with '.'" };
    QTest::newRow("an exclamation mark for a question mark")
            << "Continue?" << "Weiter!"
            << QStringList { "punctuation: the reference ends with '?', this text with '!'" };
    // Three dots are read as one mark of their own, not as a full stop, so cutting them down to a
    // single dot is a difference.
    QTest::newRow("a full stop for an ellipsis")
            << "Loading..." << "Laden."
            << QStringList { "punctuation: the reference ends with '...', this text with '.'" };
    QTest::newRow("full-width full stop counts as a full stop") << "Saved." << "保存しました。" << QStringList {};
    QTest::newRow("full-width colon counts as a colon") << "Name:" << "名前：" << QStringList {};
    QTest::newRow("full-width question mark counts as a question mark") << "Really?" << "本当？" << QStringList {};
    QTest::newRow("full-width exclamation mark counts as one") << "Stop!" << "停止！" << QStringList {};
    QTest::newRow("three dots count as an ellipsis") << "Open..." << "Öffnen\u2026" << QStringList {};
    // The mark is looked for before the trailing whitespace. Otherwise a text such as "Name: "
    // would seem to have no end mark.
    QTest::newRow("trailing whitespace is looked past") << "Name: " << "Nom: " << QStringList {};
    QTest::newRow("the Armenian full stop counts as a full stop") << "Saved." << "Պահպանված է։" << QStringList {};
    QTest::newRow("the Greek question mark counts as a question mark") << "Continue?" << "Συνέχεια;" << QStringList {};
    // The same character is a question mark in a Greek text and nothing in a Latin one, as the
    // next row shows, so the text's script has to be considered and not just its last character.
    QTest::newRow("a semicolon ends a Greek question") << "Continue?" << "Συνέχεια;" << QStringList {};
    QTest::newRow("a semicolon ends no question in a Latin text")
            << "Continue?" << "Weiter;"
            << QStringList { "punctuation: the reference ends with '?', this text with " + ListOfMarks };
    QTest::newRow("the danda counts as a full stop") << "Saved." << "सहेजा गया।" << QStringList {};
    QTest::newRow("the double danda counts as a full stop") << "Saved." << "सहेजा गया॥" << QStringList {};
    QTest::newRow("the Arabic question mark counts as a question mark") << "Continue?" << "متابعة؟" << QStringList {};
    QTest::newRow("the Ethiopic full stop counts as a full stop") << "Saved." << "ተቀምጧል።" << QStringList {};
    // Thai, Lao and Khmer are excused from the full stop only; the last row of this table shows
    // that a question mark is still asked for.
    QTest::newRow("a Thai text needs no full stop") << "Saved." << "บันทึกแล้ว" << QStringList {};
    QTest::newRow("a Lao text needs no full stop") << "Saved." << "ບັນທຶກແລ້ວ" << QStringList {};
    QTest::newRow("a Khmer text needs no full stop") << "Saved." << "បានរក្សាទុក" << QStringList {};
    QTest::newRow("a Thai text still needs its question mark")
            << "Continue?" << "ดำเนินการต่อ"
            << QStringList { "punctuation: the reference ends with '?', this text with " + ListOfMarks };
}

void tst_Checks::missingAndOrphan_data()
{
    addColumns();
    QTest::newRow("an absent text of a reference key is missing")
            << "Open" << Absent << QStringList { "missing: the reference has this key, this file lacks it" };
    // What counts is that the reference has the key, even with an empty text. Compare
    // blank_data(), where an empty text for an empty reference passes.
    QTest::newRow("an absent text of an empty reference text is missing")
            << "" << Absent << QStringList { "missing: the reference has this key, this file lacks it" };
    QTest::newRow("a key neither has is nothing") << Absent << Absent << QStringList {};
    QTest::newRow("a key the reference lacks is an orphan")
            << Absent << "Extra" << QStringList { "orphan: the reference lacks this key" };
    // The absent reference decides first, so an empty text is reported as an orphan and not as
    // blank.
    QTest::newRow("an empty key the reference lacks is an orphan")
            << Absent << "" << QStringList { "orphan: the reference lacks this key" };
}

// Placeholders and accelerators are found in one scan of a text: cases where the two kinds of
// marks meet, stand at a text's ends, or come in numbers a text seldom holds.
void tst_Checks::marksAtTheEdgesOfTheScan_data()
{
    addColumns();
    // Ten placeholders with %1 twice. A row below swaps the last %1 for %2, which leaves the total
    // and the set of distinct names as they were, so only counting each name finds the difference.
    const QString TenPlaceholders = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %1");
    // Doubled ampersands are paired from the left: the first two make a plain one, and the third
    // marks the O. Pairing from the right would lose the accelerator.
    QTest::newRow("an accelerator right after a doubled ampersand counts")
            << "&&&Open" << "&&Öffnen"
            << QStringList { "accelerators: the reference has 1 '&' accelerator(s), this text has 0" };
    QTest::newRow("three doubled ampersands are plain ones") << "a&&&&&&b" << "c&&d" << QStringList {};
    QTest::newRow("an ampersand at the very end is a mark")
            << "Save&" << "Sichern"
            << QStringList { "accelerators: the reference has 1 '&' accelerator(s), this text has 0" };
    // The placeholder {0:&x} is the same on both sides, yet the ampersand in it is counted too: 1
    // in the reference, 1 + 1 = 2 in the text.
    QTest::newRow("an ampersand inside a brace placeholder's format still counts")
            << "Files {0:&x}" << "Dateien {0:&x} &neu"
            << QStringList { "accelerators: the reference has 1 '&' accelerator(s), this text has 2" };
    // At the very end an ampersand counts as an accelerator, but followed by a space it does not,
    // so one added space changes the count from 1 to 0. It also sets off the whitespace check, and
    // the two findings come in the order of the checks.
    QTest::newRow("'& ' at the end of a text and its trailing space")
            << "Tom &" << "Tom & "
            << QStringList { "accelerators: the reference has 1 '&' accelerator(s), this text has 0; "
                             "this text has '& ', which makes a space the accelerator (an ampersand is written '&&')",
                             "whitespace: the reference ends with no whitespace, this text with 1 space" };
    QTest::newRow("placeholders at both ends of the text")
            << "%1 files %2" << "%1 Dateien"
            << QStringList { "placeholders: the reference has %1 and %2, this text has %1" };
    QTest::newRow("a percent sign, a brace and a bracket at the very end are text")
            << "50%" << "Done [" << QStringList {};
    QTest::newRow("an opening brace at the end is text") << "Done {" << "Fertig {{" << QStringList {};
    // Doubled braces are taken off first: "{{{0}}}" leaves {0} between two plain braces, while in
    // "{{0}}" both pairs are used up and only the digit remains.
    QTest::newRow("a placeholder between doubled braces")
            << "{{{0}}}" << "{{0}}"
            << QStringList { "placeholders: the reference has {0}, this text has none" };
    // The % is the character the accelerator marks and also the start of %1. The scan may not step
    // over it with the ampersand, or the placeholder would be lost.
    QTest::newRow("a placeholder right after an accelerator")
            << "&%1 files" << "%1 &Dateien" << QStringList {};
    QTest::newRow("ten placeholders in another order pass")
            << TenPlaceholders << "%9 %8 %7 %6 %5 %4 %3 %2 %1 %1" << QStringList {};
    QTest::newRow("ten placeholders, one of them another")
            << TenPlaceholders << "%1 %2 %3 %4 %5 %6 %7 %8 %9 %2"
            << QStringList { "placeholders: the reference has %1, %2, %3, %4, %5, %6, %7, %8, %9 and %1, "
                             "this text has %1, %2, %3, %4, %5, %6, %7, %8, %9 and %2" };
    QTest::newRow("a surrogate pair after an ampersand is an accelerator")
            << "&\U0001F600 Smile" << "\U0001F600 Lächeln"
            << QStringList { "accelerators: the reference has 1 '&' accelerator(s), this text has 0" };
    QTest::newRow("surrogate pairs around placeholders")
            << "\U0001F600%1\U0001F600{0}" << "{0}\U0001F600 %1"
            << QStringList {};
    // Plain runs of 7, 8, 15 and 8 characters put the marks at offsets 7, 17, 35 and 46. A scan
    // that skips plain characters in blocks must not miss a mark on either side of a block's edge.
    QTest::newRow("marks after runs of plain characters of many lengths")
            << "abcdefg%1abcdefgh{0}abcdefghijklmno[x]abcdefgh&Y" << "plain text"
            << QStringList { "placeholders: the reference has %1, {0} and [x], this text has none",
                   "accelerators: the reference has 1 '&' accelerator(s), this text has 0" };
    // The placeholder starts at offset 8, the first character after a full block of eight; the
    // ampersand in the next row stands at offset 15, the last of sixteen.
    QTest::newRow("a placeholder right after eight plain characters")
            << "abcdefgh%1" << "abcdefghijklmnop"
            << QStringList { "placeholders: the reference has %1, this text has none" };
    QTest::newRow("an ampersand as the sixteenth and last character")
            << "abcdefghijklmno&" << "abcdefghijklmnop"
            << QStringList { "accelerators: the reference has 1 '&' accelerator(s), this text has 0" };
    // Only a text without characters is blank. Here the same run is both the beginning and the
    // end, so its length is reported twice.
    QTest::newRow("a text of whitespace alone")
            << "  " << " "
            << QStringList { "whitespace: the reference begins with 2 spaces, this text with 1 space; "
                             "the reference ends with 2 spaces, this text with 1 space" };
}

// Not addColumns(), as the name of the check to switch off comes first in each row.
void tst_Checks::switchedOffChecksFindNothing_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Switching blank off does not open the empty text to the other checks: the lost %1 and full
    // stop still give no finding.
    QTest::newRow("blank switched off leaves an empty text unchecked") << "blank" << "%1." << "" << QStringList {};
    QTest::newRow("unchanged switched off") << "unchanged" << "Open" << "Open" << QStringList {};
    QTest::newRow("placeholders switched off, punctuation still checked")
            << "placeholders" << "%1 files." << "Dateien"
            << QStringList { "punctuation: the reference ends with '.', this text with " + ListOfMarks };
    QTest::newRow("accelerators switched off") << "accelerators" << "&Open" << "Öffnen" << QStringList {};
    QTest::newRow("whitespace switched off") << "whitespace" << "Name " << "Nom" << QStringList {};
    QTest::newRow("punctuation switched off, accelerators still checked")
            << "punctuation" << "&Saved." << "Gespeichert"
            << QStringList { "accelerators: the reference has 1 '&' accelerator(s), this text has 0" };
    QTest::newRow("missing switched off") << "missing" << "Open" << Absent << QStringList {};
    QTest::newRow("orphan switched off") << "orphan" << Absent << "Extra" << QStringList {};
}

void tst_Checks::switchedOffChecksFindNothing()
{
    QFETCH(QString, check);
    QFETCH(QString, reference);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    CheckSet checks;
    // The name is dereferenced unchecked, so the first column may hold only names that
    // checkFromName() knows, spelled in lower case.
    checks.setEnabled(*checkFromName(check), false);
    QVERIFY(!checks.isEnabled(*checkFromName(check)));
    QCOMPARE(findingTexts(checkCell(cellOf(reference), cellOf(text), checks)), expected);
}

void tst_Checks::projectPlaceholderPatterns_data()
{
    addColumns();
    QTest::newRow("a dropped placeholder of the project's pattern")
            << "Install $(APP) now" << "Jetzt installieren"
            << QStringList { "placeholders: the reference has $(APP), this text has none" };
    QTest::newRow("the project's placeholders kept in another order pass")
            << "$(APP) $(VER)" << "$(VER) $(APP)" << QStringList {};
    // There is nothing to translate in such a text, so being equal to the reference is no
    // "unchanged" finding.
    QTest::newRow("a text of the project's placeholders alone needs no translation")
            << "$(APP)" << "$(APP)" << QStringList {};
    QTest::newRow("built-in placeholders still count")
            << "%1 $(APP)" << "$(APP)"
            << QStringList { "placeholders: the reference has %1 and $(APP), this text has $(APP)" };
}

void tst_Checks::projectPlaceholderPatterns()
{
    QFETCH(QString, reference);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    CheckSet checks;
    // As a regular expression this is a dollar sign, an opening parenthesis, one or more word
    // characters and a closing parenthesis, so $(APP) matches as a whole. The built-in kinds of
    // placeholder stay in force beside it.
    checks.addPlaceholderPattern(QRegularExpression(QStringLiteral("\\$\\(\\w+\\)")));
    QCOMPARE(findingTexts(checkCell(reference, text, checks)), expected);
    QCOMPARE(findingTexts(checkCell(ReferenceCell(reference), text, checks)), expected);
    QCOMPARE(referenceRowsFindings(reference, text, checks), expected);
    // Looking for placeholder findings is enough here, because no row of this test expects a
    // finding of another kind.
    bool failing = false;
    for (const Finding &finding : checkCell(reference, text, checks))
        failing = failing || finding.check == Check::Placeholders;
    QCOMPARE(hasFailingFinding(reference, text, checks), failing);
}

// Every UTF-16 code unit: at the end of a text, and after an accelerator mark, it counts as
// whitespace exactly where QChar::isSpace() says so.
void tst_Checks::whitespaceIsWhatQCharCallsIt()
{
    // The counter is wider than the 16-bit units it runs through. A 16-bit one would wrap from
    // 0xFFFF to 0 and the loop would not end.
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const QChar c(unit);
        const QString text = QStringLiteral("x") + c;
        bool whitespace = false;
        // Only whitespace findings are looked at, since some units cause others: a full stop after
        // the x, for one, is an added end mark.
        for (const Finding &finding : checkCell(Cell(QStringLiteral("x")), Cell(text)))
            whitespace = whitespace || finding.check == Check::Whitespace;
        QVERIFY2(whitespace == c.isSpace(), qPrintable(QString::number(unit, 16)));
        bool markedSpace = false;
        // The reference has an accelerator but no ampersand before a space, as a reference with
        // one would silence the remark this looks for.
        for (const Finding &finding :
            checkCell(Cell(QStringLiteral("&Open x")), Cell(QStringLiteral("&") + c + QStringLiteral("Open x"))))
            markedSpace = markedSpace || finding.message.contains(QLatin1String("'& '"));
        QVERIFY2(markedSpace == c.isSpace(), qPrintable(QString::number(unit, 16)));
    }
}

// The checks need no windows, so the test runs with a QCoreApplication and no display.
QTEST_GUILESS_MAIN(tst_Checks)
#include "tst_checks.moc"

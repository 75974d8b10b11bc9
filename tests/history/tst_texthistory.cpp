/*
 * Builds small git repositories from a compact notation and checks what readTextHistory reports
 * for a key: when its text last changed, when the reference's did, and whether the translation is
 * outdated. In most tests apply writes the files, GitFixture::commit records them on top of HEAD,
 * history reads them with en.lng first as the reference, and describe turns a key's result into
 * one line to compare. Other tests fill the HistoryRequest themselves, to pass texts, files
 * outside the repository, a link or a cancel flag.
 */
#include "git_fixture.h"

#include <text_history.h>
#include <verbatrix_error.h>

#include <QRegularExpression>

// Histories are written as commits "c1", "c2", ... (oldest first), one a day from 2026-03-01,
// each a list of changes "FILE: CONTENT; FILE: CONTENT". CONTENT is "k=v, k2=v2" for keys of
// section [S], a raw text starting with '[' in which "|" is a line break, "utf16:" before
// either for a UNICODE file, or "-" for a removed file. Files lie in lang/.
class tst_TextHistory : public QObject
{
    Q_OBJECT

private slots:
    void findsWhenTextsLastChanged_data();
    void findsWhenTextsLastChanged();
    void keepsTheReferenceTextOfTheTranslationsTime();
    void describesCommits();
    void textsGivenByTheCallerStandForTheWorkingTree();
    void boundedWalkSaysChangesAreOlder_data();
    void boundedWalkSaysChangesAreOlder();
    void shallowCloneEndsTheHistory();
    void outsideAGitWorkingTreeThereIsNoHistory();
    void fileOutsideTheReferencesWorkingTreeHasNoHistory();
    void workingTreeReachedThroughALinkHasItsHistory();
    void cancelledWalkEndsEarly();

private:
    static QByteArray content(const QString &description);
    // Writes the changes into the fixture and returns the files they name.
    static QStringList apply(GitFixture &git, const QString &changes);
    static QDateTime day(int n);
    static TextHistory history(
        const GitFixture &git, const QStringList &files, int depth = 1000);
    static QString describe(const TextHistory &history, const QString &section, const QString &key,
        int file = 1);
};

// The "utf16:" mark is taken off first, so that either form of content can follow it. "k=Open,
// l=Exit" becomes the lines [S], k=Open and l=Exit, each ended by CR LF. Entries are split at a
// comma with a space, so a value in this form cannot contain one.
QByteArray tst_TextHistory::content(const QString &description)
{
    QString text = description;
    const bool utf16 = text.startsWith(u"utf16:");
    if (utf16)
        text = text.mid(6);
    if (text.startsWith(u'['))
        text.replace(u'|', QStringLiteral("\r\n"));
    else {
        QString lines = QStringLiteral("[S]\r\n");
        for (const QString &entry : text.split(QStringLiteral(", "), Qt::SkipEmptyParts))
            lines += entry + QStringLiteral("\r\n");
        text = lines;
    }
    if (!utf16)
        return text.toUtf8();
    // The byte order mark FF FE, then each code unit with its low byte first: Ö, U+00D6, becomes
    // D6 00.
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// Each change replaces the whole file, so keys that stay must be given again. Names of removed
// files are returned too, since commit has to be told of them to take them out of the index.
QStringList tst_TextHistory::apply(GitFixture &git, const QString &changes)
{
    QStringList names;
    // Changes are split at a semicolon with a space. A comment line such as ";sorted" inside a raw
    // text therefore stays part of its file.
    for (const QString &change : changes.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        // The first colon with a space ends the file's name. The colon in "utf16:k=Open" comes
        // later and has no space after it.
        const qsizetype colon = change.indexOf(QStringLiteral(": "));
        const QString name = QStringLiteral("lang/") + change.left(colon) + QStringLiteral(".lng");
        const QString description = change.mid(colon + 2);
        if (description == u"-")
            git.remove(name);
        else
            git.write(name, content(description));
        names << name;
    }
    return names;
}

// Day 1 is 2026-03-01 at 12:00, one hour ahead of UTC. The offset is not zero, so that
// describesCommits can see whether it is kept.
QDateTime tst_TextHistory::day(int n)
{
    return QDateTime(QDate(2026, 3, 1).addDays(n - 1), QTime(12, 0), Qt::OffsetFromUTC, 3600);
}

TextHistory tst_TextHistory::history(const GitFixture &git, const QStringList &files, int depth)
{
    // The request holds a pointer to the code page, which has to stay valid while the history is
    // read.
    static const CodePage codePage(QStringLiteral("windows-1252"));
    HistoryRequest request;
    // The first file is the reference and those after it are translations. With no texts given,
    // what lies in the folder counts as the working tree.
    for (const QString &file : files)
        request.files.append(HistoryFile { git.path(QStringLiteral("lang/") + file), {} });
    request.encoding = Encoding::Utf8;
    request.codePage = &codePage;
    request.depth = depth;
    return readTextHistory(request);
}

// "k: outdated, text c1, reference c2" for a translation's key; versions by subject, or
// "working tree"; "none" when there is no such change; "-" when the file lacks the key.
QString tst_TextHistory::describe(
    const TextHistory &history, const QString &section, const QString &key, int file)
{
    if (file >= history.files.size())
        return key + QStringLiteral(": no file");
    const CellHistory *cell = history.files.at(file).find(section, key);
    if (!cell)
        return key + QStringLiteral(": -");
    // A negative version stands for no change. Others are indexes into history.versions, where 0
    // is the working tree and the commits follow, newest first. "or earlier" is added when the
    // walk ended before it met the change itself.
    const auto label = [&](const TextChange &change) {
        if (change.version < 0)
            return QStringLiteral("none");
        const HistoryVersion &version = history.versions.at(change.version);
        const QString name
            = version.isWorkingTree() ? QStringLiteral("working tree") : version.subject;
        return change.orEarlier ? name + QStringLiteral(" or earlier") : name;
    };
    // All four values go into a single arg call, so that a percent sign in a commit's subject is
    // not taken for a placeholder.
    return QStringLiteral("%1: %2, text %3, reference %4")
        .arg(key, cell->outdated ? QStringLiteral("outdated") : QStringLiteral("current"),
            label(cell->text), label(cell->reference));
}

void tst_TextHistory::findsWhenTextsLastChanged_data()
{
    QTest::addColumn<QStringList>("commits");
    QTest::addColumn<QString>("workingTree");
    QTest::addColumn<QStringList>("expected"); // of de.lng's keys

    // c2 touches the reference alone, so its text is newer than the translation from c1.
    QTest::newRow("a reference changed after the translation makes it outdated")
        << QStringList { "en: k=Open; de: k=Öffnen", "en: k=Open file" } << ""
        << QStringList { "k: outdated, text c1, reference c2" };
    QTest::newRow("a commit that changes both leaves the translation current")
        << QStringList { "en: k=Open; de: k=Öffnen", "en: k=Open file; de: k=Datei öffnen" }
        << "" << QStringList { "k: current, text c2, reference c2" };
    QTest::newRow("a translation changed after the reference is current")
        << QStringList { "en: k=Open; de: k=Öffnen", "en: k=Open file", "de: k=Datei öffnen" }
        << "" << QStringList { "k: current, text c3, reference c2" };
    // The second commit changes the bytes of both files but, once they are parsed, a is still A
    // and b still B. Both keys therefore keep c1.
    QTest::newRow("resorting, comments, blanks and quotes change no text")
        << QStringList { "en: b=B, a=A; de: b=Bd, a=Ad",
               "en: [S]|;sorted|a = \"A\"||b=  B; de: [S]|a=Ad|b=Bd" }
        << "" << QStringList { "a: current, text c1, reference c1", "b: current, text c1, reference c1" };
    // Texts are compared after decoding: Ö is C3 96 in UTF-8 and D6 00 in UTF-16, yet the same
    // text.
    QTest::newRow("converting a file to UTF-16 changes no text")
        << QStringList { "en: k=Open; de: k=Öffnen", "en: utf16:k=Open; de: utf16:k=Öffnen" }
        << "" << QStringList { "k: current, text c1, reference c1" };
    QTest::newRow("a key renamed in both files is new where it was renamed")
        << QStringList { "en: old=X; de: old=Xd", "en: new=X; de: new=Xd" } << ""
        << QStringList { "new: current, text c2, reference c2", "old: -" };
    // de.lng still has the key "old" but en.lng does not, so there is no reference text that could
    // outdate it.
    QTest::newRow("a key renamed in the reference alone leaves the translation's without one")
        << QStringList { "en: old=X; de: old=Xd", "en: new=X" } << ""
        << QStringList { "old: current, text c1, reference none" };
    // en.lng existed at c1 without k. The key's arrival in c2 counts as a change of the reference
    // after the translation was made.
    QTest::newRow("a key the translation had before the reference is outdated when it comes")
        << QStringList { "en: a=A; de: a=Ad, k=Kd", "en: a=A, k=K" } << ""
        << QStringList { "a: current, text c1, reference c1", "k: outdated, text c1, reference c2" };
    // The reference's last change is c3, later than the translation, and still the result is
    // current. What decides is that the reference reads "Open" now as it did at c1, not the order
    // of the dates alone.
    QTest::newRow("a key removed from the reference and added again with its text is current")
        << QStringList { "en: k=Open, l=L; de: k=Öffnen", "en: l=L", "en: k=Open, l=L" } << ""
        << QStringList { "k: current, text c1, reference c3" };
    QTest::newRow("a reference changed and changed back is current")
        << QStringList { "en: k=Open; de: k=Öffnen", "en: k=Open file", "en: k=Open" } << ""
        << QStringList { "k: current, text c1, reference c3" };
    QTest::newRow("a reference changed twice is outdated from its last change")
        << QStringList { "en: k=Open; de: k=Öffnen", "en: k=Open file", "en: k=Open a file" } << ""
        << QStringList { "k: outdated, text c1, reference c3" };
    // fr.lng is not among the files asked for, so c2 appears nowhere in the result. The commit
    // still keeps its place in the numbering, hence c3.
    QTest::newRow("a commit of other files changes nothing")
        << QStringList { "en: k=Open; de: k=Öffnen", "fr: k=Ouvrir", "en: k=Open file" } << ""
        << QStringList { "k: outdated, text c1, reference c3" };
    // There is no text that could have fallen behind, although the reference changed in c2.
    QTest::newRow("an empty translation is never outdated")
        << QStringList { "en: k=Open; de: k=", "en: k=Open file" } << ""
        << QStringList { "k: current, text c1, reference c2" };
    // c2 adds a second k behind the first. The first text is unchanged, so the translation still
    // dates from c1.
    QTest::newRow("a key given twice counts with its first text, as Load reads it")
        << QStringList { "en: k=Open; de: k=Öffnen", "de: k=Öffnen, k=Auf", "en: k=Open file" } << ""
        << QStringList { "k: outdated, text c1, reference c3" };
    // In c2 the text appears under the name de.lng for the first time, so it counts from there,
    // and c3 changes the reference after it.
    QTest::newRow("a renamed file's history starts where it got its name")
        << QStringList { "en: k=Open; old: k=Öffnen", "old: -; de: k=Öffnen", "en: k=Open file" }
        << "" << QStringList { "k: outdated, text c2, reference c3" };
    // The text is as old as c1, but under its new name it dates from c3, after the reference's
    // change in c2.
    QTest::newRow("a file renamed after the reference changed is not followed to its old name")
        << QStringList { "en: k=Open; old: k=Öffnen", "en: k=Open file", "old: -; de: k=Öffnen" }
        << "" << QStringList { "k: current, text c3, reference c2" };
    // Unlike a key that is missing from an existing reference file, a reference file that did not
    // exist at all at c1 gives nothing to compare with.
    QTest::newRow("a reference file not committed yet outdates nothing")
        << QStringList { "de: k=Öffnen" } << "en: k=Open"
        << QStringList { "k: current, text c1, reference working tree" };
    // At c1 there was no en.lng, so its appearance in c2 does not outdate k. For l the text
    // changes from Exit to Quit between two versions of en.lng, and that does.
    QTest::newRow("a renamed reference file counts from its text under the new name")
        << QStringList { "old: k=Open, l=Exit; de: k=Öffnen, l=Ende", "old: -; en: k=Open, l=Exit",
               "en: k=Open, l=Quit" }
        << "" << QStringList { "k: current, text c1, reference c2", "l: outdated, text c1, reference c3" };
    // The working tree counts as newer than every commit.
    QTest::newRow("an uncommitted change of the reference outdates the translation")
        << QStringList { "en: k=Open; de: k=Öffnen" } << "en: k=Open file"
        << QStringList { "k: outdated, text c1, reference working tree" };
    QTest::newRow("an uncommitted translation is current")
        << QStringList { "en: k=Open; de: k=Öffnen", "en: k=Open file" } << "de: k=Datei öffnen"
        << QStringList { "k: current, text working tree, reference c2" };
    QTest::newRow("a translation never committed is the working tree's")
        << QStringList { "en: k=Open" } << "de: k=Öffnen"
        << QStringList { "k: current, text working tree, reference c1" };
    // Even a repository whose HEAD has no commit yet gives a history, with the working tree as its
    // one version.
    QTest::newRow("without any commit every text is the working tree's")
        << QStringList {} << "en: k=Open; de: k=Öffnen"
        << QStringList { "k: current, text working tree, reference working tree" };
}

void tst_TextHistory::findsWhenTextsLastChanged()
{
    QFETCH(QStringList, commits);
    QFETCH(QString, workingTree);
    QFETCH(QStringList, expected);

    GitFixture git;
    QVERIFY(git.isValid());
    for (int i = 0; i < commits.size(); ++i) {
        // The files must be written before the commit, which takes them as they are in the folder
        // at that moment.
        const QStringList names = apply(git, commits[i]);
        QVERIFY(!git.commit(QStringLiteral("c%1").arg(i + 1), names, day(i + 1)).isEmpty());
    }
    // These changes are left uncommitted, so they show up as the working tree's.
    apply(git, workingTree);

    const TextHistory found = history(git, { "en.lng", "de.lng" });
    QVERIFY(found.available);
    QStringList described;
    // The key to look up is the part of the expected line before its first colon, "k" in "k:
    // outdated, ...".
    for (const QString &line : expected)
        described << describe(found, QStringLiteral("S"), line.section(u':', 0, 0));
    QCOMPARE(described, expected);
}

void tst_TextHistory::keepsTheReferenceTextOfTheTranslationsTime()
{
    GitFixture git;
    QVERIFY(git.isValid());
    // apply runs while the arguments are evaluated, so the files are in place when commit starts.
    QVERIFY(!git.commit("c1", apply(git, "en: k=Open, l=Exit; de: k=Öffnen, l=Ende"), day(1)).isEmpty());
    QVERIFY(!git.commit("c2", apply(git, "en: k=Open file, l=Exit"), day(2)).isEmpty());
    // de.lng changes in this commit, but k keeps its text and so its date, c1. Only l is
    // translated anew, together with its reference.
    QVERIFY(!git.commit("c3", apply(git, "en: k=Open a file, l=Quit; de: k=Öffnen, l=Beenden"), day(3)).isEmpty());

    const TextHistory found = history(git, { "en.lng", "de.lng" });
    const CellHistory *k = found.files[1].find("S", "k");
    const CellHistory *l = found.files[1].find("S", "l");
    QVERIFY(k && l);
    // k was translated at c1, when the reference read "Open"; it now reads "Open a file".
    QCOMPARE(k->referenceThen, Cell("Open"));
    QVERIFY(k->outdated);
    // l changed in the same commit as its reference, so the text kept is that commit's "Quit" and
    // not the "Exit" before it.
    QCOMPARE(l->referenceThen, Cell("Quit"));
    QVERIFY(!l->outdated);
    // The reference's own keys.
    QCOMPARE(describe(found, "S", "k", 0), QStringLiteral("k: current, text c3, reference none"));
    // k alone counts, as l is current.
    QCOMPARE(found.files[1].outdatedCount(), 1);
}

void tst_TextHistory::describesCommits()
{
    GitFixture git;
    QVERIFY(git.isValid());
    // Everything after the blank line is the message's body and must not appear in the subject.
    const QString first = git.commit("Add the German texts\n\nWith a body.", apply(git, "en: k=Open; de: k=Öffnen"), day(1));
    const QString second = git.commit("Reword Open", apply(git, "en: k=Open file"), day(14));

    const TextHistory found = history(git, { "en.lng", "de.lng" });
    // The working tree is not counted as a commit, although it takes place 0 in the versions.
    QCOMPARE(found.commitsRead(), 2);
    QCOMPARE(found.versions[1].id, second);
    QCOMPARE(found.versions[2].id, first);
    QCOMPARE(found.versions[2].subject, QStringLiteral("Add the German texts"));
    QCOMPARE(found.versions[2].date, day(1));
    // Comparing two QDateTime values compares moments in time and would pass with another offset,
    // so the offset is checked by itself.
    QCOMPARE(found.versions[2].date.offsetFromUtc(), 3600);
    // The label is made of the first seven digits of the id and the commit's date, here that of
    // day(14).
    QCOMPARE(found.versions[1].label(), second.left(7) + QStringLiteral(" (2026-03-14)"));
    QCOMPARE(found.versions[0].label(), QStringLiteral("the working tree"));
    // The temporary folder may itself be reached through a link, so the expected path is resolved
    // as well.
    QCOMPARE(found.workTree, QDir(git.path(".")).canonicalPath());
}

void tst_TextHistory::textsGivenByTheCallerStandForTheWorkingTree()
{
    GitFixture git;
    QVERIFY(git.isValid());
    QVERIFY(!git.commit("c1", apply(git, "en: k=Open, l=Exit; de: k=Öffnen, l=Ende"), day(1)).isEmpty());
    QVERIFY(!git.commit("c2", apply(git, "en: k=Open file, l=Exit"), day(2)).isEmpty());

    static const CodePage codePage(QStringLiteral("windows-1252"));
    HistoryRequest request;
    // en.lng is read from the folder. For de.lng the texts are given, and they count instead of
    // the file there, which still has k=Öffnen.
    request.files = { HistoryFile { git.path("lang/en.lng"), {} },
        HistoryFile { git.path("lang/de.lng"),
            QList<std::pair<CellName, QString>> { { { "S", "k" }, "Datei öffnen" },
                { { "S", "l" }, "Ende" }, { { "S", "new" }, "Neu" } } } };
    request.encoding = Encoding::Utf8;
    request.codePage = &codePage;
    const TextHistory found = readTextHistory(request);
    // The given text differs from the committed one, so it is the working tree's and newer than
    // the reference's change in c2.
    QCOMPARE(describe(found, "S", "k"), QStringLiteral("k: current, text working tree, reference c2"));
    // The given text equals the committed one, so the change is still found at c1.
    QCOMPARE(describe(found, "S", "l"), QStringLiteral("l: current, text c1, reference c1"));
    // The key is in no commit of de.lng, and en.lng does not have it at all.
    QCOMPARE(describe(found, "S", "new"), QStringLiteral("new: current, text working tree, reference none"));
}

void tst_TextHistory::boundedWalkSaysChangesAreOlder_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("commitsRead");
    QTest::addColumn<QString>("expected");
    // c1 made the translation, c4 changed the reference, c2, c3 and c5 changed other keys.
    QTest::newRow("the whole history finds the translation's commit")
        << 1000 << 5 << "k: outdated, text c1, reference c4";
    // The walk reads c5, c4 and c3. Between c3 and c4 the reference goes from "Open" to "Open
    // file", so c4 is certain. The translation is the same in all three and can be no newer than
    // c3, which is enough to call it outdated.
    QTest::newRow("a walk ending after the reference's change still sees it outdated")
        << 3 << 3 << "k: outdated, text c3 or earlier, reference c4";
    // The walk reads c5 and c4, which both have "Open file" and "Öffnen". No change is seen in
    // either file, so nothing shows which came first and the translation is not called outdated.
    QTest::newRow("a walk ending at the reference's change cannot tell")
        << 2 << 2 << "k: current, text c4 or earlier, reference c4 or earlier";
    QTest::newRow("a walk of one commit knows nothing older")
        << 1 << 1 << "k: current, text c5 or earlier, reference c5 or earlier";
}

void tst_TextHistory::boundedWalkSaysChangesAreOlder()
{
    QFETCH(int, depth);
    QFETCH(int, commitsRead);
    QFETCH(QString, expected);

    GitFixture git;
    QVERIFY(git.isValid());
    // The key o changes so that there are commits of en.lng which leave k alone; k is repeated
    // because the file is written anew each time.
    QVERIFY(!git.commit("c1", apply(git, "en: k=Open, o=1; de: k=Öffnen"), day(1)).isEmpty());
    QVERIFY(!git.commit("c2", apply(git, "en: k=Open, o=2"), day(2)).isEmpty());
    QVERIFY(!git.commit("c3", apply(git, "en: k=Open, o=3"), day(3)).isEmpty());
    QVERIFY(!git.commit("c4", apply(git, "en: k=Open file, o=3"), day(4)).isEmpty());
    QVERIFY(!git.commit("c5", apply(git, "en: k=Open file, o=5"), day(5)).isEmpty());

    const TextHistory found = history(git, { "en.lng", "de.lng" }, depth);
    QCOMPARE(found.commitsRead(), commitsRead);
    QCOMPARE(describe(found, "S", "k"), expected);
}

void tst_TextHistory::shallowCloneEndsTheHistory()
{
    GitFixture git;
    QVERIFY(git.isValid());
    QVERIFY(!git.commit("c1", apply(git, "en: k=Open, o=1; de: k=Öffnen"), day(1)).isEmpty());
    const QString c2 = git.commit("c2", apply(git, "en: k=Open, o=2"), day(2));
    const QString c3 = git.commit("c3", apply(git, "en: k=Open, o=3"), day(3));
    QVERIFY(!git.commit("c4", apply(git, "en: k=Open file, o=3"), day(4)).isEmpty());
    // The walk may reach c3 but not its parent c2, whose object is gone.
    QVERIFY(git.cutHistoryBelow(c3, c2));

    const TextHistory found = history(git, { "en.lng", "de.lng" });
    // The depth allows 1000 commits, but the walk ends without an error after c4 and c3. The
    // result below equals that of a walk bounded to end at c3.
    QCOMPARE(found.commitsRead(), 2);
    QCOMPARE(describe(found, "S", "k"), QStringLiteral("k: outdated, text c3 or earlier, reference c4"));
}

void tst_TextHistory::outsideAGitWorkingTreeThereIsNoHistory()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("en.lng"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[S]\r\nk=Open\r\n");
    // Closing writes out buffered bytes, so that the file is complete before it is read.
    file.close();
    static const CodePage codePage(QStringLiteral("windows-1252"));
    HistoryRequest request;
    request.files = { HistoryFile { dir.filePath("en.lng"), {} },
        HistoryFile { dir.filePath("missing.lng"), {} } };
    request.codePage = &codePage;
    // Neither the missing repository nor the second file, which does not exist, may raise an
    // error; the result is just empty.
    const TextHistory found = readTextHistory(request);
    QVERIFY(!found.available);
    QVERIFY(found.files.isEmpty());
    QVERIFY(found.versions.isEmpty());
}

void tst_TextHistory::fileOutsideTheReferencesWorkingTreeHasNoHistory()
{
    GitFixture git;
    QVERIFY(git.isValid());
    QVERIFY(!git.commit("c1", apply(git, "en: k=Open"), day(1)).isEmpty());
    QVERIFY(!git.commit("c2", apply(git, "en: k=Open file"), day(2)).isEmpty());
    QTemporaryDir elsewhere;
    QFile file(elsewhere.filePath("de.lng"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[S]\r\nk=Öffnen\r\n");
    file.close();

    static const CodePage codePage(QStringLiteral("windows-1252"));
    HistoryRequest request;
    request.files = { HistoryFile { git.path("lang/en.lng"), {} },
        HistoryFile { elsewhere.filePath("de.lng"), {} } };
    request.codePage = &codePage;
    const TextHistory found = readTextHistory(request);
    // The reference lies in a repository, so there is a history. The translation keeps its place
    // in the list but has no entries.
    QVERIFY(found.available);
    QVERIFY(found.files[1].isEmpty());
    // The reference's own keys are followed as usual, with no reference of their own.
    QCOMPARE(describe(found, "S", "k", 0), QStringLiteral("k: current, text c2, reference none"));
}

// The repository is looked for from the files' real folder, not from the link's.
void tst_TextHistory::workingTreeReachedThroughALinkHasItsHistory()
{
#ifndef Q_OS_UNIX
    // QSKIP leaves the test here at run time; the lines below are still compiled on each platform.
    QSKIP("links to folders are symbolic links on POSIX systems only");
#endif
    GitFixture git;
    QVERIFY(git.isValid());
    QVERIFY(!git.commit("c1", apply(git, "en: k=Open; de: k=Öffnen"), day(1)).isEmpty());
    QVERIFY(!git.commit("c2", apply(git, "en: k=Open file"), day(2)).isEmpty());
    QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath("lang");
    QVERIFY(QFile::link(git.path("lang"), link));

    static const CodePage codePage(QStringLiteral("windows-1252"));
    HistoryRequest request;
    // Both paths go through the link, and the folder that holds the link is not in the repository.
    // Searching upwards from the path as written would not find it.
    request.files = { HistoryFile { link + "/en.lng", {} }, HistoryFile { link + "/de.lng", {} } };
    request.codePage = &codePage;
    const TextHistory found = readTextHistory(request);
    QVERIFY(found.available);
    QCOMPARE(describe(found, "S", "k"), QStringLiteral("k: outdated, text c1, reference c2"));
}

void tst_TextHistory::cancelledWalkEndsEarly()
{
    GitFixture git;
    QVERIFY(git.isValid());
    QVERIFY(!git.commit("c1", apply(git, "en: k=Open; de: k=Öffnen"), day(1)).isEmpty());
    QVERIFY(!git.commit("c2", apply(git, "en: k=Open file"), day(2)).isEmpty());
    static const CodePage codePage(QStringLiteral("windows-1252"));
    // Set before the call, so the walk has to stop before its first commit. The request keeps a
    // pointer to it, so it must outlive the call.
    const std::atomic<bool> cancelled { true };
    HistoryRequest request;
    request.files = { HistoryFile { git.path("lang/en.lng"), {} },
        HistoryFile { git.path("lang/de.lng"), {} } };
    request.codePage = &codePage;
    request.cancelled = &cancelled;
    const TextHistory found = readTextHistory(request);
    QCOMPARE(found.commitsRead(), 0);
    // A full walk would find k outdated by c2. A cancelled one has seen no change and must not
    // claim any.
    QCOMPARE(found.files[1].outdatedCount(), 0);
}

QTEST_GUILESS_MAIN(tst_TextHistory)
#include "tst_texthistory.moc"

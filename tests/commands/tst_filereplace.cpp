/*
 * Checks that a file's current bytes are read whole into a buffer that is used again for the next
 * file, and that a missing path is told apart from one that cannot be read. Two files go through
 * the same buffer in turn, so that leftovers of the first would show in the second.
 */
#include <file_replace.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Reading a file as it is now into room kept from file to file.
class tst_FileReplace : public QObject
{
    Q_OBJECT

private slots:
    void readsEachFileWholeIntoRoomKeptFromTheLast_data();
    void readsEachFileWholeIntoRoomKeptFromTheLast();
    void tellsMissingAndUnreadableFiles();
};

void tst_FileReplace::readsEachFileWholeIntoRoomKeptFromTheLast_data()
{
    QTest::addColumn<QByteArray>("before"); // the file read first into the same room
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray big(300000, 'x');
    // The second file has 10 bytes where the first had 300000, so its reported size has to shrink
    // with it.
    QTest::newRow("a small file after a big one") << big << QByteArray("[S]\r\nk=v\r\n");
    QTest::newRow("a big file after a small one") << QByteArray("[S]\r\n") << big + "\r\nk=v";
    QTest::newRow("an empty file after another") << QByteArray("[S]\r\n") << QByteArray();
    // NUL bytes must count as content: a length taken from the first NUL would be 0 instead of
    // 70000.
    QTest::newRow("a file of NUL bytes") << QByteArray() << QByteArray(70000, '\0');
}

void tst_FileReplace::readsEachFileWholeIntoRoomKeptFromTheLast()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    const auto written = [&](const QString &name, const QByteArray &content) {
        QFile file(folder.filePath(name));
        // The lambda returns a value, so QVERIFY, which returns nothing, cannot be used here;
        // qFatal ends the program instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the fixture");
        return file.fileName();
    };
    QByteArray room;
    const CurrentFileIn first = currentFileIn(written("first.lng", before), room);
    // The buffer may be longer than the file, so just the first size bytes are compared.
    QCOMPARE(QByteArray(room.constData(), first.size), before);
    const CurrentFileIn second = currentFileIn(written("second.lng", bytes), room);
    QVERIFY(second.exists);
    QCOMPARE(second.readError, QString());
    QCOMPARE(QByteArray(room.constData(), second.size), bytes);
    QCOMPARE(currentFile(folder.filePath("second.lng")).bytes, bytes);
}

void tst_FileReplace::tellsMissingAndUnreadableFiles()
{
    QTemporaryDir folder;
    QByteArray room;
    const CurrentFileIn missing = currentFileIn(folder.filePath("missing.lng"), room);
    QVERIFY(!missing.exists);
    QCOMPARE(missing.size, 0);
    QVERIFY(QDir(folder.path()).mkdir("folder.lng"));
    // A folder is there but is no regular file: exists stays true and readError tells why there
    // are no bytes.
    const CurrentFileIn notAFile = currentFileIn(folder.filePath("folder.lng"), room);
    QVERIFY(notAFile.exists);
    QCOMPARE(notAFile.readError, QStringLiteral("it is not a regular file"));
}

QTEST_GUILESS_MAIN(tst_FileReplace)
#include "tst_filereplace.moc"

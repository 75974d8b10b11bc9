/*
 * Checks, row by row, which language code languageCodeForFileName reads out of the name of a .lng
 * file. The data method fills a table of file names and expected codes, and Qt Test then runs
 * codeForFileName once for each row.
 */
#include <language_code.h>

#include <QTest>

class tst_LanguageCode : public QObject
{
    Q_OBJECT

private slots:
    void codeForFileName_data();
    void codeForFileName();
};

void tst_LanguageCode::codeForFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");

    QTest::newRow("an English language name") << "English.lng" << "en";
    QTest::newRow("a language name in any case") << "german.LNG" << "de";
    QTest::newRow("a language code") << "de.lng" << "de";
    QTest::newRow("a code with a region, '_' becoming '-'") << "pt_BR.lng" << "pt-BR";
    QTest::newRow("a code with a region and '-'") << "zh-Hant.lng" << "zh-Hant";
    QTest::newRow("a name of two words, written without a space") << "NorwegianBokmal.lng" << "nb";
    QTest::newRow("Brazilian Portuguese") << "BrazilianPortuguese.lng" << "pt-BR";
    QTest::newRow("simplified Chinese") << "ChineseSimplified.lng" << "zh-Hans";
    QTest::newRow("traditional Chinese") << "ChineseTraditional.lng" << "zh-Hant";
    QTest::newRow("Norwegian as Bokmål") << "Norwegian.lng" << "nb";
    QTest::newRow("a Windows path") << "C:\\Program\\Lang\\French.lng" << "fr";
    // The folders de and en are codes themselves, so ru as the result shows that the last part of
    // the path alone decides.
    QTest::newRow("a path with folders named like languages") << "/de/en/Russian.lng" << "ru";
    QTest::newRow("a name that is no language") << "Messages.lng" << "";
    QTest::newRow("two letters that are no language") << "qq.lng" << "";
    QTest::newRow("a language name with more after it") << "German2.lng" << "";
}

void tst_LanguageCode::codeForFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    // The comparison is case-sensitive, so the case of region and script counts: pt_BR must give
    // pt-BR, not pt-br.
    QCOMPARE(languageCodeForFileName(name), code);
}

QTEST_GUILESS_MAIN(tst_LanguageCode)
#include "tst_languagecode.moc"

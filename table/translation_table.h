#pragma once

#include "text_column.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QCollator;

// A language cell: nullopt when the file has no such key, else its text (possibly empty).
using Cell = std::optional<QString>;

// A whole row, as rows are handed in and out of a table.
struct TableRow
{
    QString section;
    QString key; // an empty key is a missing key
    QList<Cell> values; // one per language column
};

// The names of a row as the table keeps them (the cells are kept by column).
struct RowNames
{
    QString section;
    QString key; // an empty key is a missing key
};

// What Load found in a column's file besides its keys, so that Save can write the file back in
// its own form and tell what a sorted rewrite would drop.
struct LanguageFileForm
{
    int encoding = 1; // the encoding choice the file was read in (langfile's Encoding)
    bool utf16 = false; // it began with a UTF-16 byte-order mark
    bool utf8Mark = false;
    bool fourByteUtf8 = false; // characters outside the BMP as four-byte UTF-8 sequences
    // Lines that give no key of the table, and values read with the ANSI fallback.
    int commentLines = 0;
    int linesOutsideSections = 0;
    int linesWithoutKey = 0;
    int duplicateKeyLines = 0;
    int keptBytesValues = 0;
    // A digest of the cells Load took from the file (commands' CellsDigest).
    QByteArray cells;
    // The column's TranslationTable::cellsVersion() when `cells` was taken; 0 when not known.
    // While the column keeps that version, `cells` is its digest without taking it again.
    quint64 cellsVersion = 0;
};

// The one table in which all language files are merged: the fields "section" and "key", then
// one language column per file. Rows are kept in the order they were appended until sort().
//
// Names are never cut and are compared whole and case-sensitively; field names are unique
// without regard to case.
class TranslationTable
{
public:
    static constexpr int SectionField = 0;
    static constexpr int KeyField = 1;
    // section, key and the template language column
    static constexpr int FixedFieldCount = 3;

    // Display widths in characters (names and values themselves have no size limit).
    static constexpr int SectionDisplayWidth = 20;
    static constexpr int KeyDisplayWidth = 10;
    static constexpr int LanguageDisplayWidth = 50;

    TranslationTable();

    bool isOpen() const { return m_open; }
    // Makes the table usable, empty, with the current fields.
    void open();
    // Discards every row and the sort order.
    void close();

    int fieldCount() const { return int(m_fieldNames.size()); }
    QString fieldName(int field) const { return m_fieldNames.at(field); }
    // -1 when no field has that name in any case.
    int fieldIndex(const QString &name) const;
    // Throw Error "Duplicate field name '%s'" or "Field name missing"; only while closed.
    void renameField(int field, const QString &name);
    void addLanguageField(const QString &name);
    void removeLastField();

    int languageCount() const { return fieldCount() - (FixedFieldCount - 1); }
    static int languageField(int language) { return FixedFieldCount - 1 + language; }
    static int languageOfField(int field) { return field - (FixedFieldCount - 1); }

    // The file a language column was loaded from, set by Load; empty for the template column
    // before any Load. A file that existed but could not be read as a language file is marked,
    // so that Save does not replace it with the empty column.
    QString languageFile(int language) const { return m_languageFiles.value(language).path; }
    bool isLanguageFileReadable(int language) const { return m_languageFiles.value(language).readable; }
    // Clears the file's stamp.
    void setLanguageFile(int language, const QString &path, bool readable = true);
    // What Load found on disk (a digest of the file, empty for a missing file), so that Save
    // can tell that the file changed since; nullopt when the column did not come from Load.
    std::optional<QByteArray> languageFileStamp(int language) const
    {
        return m_languageFiles.value(language).stamp;
    }
    void setLanguageFileStamp(int language, const QByteArray &stamp);
    LanguageFileForm languageFileForm(int language) const { return m_languageFiles.value(language).form; }
    void setLanguageFileForm(int language, const LanguageFileForm &form);

    // Changes whenever the column's cells (a text, or the names of a row with a text) may have
    // changed; not when rows are sorted or rows of absent cells are added. No two columns share
    // a version, in this table or any other, unless one is a copy of the other: a version noted
    // of one column never stands for another.
    quint64 cellsVersion(int language) const { return m_cellsVersions[size_t(language)]; }

    int rowCount() const { return int(m_rows.size()); }
    const RowNames &row(int row) const { return m_rows.at(row).names; }
    // The row with copies of its cells.
    TableRow rowData(int row) const;
    // Stays with the row through sorts, insertions and removals of other rows; never reused.
    quint64 rowId(int row) const { return m_rows.at(row).id; }
    Cell value(int row, int language) const { return m_columns[language].cell(row); }
    // The text without a copy, nullopt when absent; valid until the table next changes.
    std::optional<QStringView> valueView(int row, int language) const
    {
        return m_columns[language].view(row);
    }
    QList<Cell> values(int row) const;
    // How a language column keeps its texts: as UTF-8 only where Load was asked to
    // (LoadPurpose::ReadingAsUtf8); valueView() serves every column alike.
    TextStorage valueStorage(int language) const { return m_columns[language].storage(); }
    // Of a column kept as UTF-8: the text's bytes, nullopt when absent; valid until the table
    // next changes.
    std::optional<QByteArrayView> valueUtf8View(int row, int language) const
    {
        return m_columns[language].utf8View(row);
    }
    // See TextColumn::prefetchAfter(); of a column kept as UTF-8.
    void prefetchAfter(int row, int language) const { m_columns[language].prefetchAfter(row); }

    // Row index of the first row with exactly this section and key, or -1.
    int find(const QString &section, const QString &key) const;
    // Another row with the same section and key as this one, or -1.
    int findOtherWithSameNames(int row) const;
    // Whether any two rows have the same section and key (the index find() keeps tells).
    bool hasRowsOfSameNames() const;
    // The row with this section and key, appended (all language cells absent) if there is none.
    int findOrAppendRow(const QString &section, const QString &key);
    // Appends a row with all language cells absent; returns its index.
    int appendRow(const QString &section, const QString &key);
    // Appends rows with all language cells absent, at once for the rows of a whole file; the
    // rows are indexed for find() when it is next called.
    void appendRows(const QList<RowNames> &names);
    void insertRow(int at, TableRow row);
    void removeRow(int row);
    // A row with this table's number of language cells, all absent.
    TableRow emptyRow() const;

    void setSection(int row, const QString &section);
    void setKey(int row, const QString &key);
    void setValue(int row, int language, const Cell &value);
    // The value of row fromRow of `from`, copied as it is kept.
    void setValue(int row, int language, const TextColumn &from, int fromRow);
    // A whole language column at once, as Load reads it: its rows are the table's first rows,
    // the others get absent cells.
    void setLanguageColumn(int language, TextColumn column);
    // Gives back the room the columns keep for growing, once they are filled.
    void squeeze();

    // Field-wise access: section and key read as present texts.
    Cell cell(int row, int field) const;
    void setCell(int row, int field, const Cell &value);

    // Ascending by section, then by key, each by the collator; ties are broken by the exact
    // text so that equal names end up next to each other. Stable otherwise.
    void sort(const QCollator &collator);
    // Runs job(0) to job(count - 1), each once, on any threads, and returns when all are done.
    using SortJobs = std::function<void(int count, const std::function<void(int)> &job)>;
    // sort() in two steps: the order it puts the rows in (order[i] is the row that comes i-th),
    // which only reads the table, and the rows put in an order. With jobs, groups of sections
    // are sorted by jobs, each with a collator of its own (alikeCollator()).
    std::vector<int> sortedOrder(const QCollator &collator, const SortJobs &jobs) const;
    void reorderRows(const std::vector<int> &order);

    // Throws Error "Field 'key' must have a value" for a row without a key.
    static void requireKey(const QString &key);

private:
    struct SectionKey
    {
        QString section;
        QString key;
        bool operator==(const SectionKey &other) const
        {
            return section == other.section && key == other.key;
        }
    };
    friend size_t qHash(const SectionKey &name, size_t seed) { return qHashMulti(seed, name.section, name.key); }

    struct StoredRow
    {
        RowNames names;
        quint64 id;
    };

    void checkNewFieldName(const QString &name, int exceptField) const;
    void indexFieldName(int field) const;
    void rebuildIndex() const;
    void clearRows();
    static quint64 newCellsVersion();
    void cellsChanged(int language);
    void allCellsChanged();
    // Appends a row with absent cells; returns its index.
    int appendNames(const QString &section, const QString &key);

    bool m_open = false;
    QStringList m_fieldNames;
    // For fieldIndex() over thousands of files: ASCII names by their lower-case form, the
    // field of each name with other characters.
    struct FieldNameIndex
    {
        QHash<QString, int> ascii;
        QList<int> others;
        bool valid = false;
    };
    mutable FieldNameIndex m_fieldNameIndex;
    struct LanguageFileState
    {
        QString path;
        bool readable = true;
        std::optional<QByteArray> stamp;
        LanguageFileForm form;
    };
    QList<LanguageFileState> m_languageFiles;
    QList<StoredRow> m_rows;
    std::vector<TextColumn> m_columns; // by language, each with a cell per row
    std::vector<quint64> m_cellsVersions; // by language
    quint64 m_nextRowId = 0;
    mutable QHash<SectionKey, int> m_index; // row index + 1 of the first row of each name
    mutable bool m_indexValid = true;
};

// A collator that sorts as `collator` does and shares nothing with it, for another thread (a
// copy of a QCollator shares its state).
QCollator alikeCollator(const QCollator &collator);

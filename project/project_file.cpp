/*
 * Turns the JSON of a project into a Project and back. Reading passes the bytes to parseProject(),
 * where a Reader checks the types of the known members and resolves paths against the project's
 * folder; writing goes through projectBytes(), where a Writer makes the paths relative again.
 * Known members are taken out of the root object once they are read, and what remains travels in
 * `unknown` to the next write. The first bad member ends the reading with an Error, so a caller
 * gets a complete Project or none.
 */
#include "project_file.h"

#include <language_file.h>
#include <verbatrix_error.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Written into each project. Reading checks only that the member, if present, is a number.
constexpr int FormatVersion = 1;

// The names of the members this version reads and writes; every other member is kept as it
// stands.
namespace Member {
constexpr QLatin1StringView Version("version");
constexpr QLatin1StringView Files("files");
constexpr QLatin1StringView Reference("reference");
constexpr QLatin1StringView Encoding("encoding");
constexpr QLatin1StringView CodePage("codePage");
constexpr QLatin1StringView Layout("layout");
constexpr QLatin1StringView Placeholders("placeholders");
constexpr QLatin1StringView DisabledChecks("disabledChecks");
constexpr QLatin1StringView DisabledChecksByFile("disabledChecksByFile");
constexpr QLatin1StringView Dictionaries("dictionaries");
constexpr QLatin1StringView MemoryFiles("memoryFiles");
constexpr QLatin1StringView Exceptions("exceptions");
constexpr QLatin1StringView File("file");
constexpr QLatin1StringView Section("section");
constexpr QLatin1StringView Key("key");
constexpr QLatin1StringView Text("text");
constexpr QLatin1StringView Reason("reason");
} // namespace Member

// Reads the members of one JSON object of a project file, throwing Error with the file's name
// and the member's place for a member of the wrong type.
class Reader
{
public:
    Reader(const QString &path, const QString &folder)
        : m_path(path)
        , m_folder(folder)
    { }

    // Joins place and problem into one sentence, such as: "codePage" must be a text. Being
    // noreturn, it lets a function like readLayout() end with a call to it instead of a return.
    [[noreturn]] void fail(const QString &place, const QString &what) const
    {
        throw Error(QStringLiteral("Project file \"%1\": %2 %3")
                        .arg(QDir::toNativeSeparators(m_path), place, what));
    }

    QString string(const QJsonObject &object, QLatin1StringView name, const QString &place) const
    {
        const QJsonValue value = object.value(name);
        // A missing member is Undefined and reads as an empty text, whereas an explicit null fails
        // the type check below. The place is put straight before the name, so one that is not
        // empty must end in a space: "exception 2 " gives exception 2 "key".
        if (value.isUndefined())
            return {};
        if (!value.isString())
            fail(place + u'"' + name + u'"', QStringLiteral("must be a text"));
        return value.toString();
    }

    // A text or null (an absent cell); the member must be there.
    std::optional<QString> cellText(
        const QJsonObject &object, QLatin1StringView name, const QString &place) const
    {
        const QJsonValue value = object.value(name);
        if (value.isNull())
            return std::nullopt;
        // A missing member is Undefined, not Null, so it gets past the test above and fails here.
        if (!value.isString())
            fail(place + u'"' + name + u'"', QStringLiteral("must be a text or null"));
        return value.toString();
    }

    QStringList strings(const QJsonValue &value, const QString &place) const
    {
        if (value.isUndefined())
            return {};
        if (!value.isArray())
            fail(place, QStringLiteral("must be a list of texts"));
        QStringList list;
        for (const QJsonValue &item : value.toArray()) {
            // One item of another type rejects the whole list; nothing is skipped or converted.
            if (!item.isString())
                fail(place, QStringLiteral("must be a list of texts"));
            list << item.toString();
        }
        return list;
    }

    // The files, the reference, the map keys, the exceptions and the memory files resolve through
    // here with the same folder, so that their paths can be compared as plain strings.
    QString path(const QString &item) const { return resolveListItem(item, m_folder); }

    QStringList paths(const QJsonValue &value, const QString &place) const
    {
        QStringList list = strings(value, place);
        for (QString &item : list)
            item = path(item);
        return list;
    }

    // Memory files: a memory of language files names them joined by commas.
    QStringList memoryPaths(const QJsonValue &value, const QString &place) const
    {
        QStringList list = strings(value, place);
        for (QString &item : list) {
            // Each part is resolved by itself: taken as one path, "a.ini,b.ini" would be a single
            // file name with a comma in it.
            QStringList parts = item.split(u',');
            for (QString &part : parts)
                part = path(part);
            item = parts.join(u',');
        }
        return list;
    }

    QJsonObject object(const QJsonValue &value, const QString &place) const
    {
        // A missing object reads as an empty one, which makes readFileMap() return an empty map.
        if (value.isUndefined())
            return {};
        if (!value.isObject())
            fail(place, QStringLiteral("must be an object"));
        return value.toObject();
    }

private:
    QString m_path;
    QString m_folder;
};

QString quoted(QLatin1StringView name)
{
    return u'"' + name + u'"';
}

Encoding readEncoding(const Reader &reader, const QJsonObject &root)
{
    const QString name = reader.string(root, Member::Encoding, QString());
    // Missing and empty both mean the default that Project itself starts with. Any other name must
    // be known to encodingFromName(), or the reading fails.
    if (name.isEmpty())
        return Encoding::Unicode;
    const std::optional<Encoding> encoding = encodingFromName(name);
    if (!encoding)
        reader.fail(quoted(Member::Encoding),
            QStringLiteral("must be ansi, unicode or utf-8, not \"%1\"").arg(name));
    return *encoding;
}

SaveLayout readLayout(const Reader &reader, const QJsonObject &root)
{
    const QString name = reader.string(root, Member::Layout, QString());
    // A missing or empty layout counts as sorted. The comparison is case-sensitive, so "Keep" is
    // refused.
    if (name.isEmpty() || name == u"sorted")
        return SaveLayout::Sorted;
    if (name == u"keep")
        return SaveLayout::KeepLayout;
    reader.fail(
        quoted(Member::Layout), QStringLiteral("must be keep or sorted, not \"%1\"").arg(name));
}

QStringList readPatterns(const Reader &reader, const QJsonObject &root)
{
    const QStringList patterns
        = reader.strings(root.value(Member::Placeholders), quoted(Member::Placeholders));
    for (const QString &pattern : patterns) {
        // The expression is built only to find a faulty pattern while the project is read, where
        // the message can name it; the pattern itself is kept as text.
        const QRegularExpression expression(pattern);
        if (!expression.isValid())
            reader.fail(quoted(Member::Placeholders),
                QStringLiteral("holds \"%1\", which is no regular expression: %2")
                    .arg(pattern, expression.errorString()));
    }
    return patterns;
}

CellException readException(const Reader &reader, const QJsonValue &value, qsizetype index)
{
    // Messages count from 1, so the item at index 0 is "exception 1".
    const QString place = QStringLiteral("exception %1").arg(index + 1);
    QJsonObject object = reader.object(value, place);
    CellException exception;
    const QString file = reader.string(object, Member::File, place + u' ');
    // string() gives an empty text for a missing file as well, so this catches both. An empty
    // section or key is let through.
    if (file.isEmpty())
        reader.fail(place, QStringLiteral("names no file"));
    exception.file = reader.path(file);
    exception.section = reader.string(object, Member::Section, place + u' ');
    exception.key = reader.string(object, Member::Key, place + u' ');
    exception.reference = reader.cellText(object, Member::Reference, place + u' ');
    exception.text = reader.cellText(object, Member::Text, place + u' ');
    exception.reason = reader.string(object, Member::Reason, place + u' ');
    // What is left after the known names are taken out becomes `unknown`, which exceptionObject()
    // starts from when writing.
    for (const QLatin1StringView name : { Member::File, Member::Section, Member::Key,
             Member::Reference, Member::Text, Member::Reason })
        object.remove(name);
    exception.unknown = object;
    return exception;
}

// A map of file -> value; values() reads each value.
template <typename Value, typename ReadValue>
QMap<QString, Value> readFileMap(
    const Reader &reader, const QJsonObject &root, QLatin1StringView name, ReadValue values)
{
    // Keys are resolved to the same form as the paths in `files`, while messages show the key as
    // written, as in "dictionaries" of "de.ini". If two keys resolve to one path, the later one
    // replaces the earlier.
    QMap<QString, Value> map;
    const QJsonObject object = reader.object(root.value(name), quoted(name));
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(reader.path(it.key()),
            values(it.value(), quoted(name) + QStringLiteral(" of \"%1\"").arg(it.key())));
    return map;
}

int lineOf(const QByteArray &bytes, int offset)
{
    return int(bytes.left(offset).count('\n')) + 1;
}

// Writes paths relative to one folder, with '/' between folders on every system.
class Writer
{
public:
    explicit Writer(const QString &folder)
        : m_folder(folder)
    { }

    QString path(const QString &path) const { return m_folder.relativeFilePath(path); }

    QJsonArray paths(const QStringList &list) const
    {
        QJsonArray array;
        for (const QString &item : list)
            array.append(path(item));
        return array;
    }

    QJsonArray memoryPaths(const QStringList &list) const
    {
        QJsonArray array;
        for (const QString &item : list) {
            // Undoes Reader::memoryPaths(). The item is split first because path() takes a single
            // path; for the folder /p, "/p/a.ini,/p/b.ini" becomes "a.ini,b.ini".
            QStringList parts = item.split(u',');
            for (QString &part : parts)
                part = path(part);
            array.append(parts.join(u','));
        }
        return array;
    }

private:
    QDir m_folder;
};

QJsonValue cellValue(const std::optional<QString> &text)
{
    // An absent cell is written as an explicit null, because cellText() refuses a missing member
    // and an empty text stands for a cell that is there.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonObject exceptionObject(const Writer &writer, const CellException &exception)
{
    // Starting from the unknown members keeps them, and the inserts that follow win over a member
    // of the same name.
    QJsonObject object = exception.unknown;
    object.insert(Member::File, writer.path(exception.file));
    object.insert(Member::Section, exception.section);
    object.insert(Member::Key, exception.key);
    object.insert(Member::Reference, cellValue(exception.reference));
    object.insert(Member::Text, cellValue(exception.text));
    // An empty reason can be left out because string() reads a missing one as empty.
    if (!exception.reason.isEmpty())
        object.insert(Member::Reason, exception.reason);
    return object;
}

} // namespace

bool CellException::operator==(const CellException &other) const
{
    return file == other.file && section == other.section && key == other.key
        && reference == other.reference && text == other.text && reason == other.reason
        && unknown == other.unknown;
}

QString Project::referenceFile() const
{
    // value(0) gives an empty string for an empty list, where files[0] would be out of range.
    return reference.isEmpty() ? files.value(0) : reference;
}

QStringList Project::filesReferenceFirst() const
{
    QStringList list = files;
    const qsizetype index = list.indexOf(referenceFile());
    // The index is -1 when the reference is not among the files and 0 when it is already in front;
    // neither needs a move. Otherwise move() keeps the order of the rest: a, b, c with the
    // reference c becomes c, a, b.
    if (index > 0)
        list.move(index, 0);
    return list;
}

QStringList Project::disabledChecksFor(const QString &file) const
{
    QStringList names = disabledChecks;
    // A file without an entry gives an empty list, which leaves just the general checks. A name in
    // both lists is added once: x, y and y, z give x, y, z.
    for (const QString &name : disabledChecksByFile.value(file)) {
        if (!names.contains(name))
            names << name;
    }
    return names;
}

bool Project::operator==(const Project &other) const
{
    // Compares the effective references, so an empty reference equals one that names the first
    // file. projectBytes() writes the effective one, and a project read back would otherwise
    // differ from the one saved. Lists compare in order, so moving a file to another column counts
    // as a change.
    return files == other.files && referenceFile() == other.referenceFile()
        && encoding == other.encoding && codePage == other.codePage && layout == other.layout
        && placeholderPatterns == other.placeholderPatterns
        && disabledChecks == other.disabledChecks
        && disabledChecksByFile == other.disabledChecksByFile && dictionaries == other.dictionaries
        && memoryFiles == other.memoryFiles && exceptions == other.exceptions
        && unknown == other.unknown;
}

Project readProject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open project file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    return parseProject(file.readAll(), path);
}

Project parseProject(const QByteArray &bytes, const QString &path)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw Error(QStringLiteral("Project file \"%1\" is no JSON document: %2 on line %3")
                        .arg(QDir::toNativeSeparators(path), error.errorString(),
                            QString::number(lineOf(bytes, error.offset))));
    if (!document.isObject())
        throw Error(QStringLiteral("Project file \"%1\" is no JSON object")
                        .arg(QDir::toNativeSeparators(path)));
    QJsonObject root = document.object();
    // The folder is made absolute here, so a project opened by a relative path still resolves its
    // items against a full folder.
    const Reader reader(path, QFileInfo(path).absolutePath());

    const QJsonValue version = root.value(Member::Version);
    if (!version.isUndefined() && !version.isDouble())
        reader.fail(quoted(Member::Version), QStringLiteral("must be a number"));

    Project project;
    project.files = reader.paths(root.value(Member::Files), quoted(Member::Files));
    const QString reference = reader.string(root, Member::Reference, QString());
    if (!reference.isEmpty()) {
        project.reference = reader.path(reference);
        // Relies on `files` having been read already. Both sides went through Reader::path(), and
        // the message shows the reference as the project spells it.
        if (!project.files.contains(project.reference))
            reader.fail(quoted(Member::Reference),
                QStringLiteral("names \"%1\", which is not in \"files\"").arg(reference));
    }
    project.encoding = readEncoding(reader, root);
    project.codePage = reader.string(root, Member::CodePage, QString());
    project.layout = readLayout(reader, root);
    project.placeholderPatterns = readPatterns(reader, root);
    project.disabledChecks
        = reader.strings(root.value(Member::DisabledChecks), quoted(Member::DisabledChecks));
    project.disabledChecksByFile = readFileMap<QStringList>(reader, root,
        Member::DisabledChecksByFile, [&reader](const QJsonValue &value, const QString &place) {
            return reader.strings(value, place);
        });
    project.dictionaries = readFileMap<QString>(reader, root, Member::Dictionaries,
        [&reader](const QJsonValue &value, const QString &place) {
            if (!value.isString())
                reader.fail(place, QStringLiteral("must be a text"));
            return value.toString();
        });
    project.memoryFiles
        = reader.memoryPaths(root.value(Member::MemoryFiles), quoted(Member::MemoryFiles));
    const QJsonValue exceptions = root.value(Member::Exceptions);
    if (!exceptions.isUndefined() && !exceptions.isArray())
        reader.fail(quoted(Member::Exceptions), QStringLiteral("must be a list"));
    // toArray() turns a missing member into an empty list, so the loop below does nothing; other
    // types were turned away above.
    const QJsonArray exceptionList = exceptions.toArray();
    for (qsizetype i = 0; i < exceptionList.size(); ++i)
        project.exceptions.append(readException(reader, exceptionList[i], i));

    // Runs after the reads, since they take their members from root. A newly supported member
    // needs its name in this list too, or it would be read and also kept as unknown.
    for (const QLatin1StringView name : { Member::Version, Member::Files, Member::Reference,
             Member::Encoding, Member::CodePage, Member::Layout, Member::Placeholders,
             Member::DisabledChecks, Member::DisabledChecksByFile, Member::Dictionaries,
             Member::MemoryFiles, Member::Exceptions })
        root.remove(name);
    project.unknown = root;
    return project;
}

QByteArray projectBytes(const Project &project, const QString &path)
{
    const Writer writer(QFileInfo(path).absolutePath());
    // parseProject() took the known names out of `unknown`, so a setting left out below does not
    // come back from here with an old value.
    QJsonObject root = project.unknown;
    root.insert(Member::Version, FormatVersion);
    root.insert(Member::Files, writer.paths(project.files));
    // The reference is named even when it is merely the first file, so reordering "files" in the
    // written project does not change it. Without files there is none to name.
    if (!project.referenceFile().isEmpty())
        root.insert(Member::Reference, writer.path(project.referenceFile()));
    root.insert(Member::Encoding, encodingName(project.encoding).toLower());
    if (!project.codePage.isEmpty())
        root.insert(Member::CodePage, project.codePage);
    root.insert(Member::Layout,
        project.layout == SaveLayout::KeepLayout ? QStringLiteral("keep")
                                                 : QStringLiteral("sorted"));
    // Settings left empty are left out, so that a project holds what a team chose.
    const auto insertUnlessEmpty = [&root](QLatin1StringView name, const auto &value) {
        // Takes a QJsonArray or a QJsonObject. Reading gives an empty value for a missing member,
        // so nothing is lost by leaving it out.
        if (!value.isEmpty())
            root.insert(name, value);
    };
    insertUnlessEmpty(
        Member::Placeholders, QJsonArray::fromStringList(project.placeholderPatterns));
    insertUnlessEmpty(Member::DisabledChecks, QJsonArray::fromStringList(project.disabledChecks));
    // The keys become relative like the other paths, and readFileMap() resolves them again.
    QJsonObject byFile;
    for (auto it = project.disabledChecksByFile.begin(); it != project.disabledChecksByFile.end();
         ++it)
        byFile.insert(writer.path(it.key()), QJsonArray::fromStringList(it.value()));
    insertUnlessEmpty(Member::DisabledChecksByFile, byFile);
    QJsonObject dictionaries;
    for (auto it = project.dictionaries.begin(); it != project.dictionaries.end(); ++it)
        dictionaries.insert(writer.path(it.key()), it.value());
    insertUnlessEmpty(Member::Dictionaries, dictionaries);
    insertUnlessEmpty(Member::MemoryFiles, writer.memoryPaths(project.memoryFiles));
    QJsonArray exceptions;
    for (const CellException &exception : project.exceptions)
        exceptions.append(exceptionObject(writer, exception));
    insertUnlessEmpty(Member::Exceptions, exceptions);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void writeProject(const Project &project, const QString &path)
{
    const QByteArray bytes = projectBytes(project, path);
    QSaveFile file(path);
    // The steps run from left to right and stop at the first failure, so commit() is reached only
    // after all bytes were written. Until then QSaveFile holds them in a temporary file, and
    // without a commit the old project stays in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Unable to write to %1: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
}

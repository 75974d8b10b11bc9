/*
 * Keeps the open project's settings and accepted cells in memory and in step with the project
 * file. open() reads a file, applyColumnChecks() hands its disabled checks to the columns, and
 * saveAs() gathers the window's setup back into a project and writes it. The reference setting
 * asks isAccepted() about cells through a test installed in the constructor. acceptAsIs() pushes
 * an undo step, and its redo and undo both go through setException(), which updates the
 * exceptions, tells the reference setting and writes the file.
 */
#include "window_project.h"

#include "column_checks.h"
#include "model_cells.h"
#include "reference_setting.h"

#include <translation_table.h>
#include <verbatrix_error.h>

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUndoCommand>
#include <QUndoStack>

// Accepting one cell: redo puts the new exception in place, undo the one it replaced (or none).
class WindowProject::AcceptStep : public QUndoCommand
{
public:
    AcceptStep(WindowProject *project, CellName cell, std::optional<CellException> before,
        CellException after)
        : QUndoCommand(WindowProject::tr("Accept as is"))
        , m_project(project)
        , m_cell(std::move(cell))
        , m_before(std::move(before))
        , m_after(std::move(after))
    { }

    // QUndoStack::push() calls this at once, so it also makes the first change, not only repeated
    // ones.
    void redo() override { m_project->setException(m_cell, m_after); }
    void undo() override { m_project->setException(m_cell, m_before); }

private:
    WindowProject *m_project;
    CellName m_cell;
    std::optional<CellException> m_before;
    CellException m_after;
};

namespace {

// The JSON form ColumnChecks exchanges: the names a and b become {"off": ["a", "b"]}. checkNames()
// reads it back, and gives an empty list when "off" is missing.
QJsonObject offChecks(const QStringList &names)
{
    return { { QStringLiteral("off"), QJsonArray::fromStringList(names) } };
}

QStringList checkNames(const QJsonObject &offChecks)
{
    QStringList names;
    for (const QJsonValue name : offChecks.value(QStringLiteral("off")).toArray())
        names << name.toString();
    return names;
}

QStringList unknownChecks(const QStringList &names)
{
    QStringList unknown;
    for (const QString &name : names) {
        if (!checkFromName(name))
            unknown << name;
    }
    return unknown;
}

} // namespace

WindowProject::WindowProject(
    const TranslationTable *table, ReferenceSetting *reference, QUndoStack *steps, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_reference(reference)
    , m_steps(steps)
{
    m_reference->setAcceptedTest(
        [this](const QAbstractItemModel *model, int row, int column, CellView referenceText,
            CellView text) { return isAccepted(model, row, column, referenceText, text); });
}

WindowProject::~WindowProject()
{
    // The test captures this object, so it must not stay behind. The reference setting therefore
    // has to outlive the project.
    m_reference->setAcceptedTest({});
}

bool WindowProject::isProjectFile(const QString &path)
{
    // suffix() is the part after the last dot, without the dot.
    return QFileInfo(path).suffix().compare(QLatin1String(ProjectSuffix), Qt::CaseInsensitive) == 0;
}

QString WindowProject::name() const
{
    return QFileInfo(m_path).completeBaseName();
}

CheckSet WindowProject::checks(const std::optional<QList<QRegularExpression>> &patterns) const
{
    CheckSet checks;
    // Names that checkFromName() does not know are passed over here; saveAs() keeps them in the
    // file.
    for (const QString &name : m_project.disabledChecks) {
        if (const std::optional<Check> check = checkFromName(name))
            checks.setEnabled(*check, false);
    }
    // Given patterns take the place of the project's own, even when the list is empty; only
    // nullopt falls back to the project's.
    if (patterns) {
        for (const QRegularExpression &pattern : *patterns)
            checks.addPlaceholderPattern(pattern);
        return checks;
    }
    for (const QString &pattern : m_project.placeholderPatterns)
        checks.addPlaceholderPattern(QRegularExpression(pattern));
    return checks;
}

const Project &WindowProject::open(const QString &path)
{
    // Read into a local first: if this throws, the project open before is still whole.
    Project project = readProject(path);
    m_path = QFileInfo(path).absoluteFilePath();
    m_project = std::move(project);
    // Must be in place before the reference setting is told, since its test reads m_accepted.
    m_accepted = AcceptedCells(m_project.exceptions);
    m_reference->acceptedCellsChanged();
    emit projectChanged();
    return m_project;
}

void WindowProject::applyColumnChecks(
    ColumnChecks &columns, const std::function<QString(const QString &path)> &columnOf) const
{
    QJsonObject byColumn;
    // The project names files, ColumnChecks names columns: columnOf translates here, and
    // setup.fileOf translates back in saveAs().
    for (auto it = m_project.disabledChecksByFile.cbegin();
         it != m_project.disabledChecksByFile.cend(); ++it)
        byColumn.insert(columnOf(it.key()), offChecks(it.value()));
    columns.fromJson({ { QStringLiteral("allColumns"), offChecks(m_project.disabledChecks) },
        { QStringLiteral("columns"), byColumn } });
}

void WindowProject::saveAs(const QString &path, const Setup &setup)
{
    // Starts from a copy, so whatever the setup does not cover is carried over, and m_project
    // stays unchanged if the write throws.
    Project project = m_project;
    project.files = setup.files;
    // A reference that is not among the files is saved as empty.
    project.reference = setup.files.contains(setup.reference) ? setup.reference : QString();
    project.encoding = setup.encoding;
    project.codePage = setup.codePage;
    project.layout = setup.layout;
    project.memoryFiles = setup.memoryFiles;
    // Without columns, the checks and patterns stay as the project had them.
    if (setup.columns) {
        const QJsonObject checks = setup.columns->toJson();
        // Names this version does not know stay as the project had them.
        project.disabledChecks = unknownChecks(m_project.disabledChecks)
            + checkNames(checks.value(QStringLiteral("allColumns")).toObject());
        project.disabledChecksByFile.clear();
        const QJsonObject columns = checks.value(QStringLiteral("columns")).toObject();
        for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
            project.disabledChecksByFile.insert(
                setup.fileOf(it.key()), checkNames(it.value().toObject()));
        project.placeholderPatterns.clear();
        const CheckSet all = setup.columns->allColumns();
        for (const QRegularExpression &pattern : all.placeholderPatterns())
            project.placeholderPatterns << pattern.pattern();
    }
    project.exceptions = m_accepted.exceptions();
    writeProject(project, path);
    m_project = std::move(project);
    m_path = QFileInfo(path).absoluteFilePath();
    emit projectChanged();
}

std::optional<WindowProject::CellName> WindowProject::cellName(
    const QAbstractItemModel *model, int row, int column) const
{
    // Table fields and model columns share their numbers; the section and key columns and anything
    // past the last field have no cell name.
    if (column < FirstLanguageColumn || column >= m_table->fieldCount())
        return std::nullopt;
    const QString file = m_table->languageFile(TranslationTable::languageOfField(column));
    // The progress asks of every cell of the model over the table: read the names without a
    // copy through QVariant.
    if (bottomSourceModel(model) == model && model->rowCount() == m_table->rowCount() && row >= 0
        && row < m_table->rowCount()) {
        const RowNames &names = m_table->row(row);
        return CellName { file, names.section, names.key };
    }
    // Through a proxy, row numbers are the view's own: with two rows filtered out above it, view
    // row 3 is table row 5. The names are then read from the model itself.
    const Cell section = modelCell(model, row, SectionColumn);
    const Cell key = modelCell(model, row, KeyColumn);
    if (!section || !key || file.isEmpty())
        return std::nullopt;
    return CellName { file, *section, *key };
}

bool WindowProject::isAccepted(
    const QAbstractItemModel *model, int row, int column, CellView reference, CellView text) const
{
    // Spares the name lookup for every cell while nothing is accepted.
    if (m_accepted.isEmpty())
        return false;
    const std::optional<CellName> cell = cellName(model, row, column);
    return cell && m_accepted.isAccepted(cell->file, cell->section, cell->key, reference, text);
}

bool WindowProject::acceptAsIs(const QModelIndex &index, const QString &reason)
{
    if (!index.isValid() || !m_reference->isCheckedColumn(index.model(), index.column()))
        return false;
    const std::optional<CellName> cell = cellName(index.model(), index.row(), index.column());
    const Cell reference = m_reference->referenceCell(index);
    const Cell text = modelCell(index);
    if (!cell || m_reference->isAccepted(index))
        return false;
    std::optional<CellException> before;
    // find() goes by name alone, so it can return an exception although the cell does not count as
    // accepted, such as one made for other texts. It is copied because the step needs it for undo
    // after the new one has replaced it.
    if (const CellException *old = m_accepted.find(cell->file, cell->section, cell->key))
        before = *old;
    CellException after { cell->file, cell->section, cell->key, reference, text, reason, {} };
    // Carried over so that replacing an exception does not drop it.
    if (before)
        after.unknown = before->unknown;
    // The exception is set by the time push() returns, and the stack owns the step.
    m_steps->push(new AcceptStep(this, *cell, before, after));
    return true;
}

void WindowProject::setException(
    const CellName &cell, const std::optional<CellException> &exception)
{
    // No exception means the cell goes back to having none, as when the first acceptance is
    // undone.
    if (exception)
        m_accepted.accept(*exception);
    else
        m_accepted.remove(cell.file, cell.section, cell.key);
    // The project's copy is what gets written below, so it has to follow each change of
    // m_accepted.
    m_project.exceptions = m_accepted.exceptions();
    m_reference->acceptedCellsChanged();
    // One arg() call with all three fills the places in a single pass, so a section or key
    // containing "%2" is left as it is.
    const QString where = QStringLiteral("[%1] %2 of %3")
                              .arg(cell.section, cell.key, QFileInfo(cell.file).fileName());
    emit acceptedCellsChanged(
        exception ? tr("%1 accepted as is").arg(where) : tr("%1 no longer accepted").arg(where));
    // With no project open there is no file to write; the exception stays in m_accepted, from
    // where saveAs() takes it.
    if (!isOpen())
        return;
    // Undo and redo cannot fail halfway: the change stands, and the next one writes it again.
    try {
        writeProject(m_project, m_path);
    } catch (const Error &error) {
        emit writeFailed(error.message());
    }
}

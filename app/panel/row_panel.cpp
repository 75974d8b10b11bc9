/*
 * Shows one cell of the grid at full length and writes edits back through the grid's model. A move
 * of the grid's cursor runs showCurrentCell(), which commits pending typing, takes the new index,
 * fills the widgets through refresh() and then announces the cell. Model changes come in through
 * watchModel() and end in refresh() too, which leaves text still being typed alone. Each change of
 * the editor's text runs showEditorState(), so the colour and findings follow the typing before
 * anything is stored.
 */
#include "row_panel.h"

#include "panel_editor.h"
#include "text_marks.h"

#include <model_cells.h>
#include <reference_setting.h>

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {

QLabel *heading(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Names and titles can come from the model, so a character such as < must show as it is and
    // not be read as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QVBoxLayout *column(QLabel *title, QWidget *content)
{
    auto *layout = new QVBoxLayout;
    layout->setSpacing(2);
    layout->addWidget(title);
    layout->addWidget(content, 1);
    return layout;
}

} // namespace

RowPanel::RowPanel(QAbstractItemView *grid, const ReferenceSetting *reference,
    const QWidget *clearLegend, const QWidget *noTranslateLegend, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_settings(reference)
    , m_clearLegend(clearLegend)
    , m_noTranslateLegend(noTranslateLegend)
    , m_names(heading(this))
    , m_referenceTitle(heading(this))
    , m_reference(new QPlainTextEdit(this))
    , m_editorTitle(heading(this))
    , m_editor(new PanelEditor(this))
    , m_findings(new QLabel(this))
    , m_columns(new QHBoxLayout)
{
    setObjectName(QStringLiteral("RowPanel"));
    m_names->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_reference->setObjectName(QStringLiteral("PanelReference"));
    m_reference->setReadOnly(true);
    m_reference->setTabChangesFocus(true);
    m_editor->setObjectName(QStringLiteral("PanelEditor"));
    m_findings->setObjectName(QStringLiteral("PanelFindings"));
    m_findings->setTextFormat(Qt::PlainText);
    m_findings->setWordWrap(true);
    m_findings->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    new TextMarks(m_reference->document());
    new TextMarks(m_editor->document());

    // The texts one above the other, as high as a few lines each: translations are read
    // against the reference line by line.
    const int textHeight = fontMetrics().lineSpacing() * TextLines + 2 * m_editor->frameWidth() + 8;
    // With a line spacing of 16 and a frame of 1, the limit is 16 * 5 + 2 + 8 = 90 pixels.
    m_reference->setMaximumHeight(textHeight);
    m_editor->setMaximumHeight(textHeight);
    auto *texts = column(m_referenceTitle, m_reference);
    texts->addWidget(m_editorTitle);
    texts->addWidget(m_editor, 1);
    texts->addWidget(m_findings);
    texts->addStretch(1);
    // Stretch 2 against 1 for an added section: with one section the texts get two thirds of the
    // width, with two sections half.
    m_columns->addLayout(texts, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    layout->addWidget(m_names);
    layout->addLayout(m_columns, 1);

    connect(m_editor, &PanelEditor::commitRequested, this, &RowPanel::commit);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &RowPanel::showEditorState);
    // The grid must have its model by now, since its selection model and its model are connected
    // to here, once.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &RowPanel::showCurrentCell);
    connect(reference, &ReferenceSetting::referenceColumnChanged, this, &RowPanel::refresh);
    // The checks affect only the background and the findings, so the texts need not be read again.
    connect(reference, &ReferenceSetting::checksChanged, this, &RowPanel::showEditorState);
    watchModel();
    // A widget counts as hidden until it is first shown, so this call records the cell and leaves
    // the texts to showEvent().
    showCurrentCell();
}

void RowPanel::watchModel()
{
    QAbstractItemModel *model = m_grid->model();
    const auto follow = [this] { showCurrentCell(); };
    m_modelConnections = {
        connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // The column does not matter, since the section, key and reference shown come from
                // the same row. With the cell in row 7, a change of rows 5 to 9 refreshes and one
                // of rows 8 to 9 does not.
                if (m_index.isValid() && m_index.row() >= topLeft.row()
                    && m_index.row() <= bottomRight.row())
                    refresh();
            }),
        connect(model, &QAbstractItemModel::modelReset, this, follow),
        connect(model, &QAbstractItemModel::layoutChanged, this, follow),
        connect(model, &QAbstractItemModel::rowsRemoved, this, follow),
        connect(model, &QAbstractItemModel::headerDataChanged, this, &RowPanel::refresh),
    };
}

void RowPanel::addSection(const QString &title, QWidget *content)
{
    QLabel *label = heading(this);
    label->setText(title);
    content->setParent(this);
    m_columns->addLayout(column(label, content), 1);
}

// Runs on Enter, on loss of focus and before the panel moves to another cell, so it can be called
// twice for one change; the modified flag lets only the first call through. The flag is cleared
// before setData(), because a dataChanged from the model leads to refresh(), which takes over the
// stored value only when the editor is unmodified.
void RowPanel::commit()
{
    if (!m_editor->isModified())
        return;
    const QString text = m_editor->text();
    // Done with this typing: what follows goes on from the cell as it now is.
    m_editor->document()->setModified(false);
    m_editor->document()->clearUndoRedoStacks();
    // The cell is gone, for instance after a model reset, so the typing is dropped.
    if (!m_index.isValid())
        return;
    const Cell current = modelCell(m_index);
    // An absent cell compares as empty text here, so an editor left empty writes nothing.
    if (current.value_or(QString()) == text)
        return;
    m_grid->model()->setData(m_index, text, Qt::EditRole);
}

void RowPanel::showCurrentCell()
{
    const QModelIndex current = m_grid->currentIndex();
    // Two invalid indexes are equal as well, so validity is asked too: without a cell the steps
    // below run, clear the panel and emit cellChanged().
    if (current == m_index && m_index.isValid()) {
        refresh();
        return;
    }
    // Must come before m_index changes, or the typing would be written into the new cell.
    commit();
    m_index = current;
    m_editor->document()->setModified(false);
    refresh();
    emit cellChanged(m_index);
}

QString RowPanel::columnTitle(int column) const
{
    return m_grid->model()->headerData(column, Qt::Horizontal).toString();
}

void RowPanel::showTitle(QLabel *label, const QString &title)
{
    // A file's name, its folder in the tooltip.
    static const QRegularExpression separator(QStringLiteral("[/\\\\]"));
    // In "lang/de.ts" the separator is at 4, so the label shows "de.ts"; without a separator, -1 +
    // 1 = 0 keeps the whole title.
    label->setText(title.mid(title.lastIndexOf(separator) + 1));
    label->setToolTip(title);
}

void RowPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_behind)
        refresh();
}

void RowPanel::refresh()
{
    m_behind = isHidden();
    if (m_behind)
        return;
    const QModelIndex index = m_index;
    const QAbstractItemModel *model = m_grid->model();
    const bool isCell = index.isValid() && index.model() == model;
    setEnabled(isCell);
    if (!isCell) {
        m_names->clear();
        m_referenceTitle->clear();
        m_reference->clear();
        m_editorTitle->clear();
        m_editor->showText(QString());
        m_findings->clear();
        return;
    }
    const int row = index.row();
    m_names->setText(QStringLiteral("[%1] %2").arg(
        modelCell(model, row, SectionColumn).value_or(QString()),
        modelCell(model, row, KeyColumn).value_or(QString())));
    const int referenceColumn = m_settings->referenceColumnIn(model);
    showTitle(m_referenceTitle, referenceColumn < 0 ? QString() : columnTitle(referenceColumn));
    const QString referenceText = m_settings->referenceCell(index).value_or(QString());
    // Setting an equal text again would lose the selection and the scroll position.
    if (m_reference->toPlainText() != referenceText)
        m_reference->setPlainText(referenceText);
    showTitle(m_editorTitle, columnTitle(index.column()));
    const QString text = modelCell(index).value_or(QString());
    // Typing in progress must survive a refresh caused by another cell of the row.
    if (!m_editor->isModified() && m_editor->text() != text)
        m_editor->showText(text);
    // Called even when the editor's text stayed the same, as a changed reference alters the colour
    // and findings too.
    showEditorState();
}

QColor RowPanel::editorBackground() const
{
    const auto legendColour = [](const QWidget *legend) {
        return legend->palette().color(legend->backgroundRole());
    };
    const QColor plain = palette().color(QPalette::Base);
    if (!m_index.isValid())
        return plain;
    const QString text = m_editor->text();
    if (text.isEmpty())
        return m_clearLegend ? legendColour(m_clearLegend) : plain;
    // With the reference "Open", a typed "Open" counts as untranslated. An absent reference equals
    // no text, not even an empty one.
    const bool untranslated = m_settings->isCheckedColumn(m_index.model(), m_index.column())
        && m_settings->referenceCell(m_index) == Cell(text);
    return untranslated && m_noTranslateLegend ? legendColour(m_noTranslateLegend) : plain;
}

void RowPanel::showEditorState()
{
    const QColor background = editorBackground();
    // A new palette restyles the editor: only when the colour changes, not at every key.
    if (m_editor->palette().color(QPalette::Base) != background) {
        QPalette colours = m_editor->palette();
        colours.setColor(QPalette::Base, background);
        m_editor->setPalette(colours);
    }
    if (!m_index.isValid() || !m_settings->isCheckedColumn(m_index.model(), m_index.column())) {
        m_findings->clear();
        return;
    }
    // The findings of the text as typed: an absent cell left empty is still absent.
    const Cell stored = modelCell(m_index);
    const QString typed = m_editor->text();
    const Cell text = !stored && typed.isEmpty() ? Cell() : Cell(typed);
    QStringList lines;
    for (const Finding &finding : checkCell(m_settings->referenceCell(m_index), text,
             m_settings->checksFor(m_index.model(), m_index.column())))
        lines.append(finding.text());
    const QString findings = lines.isEmpty() ? tr("No findings") : lines.join(u'\n');
    // A label given a text lays the panel out again: not at every key that changes nothing.
    if (m_findings->text() != findings)
        m_findings->setText(findings);
}

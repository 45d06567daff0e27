/*
 * Presents a list of rows as a sortable table while leaving the list itself in its given order.
 * m_order maps a displayed row to an index in m_rows; applySort rebuilds it when rows or columns
 * are set or the sort is toggled, and reads by displayed row go through it. These changes happen
 * between beginResetModel and endResetModel, so views drop their old indexes, and the property
 * signals follow once the model is consistent again.
 */
#include "DataGridModel.h"

#include <QDateTime>
#include <QLocale>
#include <QMetaProperty>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

DataGridModel::DataGridModel(QObject *parent) : QAbstractTableModel(parent) {}

QVariantList DataGridModel::columns() const
{
    QVariantList result;
    for (const QVariantMap &column : m_columns)
        result.append(column);
    return result;
}

void DataGridModel::setColumns(const QVariantList &columns)
{
    beginResetModel();
    m_columns.clear();
    for (const QVariant &column : columns)
        m_columns.append(column.toMap());
    // The old index could point at an unrelated column in the new list, so the rows return to
    // their given order. The next toggleSort starts ascending, because no column matches -1.
    m_sortColumn = -1;
    applySort();
    endResetModel();
    Q_EMIT columnsChanged();
    Q_EMIT sortChanged();
}

void DataGridModel::setRows(const QVariantList &rows)
{
    beginResetModel();
    m_rows = rows;
    applySort();
    endResetModel();
    Q_EMIT rowsChanged();
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DataGridModel::cellValue(int row, int column) const
{
    // Row and column must be in range, since at() does no recovery; data() checks both before it
    // calls this.
    const QString property = m_columns.at(column).value(QStringLiteral("property")).toString();
    if (property.isEmpty())
        return {};
    return rowProperty(m_rows.at(m_order.at(row)), property);
}

QVariant DataGridModel::rowProperty(const QVariant &row, const QString &property)
{
    // A null QObject pointer also falls through here. The flag test below then keeps its pointer
    // storage from being read as a gadget, and it ends as an empty map that yields an invalid
    // value.
    if (QObject *object = row.value<QObject *>())
        return object->property(property.toUtf8().constData());
    // A gadget value (a list page's rows): read through its meta-object.
    if (const QMetaObject *meta = row.metaType().metaObject(); meta && !(row.metaType().flags() & QMetaType::PointerToQObject)) {
        const int index = meta->indexOfProperty(property.toUtf8().constData());
        return index >= 0 ? meta->property(index).readOnGadget(row.constData()) : QVariant();
    }
    return row.toMap().value(property);
}

QString DataGridModel::displayText(const QVariant &value)
{
    // Dates carry no format of their own: the regional settings' general form, the short date
    // with the long time (seconds, no time zone), as Windows shows a date-time by default.
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QLocale locale;
        QString time = locale.timeFormat(QLocale::LongFormat);
        // The long format carries a zone marker, which is cut out along with the brackets it may
        // leave: "HH:mm:ss (t)" becomes "HH:mm:ss ()", then "HH:mm:ss" after the trim.
        time.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*"))).remove(QRegularExpression(QStringLiteral("\\(\\)")));
        return locale.toString(value.toDateTime(), locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time.trimmed());
    }
    return value.toString();
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_order.size() || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(cellValue(index.row(), index.column()));
    case ColumnRole:
        return m_columns.at(index.column());
    case RowObjectRole:
        return m_rows.at(m_order.at(index.row()));
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns.at(section).value(QStringLiteral("title"));
    return QAbstractTableModel::headerData(section, orientation, role);
}

QHash<int, QByteArray> DataGridModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
    names[ColumnRole] = "column";
    names[RowObjectRole] = "rowObject";
    return names;
}

void DataGridModel::toggleSort(int column)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // The mere presence of either key blocks sorting, whatever its value.
    if (m_columns.at(column).contains(QStringLiteral("button")) ||
        m_columns.at(column).contains(QStringLiteral("delegate")))
        return;
    // A different column starts ascending and the same one flips, so three clicks on one header
    // give ascending, descending, ascending. No click leads back to the unsorted state.
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    beginResetModel();
    applySort();
    endResetModel();
    Q_EMIT sortChanged();
}

void DataGridModel::moveColumn(int from, int to)
{
    const int count = static_cast<int>(m_columns.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    beginResetModel();
    m_columns.move(from, to);
    // The sort stays with its column, so m_order remains valid without a new sort. Moving column 0
    // to 3 while sorted by 2 slides that column to 1; moving 3 to 0 while sorted by 1 shifts it to
    // 2. An unsorted -1 lies below both ends of the range and is left alone.
    if (m_sortColumn == from)
        m_sortColumn = to;
    else if (m_sortColumn >= std::min(from, to) && m_sortColumn <= std::max(from, to))
        m_sortColumn += from < to ? -1 : 1;
    endResetModel();
    Q_EMIT columnsChanged();
    Q_EMIT sortChanged();
}

QVariantMap DataGridModel::columnAt(int column) const
{
    // value() gives an empty map for a position out of range, where at() would assert.
    return m_columns.value(column);
}

QVariant DataGridModel::rowAt(int row) const
{
    return row >= 0 && row < m_order.size() ? m_rows.at(m_order.at(row)) : QVariant();
}

void DataGridModel::applySort()
{
    m_order.resize(m_rows.size());
    // Starts from the identity order, which is also the final result when no column is sorted.
    std::iota(m_order.begin(), m_order.end(), 0);
    if (m_sortColumn < 0 || m_sortColumn >= m_columns.size())
        return;
    // Values of every row first, then a stable sort, so equal rows keep their order.
    const QByteArray property =
        m_columns.at(m_sortColumn).value(QStringLiteral("property")).toString().toUtf8();
    // Indexed like m_rows, not by displayed row, because the entries of m_order being compared are
    // indexes into m_rows. Each property is read once per row instead of at every comparison.
    QList<QVariant> values(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        values[i] = rowProperty(m_rows.at(i), QString::fromUtf8(property));
    const bool ascending = m_sortAscending;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        const QPartialOrdering order = QVariant::compare(values[a], values[b]);
        // Values with no order between them, such as types that cannot be compared, are ranked by
        // their text.
        if (order == QPartialOrdering::Unordered) {
            const int text = QString::compare(values[a].toString(), values[b].toString());
            return ascending ? text < 0 : text > 0;
        }
        // Descending tests for Greater rather than negating Less, so equal values still compare as
        // false and keep their order. Values 5, 7, 5 give rows 0, 2, 1 ascending and 1, 0, 2
        // descending.
        return ascending ? order == QPartialOrdering::Less : order == QPartialOrdering::Greater;
    });
}

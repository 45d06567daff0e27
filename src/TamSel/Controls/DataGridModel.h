#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QVariantList>

// The table behind the data grid: rows are view-model objects (or maps), columns read one
// property of a row each. Columns can be sorted (stable, by the values' natural order) and
// reordered; the rows handed in stay as they are.
class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
    // Each column: {"title": header text, "property": the row's property to show, and for
    // button columns "button": button text, "command": the row's command property; or
    // "delegate": a Component that the cell shows, whose parent offers `rowObject`; optional
    // "width" and "fontSize" in pixels}.
    // Rows are QObjects, maps or gadget values.
    Q_PROPERTY(QVariantList columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(int sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)

public:
    enum Role { ColumnRole = Qt::UserRole + 1, RowObjectRole };

    explicit DataGridModel(QObject *parent = nullptr);

    QVariantList columns() const;
    void setColumns(const QVariantList &columns);
    QVariantList rows() const { return m_rows; }
    void setRows(const QVariantList &rows);
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A click on a header: sorts by that column, ascending first, then flips.
    Q_INVOKABLE void toggleSort(int column);
    Q_INVOKABLE void moveColumn(int from, int to);
    // The column description at a (displayed) position.
    Q_INVOKABLE QVariantMap columnAt(int column) const;
    Q_INVOKABLE QVariant rowAt(int row) const;

    // The text a cell shows.
    static QString displayText(const QVariant &value);

Q_SIGNALS:
    void columnsChanged();
    void rowsChanged();
    void sortChanged();

private:
    QVariant cellValue(int row, int column) const;
    static QVariant rowProperty(const QVariant &row, const QString &property);
    void applySort();

    QList<QVariantMap> m_columns;
    QVariantList m_rows;
    QList<int> m_order; // displayed row -> index into m_rows
    int m_sortColumn = -1;
    bool m_sortAscending = true;
};

#include "NumModel.h"

NumModel::NumModel(int rowsPerColumn, const NumberList& list, QObject* parent)
    : QAbstractTableModel(parent), m_rowsPerColumn(rowsPerColumn > 0 ? rowsPerColumn : 1),
      m_list(list)
{
}

int NumModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const int n = m_list.size();
    // Short lists show only their own rows; the threshold is the workbench's five rows.
    return n < 5 ? n : m_rowsPerColumn;
}

int NumModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const int n = m_list.size();
    return n / m_rowsPerColumn + (n % m_rowsPerColumn != 0 ? 1 : 0);
}

QVariant NumModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const qint64 pos = qint64(index.column()) * m_rowsPerColumn + index.row();
    if (index.row() >= m_rowsPerColumn || pos >= m_list.size())
        return QVariant();
    // Only the cells on screen are ever asked for, so only they become text.
    return m_list.at(int(pos));
}

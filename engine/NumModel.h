#pragma once

#include <QAbstractTableModel>

#include "NumberList.h"

// Read-only grid over a snapshot of a number list, filled column by column.
class NumModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    NumModel(int rowsPerColumn, const NumberList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int m_rowsPerColumn;
    NumberList m_list;
};

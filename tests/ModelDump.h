#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

// The tree below parent as "name(child,child),name", first column only: a whole outline in one
// comparable line.
inline QString dump(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList items;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex item = model.index(row, 0, parent);
        QString text = item.data().toString();
        if (model.rowCount(item) > 0)
            text += "(" + dump(model, item) + ")";
        items << text;
    }
    return items.join(',');
}

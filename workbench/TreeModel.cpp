#include "TreeModel.h"

#include <QByteArray>

#include "FileHelpers.h"
#include "Gbk.h"

TreeModel::TreeModel(const QString& outlinePath, QObject* parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>())
{
    m_root->columns << tr("号码地区");
    // An unreadable file leaves the content empty: the tree is the root alone.
    QByteArray bytes;
    FileHelpers::readWholeFile(outlinePath, bytes);
    build(bytes);
}

TreeModel::TreeModel(QObject* parent, const QByteArray& outline)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>())
{
    m_root->columns << tr("号码地区");
    build(outline);
}

TreeModel::~TreeModel() = default;

void TreeModel::build(const QByteArray& bytes)
{
    const QStringList lines = Gbk::decode(bytes).split(QLatin1Char('\n'));

    std::vector<Node*> parents{m_root.get()};
    std::vector<int> indents{0};
    for (const QString& line : lines) {
        // Only spaces indent; a TAB is part of the content. A CR at the end goes with the
        // trimming.
        int depth = 0;
        while (depth < line.size() && line.at(depth) == QLatin1Char(' '))
            ++depth;
        const QString content = line.mid(depth).trimmed();
        if (content.isEmpty())
            continue;

        if (depth > indents.back()) {
            // Deeper than the level: the line hangs under the level's last item, however much
            // deeper it is. With no item yet it simply joins the level.
            Node* top = parents.back();
            if (!top->children.empty()) {
                parents.push_back(top->children.back().get());
                indents.push_back(depth);
            }
        } else {
            // Falls back to the first level not deeper than itself, the root at the latest.
            while (depth < indents.back() && parents.size() > 1) {
                parents.pop_back();
                indents.pop_back();
            }
        }

        Node* top = parents.back();
        auto node = std::make_unique<Node>();
        node->columns = content.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        node->parent = top;
        node->row = int(top->children.size());
        top->children.push_back(std::move(node));
    }
}

TreeModel::Node* TreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, nodeOf(parent)->children.at(size_t(row)).get());
}

QModelIndex TreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    Node* up = nodeOf(index)->parent;
    if (up == m_root.get())
        return QModelIndex();
    return createIndex(up->row, 0, up);
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int TreeModel::columnCount(const QModelIndex& parent) const
{
    return nodeOf(parent)->columns.size();
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const QStringList& columns = nodeOf(index)->columns;
    if (index.column() >= columns.size())
        return QVariant();
    return columns.at(index.column());
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_root->columns.size())
        return QVariant();
    return m_root->columns.at(section);
}

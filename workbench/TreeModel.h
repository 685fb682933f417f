#pragma once

#include <memory>
#include <vector>

#include <QAbstractItemModel>
#include <QStringList>

// Read-only region tree built from the indented outline "sms.dat": provinces with their
// cities under a root titled "号码地区".
class TreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // A missing or unreadable outline gives a tree with only its root.
    explicit TreeModel(const QString& outlinePath, QObject* parent = nullptr);
    // The same from the outline's bytes (GBK), such as a segment database carries of its own.
    TreeModel(QObject* parent, const QByteArray& outline);
    ~TreeModel() override;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Node
    {
        QStringList columns;
        std::vector<std::unique_ptr<Node>> children;
        Node* parent = nullptr;
        int row = 0; // position among its siblings
    };

    void build(const QByteArray& bytes);
    Node* nodeOf(const QModelIndex& index) const;

    std::unique_ptr<Node> m_root;
};

// The region outline ("sms.dat") over any bytes: a tree whose nodes are exactly the outline's
// non-blank lines, each leaf or parent, every index consistent with its parent.
#include "FuzzSupport.h"
#include "Gbk.h"
#include "TreeModel.h"

using FuzzSupport::check;

namespace {

int countNodes(const TreeModel& model, const QModelIndex& parent, int& leaves)
{
    int nodes = 0;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        check(child.isValid() && model.parent(child) == parent, "children know their parent");
        ++nodes;
        if (model.rowCount(child) == 0)
            ++leaves;
        nodes += countNodes(model, child, leaves);
    }
    return nodes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    const QByteArray content = FuzzSupport::bytes(data, size);
    const TreeModel model(FuzzSupport::scratchFile(QStringLiteral("sms.dat"), content));
    int lines = 0;
    for (const QString& line : Gbk::decode(content).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            ++lines;
    }
    // The root is the model's invisible parent; its children are the top level.
    int leaves = 0;
    const int nodes = countNodes(model, QModelIndex(), leaves);
    check(nodes == lines, "one node per non-blank line");
    check(leaves <= nodes, "leaves are nodes");
    return 0;
}

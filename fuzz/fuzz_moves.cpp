// The criteria strings of the three move kinds: any text gives a split of the list into
// selected and unselected entries, every entry in exactly one, selected ones in list order.
#include "FuzzSupport.h"
#include "Gbk.h"
#include "MoveOps.h"
#include "NumberPlan.h"

using FuzzSupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    if (size == 0)
        return 0;
    static const NumberList list{
        "13800138000", "13912345678",          "18612345678", "15000000008", "14512345678",
        "19212345678", "13８００１３８０００", "17051234567", "13333333333", "18900000000"};
    const QString criteria = Gbk::decode(FuzzSupport::bytes(data + 1, size - 1));
    MoveOps::MoveResult result;
    switch (data[0] % 3) {
    case 0:
        result = MoveOps::moveByNum(list, criteria);
        break;
    case 1:
        result = MoveOps::moveByType(list, criteria);
        break;
    default:
        result = MoveOps::moveBySP(list, criteria);
        break;
    }
    check(result.selected.size() + result.unselected.size() == list.size(),
          "every entry selected or not, once");
    // Selected entries keep the list's order: a subsequence of it.
    int at = 0;
    for (int i = 0; i < result.selected.size(); ++i) {
        while (at < list.size() && list.at(at) != result.selected.at(i))
            ++at;
        check(at < list.size(), "selected entries in list order");
        ++at;
    }
    return 0;
}

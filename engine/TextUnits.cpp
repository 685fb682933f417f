#include "TextUnits.h"

#include <algorithm>

#include "NumberPatterns.h"

namespace {

// Extraction scans a long unit when this much is held, keeping the tail a number could still
// start in.
constexpr int scanThreshold = 1 << 16;

} // namespace

TextUnits::TextUnits(bool pickup, NumberList& out, Plan plan)
    : m_pickup(pickup), m_out(out), m_plan(plan)
{
}

void TextUnits::unit(QStringView text)
{
    if (m_held.isEmpty() && !m_tooLong) {
        if (!m_pickup) {
            if (text.size() == NumberList::plainLength &&
                NumberPatterns::isValidNumber(text, m_plan))
                m_out.append(text);
            return;
        }
        // Nearly every cell is shorter than a number or is one.
        if (text.size() < NumberList::plainLength)
            return;
    }
    append(text);
    endUnit();
}

void TextUnits::append(QStringView text)
{
    if (text.isEmpty())
        return;
    if (!m_pickup) {
        if (m_tooLong)
            return;
        if (m_held.size() + text.size() > NumberList::plainLength) {
            m_tooLong = true;
            m_held.clear();
            return;
        }
        m_held.append(text);
        return;
    }
    m_held.append(text);
    if (m_held.size() >= scanThreshold)
        scanHeld(false);
}

void TextUnits::endUnit()
{
    if (!m_pickup) {
        if (!m_tooLong && m_held.size() == NumberList::plainLength &&
            NumberPatterns::isValidNumber(m_held, m_plan))
            m_out.append(m_held);
    } else {
        scanHeld(true);
    }
    m_held.clear();
    m_tooLong = false;
}

void TextUnits::scanHeld(bool atEnd)
{
    const int n = m_held.size();
    if (n < NumberList::plainLength) {
        if (atEnd)
            m_held.clear();
        return;
    }
    // Every match is eleven characters: one starting before n - 10 lies wholly in what is held,
    // so positions from there on wait for the rest of the unit.
    const int limit = atEnd ? n : n - (NumberList::plainLength - 1);
    int resume = 0;
    int pos = NumberPatterns::indexOfNumber(m_held, 0, m_plan);
    while (pos != -1 && pos < limit) {
        m_out.append(QStringView(m_held).mid(pos, NumberList::plainLength));
        resume = pos + NumberList::plainLength;
        pos = NumberPatterns::indexOfNumber(m_held, resume, m_plan);
    }
    if (atEnd) {
        m_held.clear();
        return;
    }
    m_held.remove(0, std::max(resume, limit));
}

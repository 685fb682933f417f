#pragma once

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include <QHash>
#include <QMetaType>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "BigBuffer.h"

// An ordered list of numbers, duplicates allowed, kept compact: every entry is one 64-bit
// code. An entry of exactly eleven ASCII digits (nearly all of them) is its decimal value; any
// other text lives once in a side table and its code is the side bit plus the table index.
// Copies share their storage until one of them changes (copy on write), so handing a list to
// a worker or a view costs nothing.
//
// Text order and equality are those of the entries' texts: two plain codes compare as numbers,
// which for eleven-digit texts is the code unit order.
class NumberList
{
public:
    using Code = quint64;
    using Codes = std::vector<Code, BigAllocator<Code>>;
    static constexpr Code sideBit = Code(1) << 63;
    static constexpr int plainLength = 11;

    NumberList();
    NumberList(std::initializer_list<QString> entries);
    NumberList(const QStringList& entries);

    QStringList toStringList() const;
    operator QStringList() const { return toStringList(); }

    int size() const { return int(c()->codes.size()); }
    int count() const { return size(); }
    bool isEmpty() const { return c()->codes.empty(); }
    void clear();
    void reserve(qsizetype n);
    // Drops side-table texts no entry refers to any more, and capacity when much is unused.
    void squeeze();

    QString at(int i) const { return text(code(i)); }
    QString operator[](int i) const { return at(i); }
    QString first() const { return at(0); }
    QString last() const { return at(size() - 1); }
    NumberList mid(int pos, int length = -1) const;
    bool contains(const QString& entry) const;

    void append(QStringView entry);
    void append(const QString& entry) { append(QStringView(entry)); }
    void append(const char* entry) { append(QString::fromUtf8(entry)); }
    void append(const NumberList& other);
    NumberList& operator+=(const NumberList& other);
    NumberList& operator+=(const QString& entry);
    NumberList& operator<<(const QString& entry) { return *this += entry; }
    NumberList operator+(const NumberList& other) const;

    // All entries with sep between them, built in one allocation.
    QString join(QChar sep) const;

    void swap(NumberList& other) noexcept { d.swap(other.d); }

    bool operator==(const NumberList& other) const;
    bool operator!=(const NumberList& other) const { return !(*this == other); }

    // ---- the compact form ----

    static bool isPlain(Code code) { return (code & sideBit) == 0; }

    const Code* codes() const { return c()->codes.data(); }
    // Detaches once; the pointer stays valid until the size changes.
    Code* mutableCodes() { return d->codes.data(); }
    Code code(int i) const { return c()->codes[size_t(i)]; }

    // For a plain code only.
    void appendCode(Code plain) { d->codes.push_back(plain); }
    void appendCodes(const Code* plain, std::size_t n)
    {
        d->codes.insert(d->codes.end(), plain, plain + n);
    }
    // The code of text in this list, adding it to the side table when it is not plain.
    Code encode(QStringView text);
    // Appends entry code of list from (which may be this list).
    void appendFrom(const NumberList& from, Code code)
    {
        if (isPlain(code))
            appendCode(code);
        else
            d->codes.push_back(encode(from.sideText(code)));
    }
    // A list of the given codes of this list (plain, or side codes of this list), sharing its
    // side table.
    NumberList withCodes(Codes&& codes) const;
    // Keeps the first n entries.
    void truncate(int n);
    // Replaces the entries by codes of this list (plain, or side codes of this list).
    void assignCodes(Codes&& codes);
    Codes takeCodes();

    QString text(Code code) const;
    const QString& sideText(Code code) const { return c()->side[size_t(code & ~sideBit)]; }
    // Whether some entry is not plain.
    bool hasSideEntries() const;

    // The storage this list shares with its copies: equal for a list and an unchanged copy.
    const void* storage() const { return c(); }
    // Bytes the storage holds (its codes and side texts), for memory limits.
    qint64 storageBytes() const;

    // Negative, zero or positive as the text of a is below, equal to or above that of b.
    int compare(Code a, Code b) const;

    // The code of eleven ASCII digits at p, or false.
    static bool plainCode(const char* p, Code& code);
    static bool plainCode(QStringView text, Code& code);
    // Writes the eleven digits of a plain code to out.
    static void formatPlain(Code code, char* out);
    static QString plainText(Code code);

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = QString;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = QString;

        const_iterator(const NumberList* list, int i) : m_list(list), m_i(i) {}
        QString operator*() const { return m_list->at(m_i); }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_i;
            return old;
        }
        const_iterator& operator--()
        {
            --m_i;
            return *this;
        }
        const_iterator operator+(difference_type n) const { return {m_list, int(m_i + n)}; }
        difference_type operator-(const const_iterator& other) const { return m_i - other.m_i; }
        bool operator==(const const_iterator& other) const { return m_i == other.m_i; }
        bool operator!=(const const_iterator& other) const { return m_i != other.m_i; }

    private:
        const NumberList* m_list;
        int m_i;
    };
    using iterator = const_iterator;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Data : QSharedData
    {
        Codes codes;
        std::vector<QString> side;
        QHash<QString, quint32> sideIndex;
    };

    const Data* c() const { return d.constData(); }

    QSharedDataPointer<Data> d;
};

bool operator==(const NumberList& a, const QStringList& b);
bool operator==(const QStringList& a, const NumberList& b);
inline bool operator!=(const NumberList& a, const QStringList& b)
{
    return !(a == b);
}

Q_DECLARE_METATYPE(NumberList)

#pragma once

#include <QString>

// Why a structured file yielded nothing: what the readers hand up, for the one message that
// names the file.
struct ReadFailure
{
    enum class Kind {
        None,
        Unreadable, // cannot be opened or read at all
        Refused,    // a format that is not read (detail names it)
        Damaged,    // a broken archive or document
        TooLarge,   // past a bound on size, ratio or count
        Stopped,    // the user stopped the request
    };

    Kind kind = Kind::None;
    QString detail;

    bool failed() const { return kind != Kind::None; }
    void set(Kind k, const QString& text)
    {
        // The first cause is the one worth telling.
        if (kind == Kind::None) {
            kind = k;
            detail = text;
        }
    }
};

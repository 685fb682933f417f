#pragma once

#include <atomic>
#include <memory>

#include <QByteArray>

#include "ReadFailure.h"

class QIODevice;
class QTextDecoder;
class TextUnits;

// The fields of a CSV file as text units: comma-separated, records ended by CR LF, LF or CR,
// quoted fields holding commas, doubled quotes and line breaks. UTF-8 (with or without its
// signature) or GBK, decided over the whole file: anything that is not valid UTF-8 is GBK.
// Quotes, commas and line ends are single bytes in both, so the fields are found before they
// are decoded; no field is held whole beyond what its unit needs.
class CsvReader
{
public:
    enum class Encoding { Utf8, Gbk };

    CsvReader(TextUnits& units, const std::atomic<bool>* stop = nullptr);
    ~CsvReader();

    // device readable from its start (a file or a buffer, seekable). False with failure set.
    bool read(QIODevice& device, ReadFailure& failure);

    // Whether the bytes from device's position on are UTF-8; leaves the position at the end.
    static Encoding detect(QIODevice& device, bool& readError);

private:
    void endField();
    void addBytes(const char* data, int size);

    TextUnits& m_units;
    const std::atomic<bool>* m_stop;
    Encoding m_encoding = Encoding::Utf8;
    QByteArray m_field;
    // Set while a field too long to hold whole is decoded piece by piece.
    std::unique_ptr<QTextDecoder> m_decoder;
};

#include <QtTest>

// Placeholder until the fast-path tests land.
class TestCompact : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(TestCompact)
#include "test_compact.moc"

// What the drawn sources keep between rebuilds: answers by run and cell, their
// drawings within a byte budget, and when the run list is worth asking again.
#include <QTest>

#include "sources/pointmemory.h"

using namespace skyfold;

namespace {

constexpr qint64 hour = 3600;
constexpr qint64 run = 1793448000; // 2026-10-31 12Z

hourly::Forecast answerWith(double firstTemperature)
{
    hourly::Forecast answer;
    answer.series[size_t(hourly::Series::AirTemperature)]
        = hourly::TimeSeries { { firstTemperature }, run + hour, 3600, QStringLiteral("Celsius") };
    return answer;
}

PointAnswerKey keyFor(int place, qint64 runTime = run)
{
    return { QStringLiteral("um4_60"), runTime, GridCell { 300 + place, 200 } };
}

} // namespace

class TestPointMemory : public QObject
{
    Q_OBJECT

private slots:
    void runListDue_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<qint64>("askedAfterRun"); // seconds after the newest run's time
        QTest::addColumn<qint64>("nowAfterRun");
        QTest::addColumn<bool>("userAsked");
        QTest::addColumn<bool>("due");
        // The next run (run + 6 h) is listed from run + 9 h on.
        QTest::newRow("never asked") << false << 0LL << 0LL << false << true;
        QTest::newRow("next run not yet listed") << true << 4 * hour << 8 * hour << false << false;
        QTest::newRow("F5 asks anyway") << true << 4 * hour << 4 * hour + 1 << true << true;
        QTest::newRow("next run due") << true << 4 * hour << 9 * hour << false << true;
        QTest::newRow("overdue, asked 9 min ago")
            << true << 20 * hour << 20 * hour + 9 * 60 << false << false;
        QTest::newRow("overdue, asked 10 min ago")
            << true << 20 * hour << 20 * hour + 10 * 60 << false << true;
        QTest::newRow("clock set back") << true << 20 * hour << 19 * hour << false << true;
    }
    void runListDue()
    {
        QFETCH(bool, kept);
        QFETCH(qint64, askedAfterRun);
        QFETCH(qint64, nowAfterRun);
        QFETCH(bool, userAsked);
        QFETCH(bool, due);
        PointMemory memory;
        if (kept)
            memory.keepRuns({ run - 6 * hour, run }, (run + askedAfterRun) * 1000);
        QCOMPARE(memory.runListDue((run + nowAfterRun) * 1000, userAsked), due);
    }

    void answersByRunAndCell()
    {
        PointMemory memory;
        memory.keepAnswer(keyFor(1), answerWith(4.5));
        const hourly::Forecast *kept = memory.answer(keyFor(1));
        QVERIFY(kept);
        QCOMPARE(kept->get(hourly::Series::AirTemperature)->values.first(), 4.5);
        QVERIFY(!memory.answer(keyFor(2)));
        QVERIFY(!memory.answer(keyFor(1, run + 6 * hour)));
        PointAnswerKey otherModel = keyFor(1);
        otherModel.model = QStringLiteral("um4_120");
        QVERIFY(!memory.answer(otherModel));
    }

    // Every place of the catalogue fits; beyond the bound the one used
    // longest ago goes first.
    void answersAreBounded()
    {
        PointMemory memory;
        for (int place = 0; place < PointMemory::answersKept; ++place)
            memory.keepAnswer(keyFor(place), answerWith(place));
        QVERIFY(memory.answer(keyFor(0))); // used now: no longer the oldest
        memory.keepAnswer(keyFor(PointMemory::answersKept), answerWith(0));
        QVERIFY(memory.answer(keyFor(0)));
        QVERIFY(!memory.answer(keyFor(1)));
        QVERIFY(memory.answer(keyFor(PointMemory::answersKept)));
        QVERIFY(PointMemory::answersKept > 77);
    }

    void drawingsWithinTheirBudget()
    {
        PointMemory memory;
        const meteogram::Canvas canvas { QSize(560, 820), { QRect(484, 764, 56, 56) } };
        meteogram::DrawnMeteogram drawing;
        drawing.image = QImage(canvas.size * 2, QImage::Format_ARGB32_Premultiplied);
        drawing.image.fill(Qt::white);
        drawing.hourWidth = 8; // the layout is kept with the pixels
        const qsizetype fits = PointMemory::drawingBytes / drawing.image.sizeInBytes();
        QVERIFY(fits >= 8); // at 2×, a handful of favourites at least
        for (int place = 0; place <= fits; ++place)
            memory.keepDrawing({ keyFor(place), QStringLiteral("P"), canvas, 2.0 }, drawing);
        QVERIFY(!memory.drawing({ keyFor(0), QStringLiteral("P"), canvas, 2.0 }));
        QCOMPARE(
            memory.drawing({ keyFor(fits), QStringLiteral("P"), canvas, 2.0 })->hourWidth, 8.0);
        // Another size, button, scale or place is another drawing.
        meteogram::Canvas wider = canvas;
        wider.size = QSize(600, 820);
        QVERIFY(!memory.drawing({ keyFor(fits), QStringLiteral("P"), wider, 2.0 }));
        meteogram::Canvas arrows = canvas;
        arrows.covered.append(QRect(30, 377, 66, 66));
        QVERIFY(!memory.drawing({ keyFor(fits), QStringLiteral("P"), arrows, 2.0 }));
        QVERIFY(!memory.drawing({ keyFor(fits), QStringLiteral("P"), canvas, 1.0 }));
        QVERIFY(!memory.drawing({ keyFor(fits), QStringLiteral("Q"), canvas, 2.0 }));
    }
};

QTEST_GUILESS_MAIN(TestPointMemory)
#include "tst_pointmemory.moc"

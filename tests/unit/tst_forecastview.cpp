/*
 * Qt Test cases for ForecastView and servicepicture::maskFor. Each case builds a fresh view and
 * feeds it pictures, errors or gesture events. It then checks the resulting look, log lines, mask,
 * vertical offset and emitted signals. Log output is caught by a LogTap callback into a local
 * list, and signals by QSignalSpy. The checks depend on call order: showPicture sets the look,
 * rebuild builds it again in place, and clearResult returns the view to waiting.
 */
#include "base/log.h"
#include "picture/forecastview.h"
#include "picture/servicepicture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace skyfold;

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows that the
// slot of the same name reads back with QFETCH.
class TestForecastView : public QObject
{
    Q_OBJECT

private slots:
    void maskChoice_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<QString>("mask");
        QTest::newRow("540") << qint64(540) << "assets/images/mgram_mask_540.png";
        QTest::newRow("630") << qint64(630) << "assets/images/mgram_mask_630.png";
        // Widths other than 540 and 630, 600 and 0 included, fall back to the transparent mask.
        QTest::newRow("600") << qint64(600) << "assets/images/transp_mask.png";
        QTest::newRow("0") << qint64(0) << "assets/images/transp_mask.png";
    }

    void maskChoice()
    {
        QFETCH(qint64, width);
        QFETCH(QString, mask);
        QCOMPARE(servicepicture::maskFor(width), mask);
    }

    // The finished look logs its amendment and mask at every build.
    void finishedLookLines_data()
    {
        QTest::addColumn<bool>("adsRemoved");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<QString>("amendmentLine");
        QTest::addColumn<double>("amendment");
        // A cropped picture (adsRemoved true) gets no offset; with the band kept, the expected
        // offset is height over 120, so 660 / 120 = 5.5.
        QTest::newRow("cropped") << true << qint64(540) << qint64(660)
                                 << "-> verticalAmendment = 0.0" << 0.0;
        QTest::newRow("with band")
            << false << qint64(540) << qint64(660) << "-> verticalAmendment = 5.5" << 5.5;
        // The expected double is 700 / 120, and the log line carries all its printed digits,
        // 5.833333333333333.
        QTest::newRow("630x700") << false << qint64(630) << qint64(700)
                                 << "-> verticalAmendment = 5.833333333333333" << 700 / 120.0;
        // A zero height gives a zero offset, and width 0 names the transparent mask in the logged
        // line.
        QTest::newRow("no picture size")
            << false << qint64(0) << qint64(0) << "-> verticalAmendment = 0.0" << 0.0;
    }

    void finishedLookLines()
    {
        QFETCH(bool, adsRemoved);
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(QString, amendmentLine);
        QFETCH(double, amendment);
        ForecastView view;
        QStringList lines;
        // The lambda appends each line the tap receives while it lives, so lines holds only what
        // the view logs from here on.
        LogTap tap([&](const QString &l) { lines << l; });
        // The 4x4 image does not match the stated size; the expected offset and mask follow the
        // stated QSize, not the pixel data.
        view.showPicture(
            { QImage(4, 4, QImage::Format_RGB32), QSize(int(width), int(height)), adsRemoved });
        QCOMPARE(view.look(), ForecastView::Look::Finished);
        // One build logs exactly two lines in this order: the offset, then the mask name after "->
        // Mask: ".
        QCOMPARE(
            lines, (QStringList { amendmentLine, "-> Mask: " + servicepicture::maskFor(width) }));
        QCOMPARE(view.verticalAmendment(), amendment);
        lines.clear();
        view.rebuild(); // a rebuild builds the finished look again
        // The rebuild logs the same pair again, so two fresh lines follow the clear.
        QCOMPARE(lines.size(), 2);
    }

    // The mask and its offset follow the picture on screen, not the crop
    // choice or the sizes of later downloads.
    void maskFollowsThePictureOnScreen()
    {
        ForecastView view;
        view.showPicture({ QImage(540, 660, QImage::Format_RGB32), QSize(540, 660), false });
        view.rebuild();
        // The offset is still 660 / 120 = 5.5 from the 540x660 picture after the rebuild.
        QCOMPARE(view.verticalAmendment(), 5.5);
        QCOMPARE(view.maskAsset(), servicepicture::maskFor(540));
        // With adsRemoved now true, the offset drops to 0.0 even though the stated size is still
        // 540x660.
        view.showPicture({ QImage(540, 540, QImage::Format_RGB32), QSize(540, 660), true });
        QCOMPARE(view.verticalAmendment(), 0.0);
    }

    // A meteogram we drew at 2x: shown at its logical size, with the
    // transparent mask from the top, since it has no band to skip.
    void drawnPicture()
    {
        ForecastView view;
        QImage image(1120, 1640, QImage::Format_RGB32);
        image.setDevicePixelRatio(2.0);
        // The fourth field marks the picture as drawn rather than retrieved; 1120x1640 pixels at
        // device pixel ratio 2 gives the logical size 560x820.
        view.showPicture({ image, QSize(560, 820), false, true });
        QCOMPARE(view.pictureSize(), QSize(560, 820));
        QCOMPARE(view.verticalAmendment(), 0.0);
        QCOMPARE(view.maskAsset(), QStringLiteral("assets/images/transp_mask.png"));
        // Drawn for an area as wide as the service's picture: still none of
        // the service's panels to name.
        QImage narrow(540, 700, QImage::Format_RGB32);
        // maskFor(540) would pick the 540 mask, yet a drawn picture keeps the transparent one.
        view.showPicture({ narrow, QSize(540, 700), false, true });
        QCOMPARE(view.maskAsset(), QStringLiteral("assets/images/transp_mask.png"));

        // A change of source forgets it: waiting until the next result.
        view.clearResult();
        // clearResult empties the picture source and returns the view to Waiting, and a later
        // showError still moves it to Error.
        QCOMPARE(view.look(), ForecastView::Look::Waiting);
        QVERIFY(view.pictureSource().isEmpty());
        view.showError();
        QCOMPARE(view.look(), ForecastView::Look::Error);
    }

    // Waiting only until the first result; afterwards the last result stays
    // until the next one arrives.
    void looksFollowResults()
    {
        ForecastView view;
        QCOMPARE(view.look(), ForecastView::Look::Waiting);
        // Shown at once: the settings document is not waited for.
        view.showPicture({ QImage(4, 4, QImage::Format_RGB32), QSize(4, 4), false });
        QCOMPARE(view.look(), ForecastView::Look::Finished);
        // zoomSerial is read before the rebuild, which raises it by exactly one while the Finished
        // look stays.
        const int zoom = view.zoomSerial();
        view.rebuild(); // a reload under way keeps the earlier picture
        QCOMPARE(view.look(), ForecastView::Look::Finished);
        QCOMPARE(view.zoomSerial(), zoom + 1);
        view.showError();
        QCOMPARE(view.look(), ForecastView::Look::Error);
        view.rebuild();
        // A rebuild from Error keeps Error until a picture arrives.
        QCOMPARE(view.look(), ForecastView::Look::Error);
        const QString before = view.pictureSource();
        view.showPicture({ QImage(8, 8, QImage::Format_RGB32), QSize(8, 8), false });
        QCOMPARE(view.look(), ForecastView::Look::Finished);
        // The newly shown picture yields a pictureSource different from the one before.
        QVERIFY(view.pictureSource() != before);
    }

    void swipeReports_data()
    {
        QTest::addColumn<QList<int>>("pointers");
        QTest::addColumn<double>("velocityY");
        QTest::addColumn<double>("scaleVelocity");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("reload");
        // Only two fingers with a downward velocityY above 1000 and a positive scale velocity
        // reload. Exactly 1000 only logs the plain line, and so does the upward case with its
        // negative values.
        QTest::newRow("two fingers down fast")
            << QList<int> { 2 } << 1500.0 << 0.2 << ">>> Swipe Down (Reload) <<<" << true;
        QTest::newRow("two fingers down slow")
            << QList<int> { 2 } << 800.0 << 0.2 << ">>> Swipe Down <<<" << false;
        QTest::newRow("exactly 1000")
            << QList<int> { 2 } << 1000.0 << 0.2 << ">>> Swipe Down <<<" << false;
        QTest::newRow("two fingers up")
            << QList<int> { 2 } << -1500.0 << -0.3 << ">>> Swipe Down <<<" << false;
        // A scale velocity of 0 logs nothing and does not reload, even at 1500.
        QTest::newRow("scale velocity 0") << QList<int> { 2 } << 1500.0 << 0.0 << "" << false;
        QTest::newRow("one finger fast") << QList<int> { 1 } << 3000.0 << 0.0 << "" << false;
        // A gesture that starts with one finger and reaches two in an update counts as two
        // fingers.
        QTest::newRow("one finger then two")
            << QList<int> { 1, 2 } << 1500.0 << 0.1 << ">>> Swipe Down (Reload) <<<" << true;
    }

    void swipeReports()
    {
        QFETCH(QList<int>, pointers);
        QFETCH(double, velocityY);
        QFETCH(double, scaleVelocity);
        QFETCH(QString, line);
        QFETCH(bool, reload);
        ForecastView view;
        QSignalSpy reloads(&view, &ForecastView::reloadRequested);
        QStringList lines;
        LogTap tap([&](const QString &l) { lines << l; });
        // The first count starts the gesture, and the remaining counts are fed in as updates
        // before it ends.
        view.interactionStarted(pointers.first());
        for (int count : pointers.mid(1))
            view.interactionUpdated(count);
        view.interactionEnded(0, velocityY, scaleVelocity);
        QCOMPARE(lines, line.isEmpty() ? QStringList {} : QStringList { line });
        QCOMPARE(reloads.count(), reload ? 1 : 0);
        // The flag is cleared at the end of every gesture.
        lines.clear();
        // A one-finger gesture right after must log nothing, so the two-finger state of the
        // earlier gesture must not carry over.
        view.interactionStarted(1);
        view.interactionEnded(0, 1500, 0.5);
        QVERIFY(lines.isEmpty());
    }

    // The error mark's words for the failure texts of the requests and the
    // retrievals.
    void errorMarkText_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("words");
        // Reasons are told apart by their text. An HTTP status becomes its code in the words,
        // refused connections and unknown hosts share one phrase, and timeouts share another. Size
        // and decoding failures have their own phrases, and an empty reason falls to the
        // unreadable phrase.
        QTest::newRow("point API abroad")
            << "https://devmgramapi.meteo.pl/meteorograms/available answered HTTP 502"
            << "сервер ответил 502";
        QTest::newRow("service page")
            << "The service page answered HTTP 503 and no earlier picture is held"
            << "сервер ответил 503";
        QTest::newRow("refused") << "Connection refused"
                                 << "нет связи с сервером";
        QTest::newRow("unknown host") << "Host old.meteo.pl not found"
                                      << "нет связи с сервером";
        QTest::newRow("no data") << "Transfer timed out after 30 s without data"
                                 << "сервер не ответил вовремя";
        QTest::newRow("too slow") << "Request timed out after 60 s"
                                  << "сервер не ответил вовремя";
        QTest::newRow("too large") << "Response body exceeds the size limit of 4 MiB"
                                   << "ответ сервера слишком велик";
        QTest::newRow("unreadable") << "The service page is not valid text in its character set"
                                    << "ответ сервера не удалось прочитать";
        QTest::newRow("no reason") << ""
                                   << "ответ сервера не удалось прочитать";
    }

    void errorMarkText()
    {
        QFETCH(QString, reason);
        QFETCH(QString, words);
        ForecastView view;
        QSignalSpy changed(&view, &ForecastView::errorTextChanged);
        view.showError(reason);
        // The reason's words fill the %1 slot of a fixed sentence.
        QCOMPARE(view.errorText(),
            QStringLiteral("Не удалось загрузить прогноз: %1. F5 — повторить").arg(words));
        QCOMPARE(changed.count(), 1);
        // Showing the same reason again must not emit errorTextChanged a second time.
        view.showError(reason);
        QCOMPARE(changed.count(), 1);
    }

    // A retrieval that failed hands back the picture on screen: it stays and
    // the user is told. The same picture retrieved anew (a kept answer) and
    // a new picture are no failure.
    void refreshThatFailedIsTold()
    {
        ForecastView view;
        QSignalSpy failed(&view, &ForecastView::refreshFailed);
        const ForecastPicture first { QImage(4, 4, QImage::Format_RGB32), QSize(4, 4), false };
        view.showPicture(first);
        QCOMPARE(failed.count(), 0);
        const QString source = view.pictureSource();
        view.rebuild();
        ForecastPicture kept = first;
        kept.kept = true;
        // After a rebuild, the earlier picture handed back with kept set counts as a failed
        // refresh. refreshFailed fires once with a fixed message, while the look and source stay
        // unchanged.
        view.showPicture(kept);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(),
            QStringLiteral("Не удалось обновить прогноз, показан прежний. F5 — повторить"));
        QCOMPARE(view.look(), ForecastView::Look::Finished);
        QCOMPARE(view.pictureSource(), source);
        view.rebuild();
        // The same picture without kept set is no failure, and neither is a new picture, which
        // does change the source.
        view.showPicture(first);
        QCOMPARE(failed.count(), 1);
        view.showPicture({ QImage(4, 4, QImage::Format_RGB32), QSize(4, 4), false });
        QCOMPARE(failed.count(), 1);
        QVERIFY(view.pictureSource() != source);
    }

    // One finger sideways across the unzoomed picture steps through the
    // favourites; anything shorter or steeper does nothing.
    void sidewaysSwipes_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<int>("step"); // 0: none
        // The step's sign follows dx, and a horizontal distance of exactly 60 is enough while 59
        // is not.
        QTest::newRow("left") << -120.0 << 10.0 << -1;
        QTest::newRow("right") << 120.0 << -10.0 << 1;
        QTest::newRow("exactly the distance") << 60.0 << 0.0 << 1;
        QTest::newRow("too short") << -59.0 << 0.0 << 0;
        // A dy of 60 against a dx of 100 is too steep, while 10 against 120 is accepted.
        QTest::newRow("too steep") << 100.0 << 60.0 << 0;
        QTest::newRow("down") << 0.0 << 300.0 << 0;
    }

    void sidewaysSwipes()
    {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(int, step);
        ForecastView view;
        QSignalSpy steps(&view, &ForecastView::favoriteStepRequested);
        // swipeEnded is called on a fresh, unzoomed view with no earlier gesture.
        view.swipeEnded(dx, dy);
        QCOMPARE(steps.count(), step == 0 ? 0 : 1);
        // The single signal argument is the step, -1 or 1.
        if (step != 0)
            QCOMPARE(steps.first().first().toInt(), step);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, and the .moc include below supplies
// the meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestForecastView)
#include "tst_forecastview.moc"

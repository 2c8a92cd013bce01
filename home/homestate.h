#pragma once

#include "base/appinfo.h"
#include "base/clock.h"
#include "base/endpoints.h"
#include "base/http.h"
#include "base/result.h"
#include "picture/forecastview.h"
#include "picture/imageex.h"
#include "sources/drawnretrieval.h"
#include "sources/metnocache.h"
#include "sources/pointmemory.h"
#include "sources/retrievalcontext.h"

#include <QObject>
#include <QSizeF>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>
#include <memory>

namespace skyfold {

class AppState;
class Catalogue;
class CityChooserModel;
class MainMenu;
class Preferences;
class SourceChoice;
class Startup;
namespace test {
struct HomeStateAccess;
}

// What the home page works with; each part outlives the page.
struct HomeCollaborators
{
    AppState &state;
    const Endpoints &endpoints;
    HttpClient &http;
    AppInfoSource &appInfo;
    Preferences &preferences;
    Catalogue &catalogue;
    MainMenu &menu;
    CityChooserModel &chooser;
    // Which source the retrievals use.
    SourceChoice &source;
    Startup &startup;
};

// The home page's long-lived state: owns the page's operations and the
// values the views bind to. A "rebuild" here is a request to fetch the
// forecast anew and reset the zoom; bindings refresh everything else.
class MyHomePageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_MOC_INCLUDE("home/catalogue.h")
    Q_MOC_INCLUDE("home/citychooser.h")
    Q_MOC_INCLUDE("home/mainmenu.h")
    Q_PROPERTY(bool isLandscape READ isLandscape NOTIFY isLandscapeChanged)
    Q_PROPERTY(bool forecastShown READ forecastShown NOTIFY forecastShownChanged)
    Q_PROPERTY(skyfold::AppInfo appInfo READ appInfo NOTIFY appInfoChanged)
    Q_PROPERTY(int buildSerial READ buildSerial NOTIFY rebuilt)
    Q_PROPERTY(qint64 lastLoadMillis READ lastLoadMillis NOTIFY lastLoadMillisChanged)
    Q_PROPERTY(skyfold::ForecastView *forecast READ forecastView CONSTANT)
    // The source draws its own meteogram: it has no advertising band to crop.
    Q_PROPERTY(bool drawnSource READ drawnSource NOTIFY drawnSourceChanged)
    Q_PROPERTY(skyfold::Catalogue *catalogue READ catalogue CONSTANT)
    Q_PROPERTY(skyfold::MainMenu *menu READ menu CONSTANT)
    Q_PROPERTY(skyfold::CityChooserModel *chooser READ chooser CONSTANT)

public:
    static constexpr qint64 reloadAfterMillis = 60000;

    MyHomePageState(const HomeCollaborators &parts, Clock clock, QObject *parent = nullptr);
    ~MyHomePageState() override;

    // Start of life: application information, preferences, lifecycle
    // observer, release of the launch screen. Runs once.
    Q_INVOKABLE void startOfLife();
    // The window's scale, at which a drawn meteogram is drawn so that it is
    // crisp; a drawing on screen is drawn again for a new one.
    void setDevicePixelRatio(qreal ratio);
    // A demonstration on made-up data: the drawn meteogram says so.
    void setTestData(bool testData) { m_look.testData = testData; }
    qreal devicePixelRatio() const { return m_look.devicePixelRatio; }
    CityChooserModel *chooser() const { return &m_chooser; }
    Catalogue *catalogue() const { return &m_catalogue; }
    MainMenu *menu() const { return &m_menu; }

    // The red button: crop from now on, save, reload.
    Q_INVOKABLE void removeAds();

    // The rebuild request: a new retrieval (when the forecast area is shown)
    // and a fresh zoom state.
    Q_INVOKABLE void reload();
    // The user asked for the forecast anew (F5, the menu, the reload
    // gesture): a rebuild that also asks whether a newer run is out.
    Q_INVOKABLE void refresh();

    // The page's size in logical pixels; logs it and re-lays the page, but
    // fetches nothing.
    Q_INVOKABLE void setScreenSize(qreal width, qreal height);
    // The forecast area's size in logical pixels and the rectangles (in its
    // coordinates) of the buttons over it: a drawn meteogram is drawn for
    // them, and one on screen is drawn again, without a request, when they
    // change. An empty area (a hidden window) changes nothing.
    Q_INVOKABLE void setForecastCanvas(qreal width, qreal height, const QVariantList &covered);
    const meteogram::Canvas &forecastCanvas() const { return m_look.canvas; }
    bool drawnSource() const;

    // Application lifecycle change (Qt::ApplicationState). The window's
    // first activation is the start itself, whose load is already under
    // way: only later ones are returns to the foreground.
    void onApplicationStateChanged(Qt::ApplicationState state);

    bool isLandscape() const { return m_isLandscape; }
    bool forecastShown() const;
    AppInfo appInfo() const { return m_appInfo; }
    int buildSerial() const { return m_buildSerial; }
    qint64 lastLoadMillis() const { return m_lastLoadMillis; }
    void setLastLoadMillis(qint64 millis);
    qint64 sinceLastLoadMillis() const { return m_sinceLastLoadMillis; }
    int retrievalsStarted() const { return m_retrievalsStarted; }

    AppState &appState() { return m_state; }
    ForecastView *forecastView() { return &m_forecastView; }
    ImageEx &forecastImage() { return m_forecastImage; }

    // Where MET Norway's answers are kept (the user's cache folder).
    void setMetnoCacheDirectory(const QString &directory) { m_metnoCache.setDirectory(directory); }
    // The service page address for the current city.
    QString pageAddress() const;

signals:
    void isLandscapeChanged();
    void forecastShownChanged();
    void appInfoChanged();
    void rebuilt();
    void lastLoadMillisChanged();
    void drawnSourceChanged();

private:
    // Tests reach the private operations through this one seam
    // (tests/homestateaccess.h).
    friend struct test::HomeStateAccess;

    // Starts the preferences save without waiting for it.
    void _savePreferences();
    // The forecast area's build: a fresh zoom state and a new retrieval whose
    // result the area shows once it finishes. Starting one gives up the one
    // before it, so a late answer for an earlier city never replaces it.
    void _forecast();
    // One retrieval: the latest model run from the service page, the picture
    // address, the download, sizes and load time, the crop (PageRetrieval).
    // The picture, or why there is none; throws HttpCancelled when given up.
    QCoro::Task<Result<ForecastPicture>> _getPage(CancelToken *token = nullptr);
    // One retrieval from the point API (PointRetrieval). After an earlier
    // success a failure gives the earlier picture; a first failure, why
    // there is none. Throws HttpCancelled when given up.
    QCoro::Task<Result<ForecastPicture>> _getPoint(CancelToken *token = nullptr);
    // One retrieval from MET Norway (MetnoRetrieval), with the same outcome
    // rule as the point API's.
    QCoro::Task<Result<ForecastPicture>> _getMetno(CancelToken *token = nullptr);
    // The auto source: the point API, and MET Norway when the point API is
    // unavailable, from then on until the application ends.
    QCoro::Task<Result<ForecastPicture>> _getAuto(CancelToken *token = nullptr);
    // The picture address from forecastUrlTemplate; refreshes cacheBuster.
    QString _makeURL();
    // The digits of `name="..."` in a service page that opens with the script tag.
    static QString _getMeteoJSVarS(const QString &body, const QString &name);

    RetrievalContext retrievalContext();
    QCoro::Task<> _initPackageInfo();
    QCoro::Task<> runRetrieval(std::shared_ptr<CancelToken> token);
    void measureScreen();
    // Runs a drawn retrieval made with `look`, the look of now, and keeps
    // what it drew with that look, for redraw.
    template <typename Retrieval>
    QCoro::Task<Result<ForecastPicture>> runDrawn(
        Retrieval &retrieval, DrawnLook look, CancelToken *token);
    // The drawing on screen, drawn again for the look of now if it was
    // drawn for another.
    void redraw();

    AppState &m_state;
    const Endpoints m_endpoints;
    HttpClient &m_http;
    AppInfoSource &m_appInfoSource;
    Clock m_clock;
    Startup &m_startup;
    Preferences &m_preferences;
    Catalogue &m_catalogue;
    MainMenu &m_menu;
    CityChooserModel &m_chooser;
    SourceChoice &m_sourceChoice;
    DrawnLook m_look;

    bool m_isLandscape = false;
    qint64 m_lastLoadMillis = 0;
    qint64 m_sinceLastLoadMillis = 0;
    AppInfo m_appInfo;
    QSizeF m_screenSize;
    int m_buildSerial = 0;
    int m_retrievalsStarted = 0;
    bool m_started = false;
    bool m_beenActive = false;
    MetnoCache m_metnoCache;
    ImageEx m_forecastImage;
    ForecastView m_forecastView;
    PointMemory m_pointMemory;
    bool m_userAsked = false; // taken by the next retrieval
    struct Drawn
    {
        DrawnSubject subject;
        DrawnLook look;
    };
    std::optional<Drawn> m_lastDrawn; // by the retrieval that drew last
    std::optional<Drawn> m_shownDrawn; // the drawing on screen, if one is
    std::shared_ptr<CancelToken> m_retrieval; // the retrieval under way, if one is
};

} // namespace skyfold

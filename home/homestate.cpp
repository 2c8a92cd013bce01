/*
 * Drives the home page: it gathers its collaborators, starts the app once, and turns each arrival
 * (preferences, package info, a repaired city, a return after a long pause) into a rebuild. A
 * rebuild measures the screen, advances m_buildSerial and, once both preferences and package info
 * are loaded, starts a retrieval under a fresh CancelToken, cancelling any earlier one. The source
 * choice picks the retrieval, and its result is applied only while the page exists and its token
 * is not cancelled. Drawn meteograms remember the look they were drawn for, so redraw can draw
 * them again when the canvas or the pixel ratio changes.
 */
#include "home/homestate.h"

#include "base/appstate.h"
#include "base/log.h"
#include "base/sourcechoice.h"
#include "base/startup.h"
#include "data/servicepage.h"
#include "home/preferences.h"
#include "sources/metnoretrieval.h"
#include "sources/pageretrieval.h"
#include "sources/pointretrieval.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QRectF>

#include <utility>

namespace skyfold {

namespace {
QString sizeText(QSizeF size)
{
    return QStringLiteral("Size(%1, %2)")
        .arg(QString::number(size.width(), 'f', 1), QString::number(size.height(), 'f', 1));
}
} // namespace

MyHomePageState::MyHomePageState(const HomeCollaborators &parts, Clock clock, QObject *parent)
    : QObject(parent)
    , m_state(parts.state)
    , m_endpoints(parts.endpoints)
    , m_http(parts.http)
    , m_appInfoSource(parts.appInfo)
    , m_clock(clock ? std::move(clock) : systemClock())
    , m_startup(parts.startup)
    , m_preferences(parts.preferences)
    , m_catalogue(parts.catalogue)
    , m_menu(parts.menu)
    , m_chooser(parts.chooser)
    , m_sourceChoice(parts.source)
    , m_forecastImage(parts.http)
{
    // The view's own reload is a user request, so it goes through refresh rather than reload.
    connect(&m_forecastView, &ForecastView::reloadRequested, this, &MyHomePageState::refresh);
    // The load's values are shown by a rebuild, as every arrival is.
    connect(&m_preferences, &Preferences::loaded, this, &MyHomePageState::reload);
    connect(&m_preferences, &Preferences::cityRepaired, this, &MyHomePageState::reload);
    // forecastShown depends on both of these gates, so a change of either announces it again.
    auto gates = [this] { emit forecastShownChanged(); };
    connect(&m_state, &AppState::prefsLoadedChanged, this, gates);
    connect(&m_state, &AppState::packageInfoLoadedChanged, this, gates);
    connect(&m_sourceChoice, &SourceChoice::changed, this, &MyHomePageState::drawnSourceChanged);
}

void MyHomePageState::startOfLife()
{
    // Runs at most once; any later call returns at once.
    if (m_started)
        return;
    m_started = true;
    // Not awaited: the package info arrives later and calls reload itself, while the preferences
    // load is started next.
    _initPackageInfo();
    m_preferences._loadPreferences();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Remembers whether the app is already active, so its first activation is not taken for a
        // return.
        m_beenActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this,
            &MyHomePageState::onApplicationStateChanged);
    }
    m_startup.releaseLaunchScreen();
}

QCoro::Task<> MyHomePageState::_initPackageInfo()
{
    QPointer<MyHomePageState> self(this); // the page may be gone when the answer comes
    const std::optional<AppInfo> info = co_await m_appInfoSource.fetch();
    if (!self || !info)
        co_return; // "Unknown" stays and the forecast area stays hidden
    m_appInfo = *info;
    emit appInfoChanged();
    m_state.setPackageInfoLoaded(true);
    reload();
}

void MyHomePageState::_savePreferences()
{
    m_preferences._savePreferences();
}

void MyHomePageState::removeAds()
{
    m_state.setAdsRemoved(true);
    _savePreferences();
    reload();
}

MyHomePageState::~MyHomePageState()
{
    // Cancelling the running retrieval means its coroutine shows nothing when it resumes.
    if (m_retrieval)
        m_retrieval->cancel();
}

bool MyHomePageState::forecastShown() const
{
    return m_state.prefsLoaded() && m_state.packageInfoLoaded();
}

void MyHomePageState::reload()
{
    measureScreen();
    // The serial and rebuilt() come first, even when no forecast is fetched because the
    // preferences or the package info are still missing.
    ++m_buildSerial;
    emit rebuilt();
    if (forecastShown())
        _forecast();
}

void MyHomePageState::refresh()
{
    // Consumed by the next point retrieval through std::exchange, so only that one retrieval
    // learns that the user asked.
    m_userAsked = true;
    reload();
}

void MyHomePageState::setScreenSize(qreal width, qreal height)
{
    const QSizeF size(width, height);
    // An equal size is skipped only once the state already has a size, so the first report is
    // always recorded and logged.
    if (size == m_screenSize && m_state.hasSceenSize())
        return;
    m_screenSize = size;
    measureScreen();
}

void MyHomePageState::setDevicePixelRatio(qreal ratio)
{
    // A zero, negative or NaN ratio becomes 1.0, since each of them fails the > 0 test.
    m_look.devicePixelRatio = ratio > 0 ? ratio : 1.0;
    redraw();
}

void MyHomePageState::setForecastCanvas(qreal width, qreal height, const QVariantList &covered)
{
    // Rejects sizes below one pixel or above 1e5, and NaN, which fails the >= test.
    if (!(width >= 1 && height >= 1) || width > 1e5 || height > 1e5)
        return;
    meteogram::Canvas canvas;
    canvas.size = QSize(int(width), int(height)); // whole pixels that fit

    // Each covered rectangle is rounded outward: (10.5, 0, 20, 5) becomes (10, 0, 21, 5).
    for (const QVariant &rect : covered)
        canvas.covered.append(rect.toRectF().toAlignedRect());
    m_look.canvas = std::move(canvas);
    redraw();
}

bool MyHomePageState::drawnSource() const
{
    return m_sourceChoice.current() != ForecastSource::Picture;
}

template <typename Retrieval>
QCoro::Task<Result<ForecastPicture>> MyHomePageState::runDrawn(
    Retrieval &retrieval, DrawnLook look, CancelToken *token)
{
    // Each load time the retrieval reports updates lastLoadMillis, which the
    // return-from-background check compares against.
    connect(&retrieval, &Retrieval::loaded, this, &MyHomePageState::setLastLoadMillis);
    Result<ForecastPicture> picture = co_await retrieval.run(token);
    // The recorded look is the one passed in at the start, so redraw sees a mismatch if m_look
    // changed during the run.
    if (const std::optional<DrawnSubject> &subject = retrieval.drawn())
        m_lastDrawn = Drawn { *subject, look };
    co_return picture;
}

void MyHomePageState::redraw()
{
    // While a retrieval runs, the picture on screen is about to give way:
    // the retrieval draws for the newest canvas when it ends.
    if (m_retrieval || !m_shownDrawn || m_shownDrawn->look == m_look || !drawnSource()
        || m_forecastView.look() != ForecastView::Look::Finished)
        return;
    // Draws the shown subject again for the current look, using the point memory only for subjects
    // that carry an answer, then records that look so an equal later call returns early.
    RetrievalContext context = retrievalContext();
    const DrawnSubject &subject = m_shownDrawn->subject;
    showDrawnMeteogram(context, subject, m_look, subject.answer ? &m_pointMemory : nullptr);
    m_shownDrawn->look = m_look;
    m_forecastView.showPicture(m_forecastImage.picture());
}

void MyHomePageState::measureScreen()
{
    // A square screen counts as portrait; only a strictly wider one is landscape.
    const bool landscape = m_screenSize.width() > m_screenSize.height();
    if (landscape != m_isLandscape) {
        m_isLandscape = landscape;
        emit isLandscapeChanged();
    }
    // Logged before anything reads the size, at every rebuild and resize.
    debugPrintEx(QStringLiteral("-> Screen size: ") + sizeText(m_screenSize));
    m_state.setSceenSize(m_screenSize);
}

void MyHomePageState::setLastLoadMillis(qint64 millis)
{
    if (m_lastLoadMillis == millis)
        return;
    m_lastLoadMillis = millis;
    emit lastLoadMillisChanged();
}

void MyHomePageState::onApplicationStateChanged(Qt::ApplicationState state)
{
    const qint64 now = m_clock();
    // Computed at every state change, including a move to the background.
    m_sinceLastLoadMillis = now - m_lastLoadMillis;
    if (state != Qt::ApplicationActive)
        return;
    // The first activation only sets m_beenActive; later ones reload when more than
    // reloadAfterMillis have passed since the last load.
    const bool returning = std::exchange(m_beenActive, true);
    if (returning && m_sinceLastLoadMillis > reloadAfterMillis)
        reload();
}

QString MyHomePageState::pageAddress() const
{
    return servicePageAddress(m_endpoints, m_state);
}

QString MyHomePageState::_makeURL()
{
    return forecastPictureAddress(m_state, m_clock());
}

QString MyHomePageState::_getMeteoJSVarS(const QString &body, const QString &name)
{
    return meteoJSVar(body, name);
}

RetrievalContext MyHomePageState::retrievalContext()
{
    return { this, m_endpoints, m_state, m_http, m_forecastImage, m_clock };
}

QCoro::Task<Result<ForecastPicture>> MyHomePageState::_getPage(CancelToken *token)
{
    PageRetrieval retrieval(retrievalContext());
    connect(&retrieval, &PageRetrieval::loaded, this, &MyHomePageState::setLastLoadMillis);
    co_return co_await retrieval.run(token);
}

QCoro::Task<Result<ForecastPicture>> MyHomePageState::_getPoint(CancelToken *token)
{
    PointRetrieval retrieval(
        retrievalContext(), m_pointMemory, m_look, std::exchange(m_userAsked, false));
    co_return co_await runDrawn(retrieval, m_look, token);
}

QCoro::Task<Result<ForecastPicture>> MyHomePageState::_getMetno(CancelToken *token)
{
    MetnoRetrieval retrieval(retrievalContext(), m_look, m_metnoCache);
    co_return co_await runDrawn(retrieval, m_look, token);
}

QCoro::Task<Result<ForecastPicture>> MyHomePageState::_getAuto(CancelToken *token)
{
    // Once the choice has fallen back to Metno, Auto goes there directly without trying the point
    // source.
    if (m_sourceChoice.effective() == ForecastSource::Metno)
        co_return co_await _getMetno(token);
    PointRetrieval retrieval(
        retrievalContext(), m_pointMemory, m_look, std::exchange(m_userAsked, false));
    Result<ForecastPicture> picture = co_await runDrawn(retrieval, m_look, token);
    // Only an unavailable point source leads to the fallback; any other outcome is returned as it
    // is.
    if (!retrieval.unavailable())
        co_return picture;
    // The fallback is recorded in the source choice, so the check above sends later Auto
    // retrievals straight to Metno.
    m_sourceChoice.fallBackToMetno();
    co_return co_await _getMetno(token);
}

void MyHomePageState::_forecast()
{
    // The view is rebuilt before the old token is cancelled, and the new retrieval task is started
    // without being awaited.
    m_forecastView.rebuild();
    if (m_retrieval)
        m_retrieval->cancel();
    m_retrieval = std::make_shared<CancelToken>();
    ++m_retrievalsStarted;
    runRetrieval(m_retrieval);
}

QCoro::Task<> MyHomePageState::runRetrieval(std::shared_ptr<CancelToken> token)
{
    QPointer<MyHomePageState> self(this);
    // Read once at the start; a later change of the choice does not affect this run.
    const ForecastSource source = m_sourceChoice.current();
    try {
        Result<ForecastPicture> picture;
        // Each awaited on its own: GCC 12 destroys a task chosen by ?: twice.
        if (source == ForecastSource::Point)
            picture = co_await _getPoint(token.get());
        else if (source == ForecastSource::Metno)
            picture = co_await _getMetno(token.get());
        else if (source == ForecastSource::Auto)
            picture = co_await _getAuto(token.get());
        else
            picture = co_await _getPage(token.get());
        // A result is used only while the page exists and this token is still live; a cancelled
        // token means a newer retrieval or the destructor took over.
        if (self && !token->isCancelled()) {
            m_retrieval.reset();
            if (picture) {
                m_forecastView.showPicture(*picture);
                // A kept picture is an earlier one still on screen, so m_shownDrawn keeps
                // describing it; otherwise it becomes the last drawing, or nothing for a
                // downloaded picture.
                if (!picture->kept)
                    m_shownDrawn = picture->drawn ? m_lastDrawn : std::nullopt;
                // A drawing made for a canvas or scale that has changed
                // while it was under way, or an earlier one kept on screen
                // by a failed refresh, is drawn again for the new one.
                redraw();
            } else {
                m_forecastView.showError(picture.error());
            }
        }
    } catch (const HttpCancelled &) {
        // given up for a newer retrieval; it shows nothing
    } catch (const std::exception &error) {
        // a picture that could not be encoded
        if (self && !token->isCancelled()) {
            m_retrieval.reset();
            m_forecastView.showError(QString::fromUtf8(error.what()));
        }
    }
}

} // namespace skyfold

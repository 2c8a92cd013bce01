#pragma once

#include "base/result.h"
#include "base/settingsdocument.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>

namespace skyfold {

class AppInfoSource;
class AppState;
class HttpClient;
class SourceChoice;
struct Endpoints;

// The settings document fetched at every start: it may replace the picture
// address template for this run and tells the newest build of the application.
class RemoteSettings : public QObject
{
    Q_OBJECT

public:
    // Runs the given step once after the next frame has been drawn.
    using AfterNextFrame = std::function<void(std::function<void()>)>;

    static constexpr int noticeMs = 4000;
    // The real document is a few hundred bytes; a larger one is a failed fetch.
    static constexpr qint64 maxDocumentBytes = 1024 * 1024;
    static const QString noticeText;

    // The document is fetched from the endpoints' settings address.
    RemoteSettings(AppState &state, const Endpoints &endpoints, HttpClient &http,
        AppInfoSource &appInfo, AfterNextFrame afterNextFrame, QObject *parent = nullptr);

    // The document's text: the body of a 200 answer, "{}" on every failure.
    QCoro::Task<QString> loadJSONData();
    // The arrival of the document's text.
    QCoro::Task<> arrive(QString text);
    // loadJSONData followed by its arrival, started without waiting.
    void start();
    // Announces a newer build than the installed one in the home page's
    // snack bar.
    void updateCheck(const QString &installedBuild);
    // Where the document's "source" member goes; ignored without one.
    void setSourceChoice(SourceChoice *choice) { m_sourceChoice = choice; }

signals:
    // The document replaced the picture address template: a picture already
    // asked for with the old one must be asked for again.
    void templateReplaced();

private:
    // Whether the stored document names a newer build than the installed
    // one; fails when either build is missing or damaged.
    Result<bool> newerBuildAnnounced(const QString &installedBuild) const;

    AppState &m_state;
    QUrl m_documentUrl;
    HttpClient &m_http;
    AppInfoSource &m_appInfo;
    AfterNextFrame m_afterNextFrame;
    SourceChoice *m_sourceChoice = nullptr;
};

} // namespace skyfold

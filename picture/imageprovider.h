#pragma once

#include <QPointer>
#include <QQuickImageProvider>

namespace skyfold {

class ForecastView;

// Serves the forecast picture that the last finished retrieval produced
// ("image://forecast/<serial>"); the serial only defeats caching.
class ForecastImageProvider : public QQuickImageProvider
{
public:
    explicit ForecastImageProvider(ForecastView *view);
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    QPointer<ForecastView> m_view;
};

} // namespace skyfold

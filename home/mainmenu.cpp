#include "home/mainmenu.h"

#include "base/appstate.h"
#include "base/palette.h"
#include "home/catalogue.h"
#include "home/links.h"

namespace skyfold {

namespace {

struct FixedRow
{
    char16_t glyph;
    bool outlined;
    const char *text;
    MainMenu::Command command;
};

// Rows 2 and 4 to 10; row 1 (crop) and row 3 (favourite) depend on the state.
constexpr FixedRow fixedRows[] = {
    { 0xe0c8, true, " Выбрать город", MainMenu::SelectCity },
    { 0xf11b, false, " Показать легенду", MainMenu::ShowLegend },
    { 0xe5d5, false, " Обновить прогноз", MainMenu::Reload },
    { 0xe155, false, " Справка по жестам", MainMenu::ShowInfo },
    { 0xe0e7, false, " Прогноз погоды в RuStore", MainMenu::OpenStore },
    { 0xe5fa, true, " Прогноз погоды online", MainMenu::OpenWebVersion },
    { 0xf090, false, " Загрузить прогноз погоды", MainMenu::OpenDownloadPage },
    { 0xe88f, false, " О программе", MainMenu::ShowAbout },
};

MenuRow makeRow(
    char16_t glyph, bool outlined, const QString &text, QColor color, MainMenu::Command command)
{
    return MenuRow { QString(QChar(glyph)), outlined, text, color, int(command) };
}

} // namespace

MainMenu::MainMenu(AppState &state, Catalogue &catalogue, Links &links, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_catalogue(catalogue)
    , m_links(links)
{ }

QList<MenuRow> MainMenu::rowList() const
{
    QList<MenuRow> rows;
    if (!m_state.adsRemoved())
        rows << makeRow(0xe92b, true, QStringLiteral("Убрать рекламу"), palette::red, RemoveAds);
    for (const FixedRow &fixed : fixedRows) {
        rows << makeRow(fixed.glyph, fixed.outlined, QString::fromUtf8(fixed.text), palette::blue,
            fixed.command);
        if (fixed.command == SelectCity) {
            const bool favorite = m_state.isFavorieCity(m_state.cityId());
            rows << makeRow(0xe83a, false,
                favorite ? QStringLiteral(" Удалить город из избранного")
                         : QStringLiteral(" Добавить город в избранное"),
                favorite ? palette::red : palette::blue, ToggleFavorite);
        }
    }
    return rows;
}

QVariantList MainMenu::rows() const
{
    QVariantList list;
    for (const MenuRow &row : rowList())
        list << QVariant::fromValue(row);
    return list;
}

void MainMenu::beforeClose(int command)
{
    if (command == RemoveAds)
        m_state.setAdsRemoved(true);
}

void MainMenu::run(int command)
{
    switch (Command(command)) {
    case RemoveAds:
        emit saveRequested();
        emit reloadRequested();
        break;
    case SelectCity:
        emit selectCityRequested();
        break;
    case ToggleFavorite:
        m_catalogue.toggleFavoriteCity();
        break;
    case ShowLegend:
        emit legendRequested();
        break;
    case Reload:
        emit reloadRequested();
        break;
    case ShowInfo:
        emit infoRequested();
        break;
    case OpenStore:
        m_links.openUri(m_links.storePage());
        break;
    case OpenWebVersion:
        m_links.openUri(m_links.webVersionMenu());
        break;
    case OpenDownloadPage:
        m_links.openUri(m_links.downloadPageMenu());
        break;
    case ShowAbout:
        emit aboutRequested();
        break;
    }
}

} // namespace skyfold

/*
 * Builds the main menu's rows afresh each time they are asked for, from the app state and the
 * source choice, and dispatches a chosen command to the catalogue, to the links, or as a signal
 * for the home page to act on. Rows carry their command as an int, which beforeClose and run cast
 * back to Command. beforeClose is called while the menu is still open, and only the crop command
 * does anything there.
 */
#include "home/mainmenu.h"

#include "base/appstate.h"
#include "base/sourcechoice.h"
#include "base/theme.h"
#include "home/catalogue.h"
#include "home/links.h"

namespace skyfold {

namespace {

// A row whose look never depends on the state; its glyph is fetched through a function when the
// rows are built.
struct FixedRow
{
    QString (*glyph)();
    bool outlined;
    const char *text;
    MainMenu::Command command;
};

// Rows 2 and 4 to 10; row 1 (crop) and row 3 (favourite) depend on the state.
constexpr FixedRow fixedRows[] = {
    { &Theme::locationOn, true, " Выбрать город", MainMenu::SelectCity },
    { &Theme::legendToggle, false, " Показать легенду", MainMenu::ShowLegend },
    { &Theme::refresh, false, " Обновить прогноз", MainMenu::Reload },
    { &Theme::gesture, false, " Справка по жестам", MainMenu::ShowInfo },
    { &Theme::mobileScreenShare, false, " Прогноз погоды в RuStore", MainMenu::OpenStore },
    { &Theme::documentScanner, true, " Прогноз погоды online", MainMenu::OpenWebVersion },
    { &Theme::download, false, " Загрузить прогноз погоды", MainMenu::OpenDownloadPage },
    { &Theme::infoOutline, false, " О программе", MainMenu::ShowAbout },
};

// The command is stored as an int so the row can reach QML through QVariant and come back through
// its command property.
MenuRow makeRow(const QString &glyph, bool outlined, const QString &text, QColor color,
    MainMenu::Command command)
{
    return MenuRow { glyph, outlined, text, color, int(command) };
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
    // With no source choice set, the source counts as the picture source, so the crop row can
    // still appear.
    const bool drawn = m_sourceChoice && m_sourceChoice->current() != ForecastSource::Picture;
    if (!m_state.adsRemoved() && !drawn)
        rows << makeRow(Theme::deleteForever(), true, QStringLiteral("Убрать рекламу"),
            Theme::red(), RemoveAds);
    for (const FixedRow &fixed : fixedRows) {
        rows << makeRow(fixed.glyph(), fixed.outlined, QString::fromUtf8(fixed.text), Theme::blue(),
            fixed.command);
        // The favourite row follows the city row directly, so moving the city row in the table
        // moves it too; it turns red when the city is already a favourite.
        if (fixed.command == SelectCity) {
            const bool favorite = m_state.cityIsFavorite();
            rows << makeRow(Theme::starBorder(), false,
                favorite ? QStringLiteral(" Удалить город из избранного")
                         : QStringLiteral(" Добавить город в избранное"),
                favorite ? Theme::red() : Theme::blue(), ToggleFavorite);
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
    // The flag is set before the menu closes, so the state already holds it when run later emits
    // its save and reload signals.
    if (command == RemoveAds)
        m_state.setAdsRemoved(true);
}

void MainMenu::run(int command)
{
    switch (Command(command)) {
    case RemoveAds:
        // Emitted before reloadRequested so that its receivers are called first.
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
        emit refreshRequested();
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

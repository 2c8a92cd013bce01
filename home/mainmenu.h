#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace skyfold {

class AppState;
class Catalogue;
class Links;
class SourceChoice;

// One command row of the main menu as it was built when the menu opened.
struct MenuRow
{
    Q_GADGET
    QML_VALUE_TYPE(menuRow)
    Q_PROPERTY(QString glyph MEMBER glyph CONSTANT)
    Q_PROPERTY(bool outlined MEMBER outlined CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(int command MEMBER command CONSTANT)
public:
    QString glyph;
    bool outlined = false;
    QString text;
    QColor color;
    int command = 0;
};

// The commands of the main menu. The rows are built at each opening from
// the values of that moment; every command runs after the menu has closed,
// except that the crop command sets its value before closing.
class MainMenu : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the home page")

public:
    enum Command {
        RemoveAds,
        SelectCity,
        ToggleFavorite,
        ShowLegend,
        Reload,
        ShowInfo,
        OpenStore,
        OpenWebVersion,
        OpenDownloadPage,
        ShowAbout,
    };
    Q_ENUM(Command)

    // The outside pages open through links.
    MainMenu(AppState &state, Catalogue &catalogue, Links &links, QObject *parent = nullptr);
    // A source that draws its own meteogram has nothing to crop: no crop row.
    void setSourceChoice(const SourceChoice *choice) { m_sourceChoice = choice; }

    // The rows for an opening, top to bottom.
    Q_INVOKABLE QVariantList rows() const;
    QList<MenuRow> rowList() const;
    // The part of a command that runs before the menu closes.
    Q_INVOKABLE void beforeClose(int command);
    // The command itself, once the menu has closed.
    Q_INVOKABLE void run(int command);

signals:
    void selectCityRequested();
    void legendRequested();
    void infoRequested();
    void aboutRequested();
    // The preferences are to be saved (before the rebuild that follows).
    void saveRequested();
    void reloadRequested();
    // The user asked for the forecast anew.
    void refreshRequested();

private:
    AppState &m_state;
    Catalogue &m_catalogue;
    Links &m_links;
    const SourceChoice *m_sourceChoice = nullptr;
};

} // namespace skyfold

#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "home/catalogue.h"
#include "home/typetofind.h"

namespace skyfold {

class AppState;

// The city chooser's entries: the favourite cities, then the others, each in
// name order. The lists are fixed when the chooser opens.
class CityChooserModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // What has been typed to find a city, while it counts (see TypedPrefix).
    Q_PROPERTY(QString typed READ typed NOTIFY typedChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, FavoriteRole, IdRole };
    Q_ENUM(Role)

    explicit CityChooserModel(AppState &state, QObject *parent = nullptr);

    // Computes both lists, writes their debug lines and signals opened().
    // False, with nothing changed and nothing shown, when the catalogue is
    // absent or holds no list of cities.
    Q_INVOKABLE bool open();
    // The row of the current city in the lists of the last opening, or -1
    // when it is not listed.
    Q_INVOKABLE int currentCityRow() const;

    // Makes the entry the current city, saves, reloads and asks the dialog
    // to close. False for a row that does not exist.
    Q_INVOKABLE bool choose(int row);
    // Closes the dialog without a change ("OK").
    Q_INVOKABLE void dismiss();

    // Type to find: adds the text (or removes the last letter) and returns
    // the first row whose name begins with what has been typed, or -1.
    Q_INVOKABLE int typeToFind(const QString &text);
    Q_INVOKABLE int backspaceToFind();
    // The pause after the last key has passed: the typed text is hidden.
    Q_INVOKABLE void forgetTyped();
    QString typed() const { return m_typed; }
    void setClock(Clock clock) { m_prefix.setClock(std::move(clock)); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // The lists are ready: the dialog shows them.
    void opened();
    // The dialog is to close.
    void closeRequested();
    // A city was chosen: the preferences are to be saved, then the page
    // rebuilt, in this order.
    void saveRequested();
    void reloadRequested();
    void countChanged();
    void typedChanged();

private:
    AppState &m_state;
    QList<ListedCity> m_entries; // favourites first
    qsizetype m_favoriteCount = 0;
    TypedPrefix m_prefix;
    QString m_typed;

    int findTyped(const QString &prefix);
};

} // namespace skyfold

#pragma once

#include "markup/parser.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace skyfold {

// Qt rich text for a run tree. Every text run is HTML-escaped, so nothing
// typed into markup is ever read as Qt markup; a link's href is the index of
// its target in `targets`, never the target itself.
struct RichText
{
    QString html;
    QStringList targets;
};
RichText toRichText(const StyledRun &root);

// One paragraph of styled runs for a QML text element: the runs are built
// from the base style of the place the element sits in, and shown through
// `richText`.
class RunParagraph : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of MarkupParagraph and LinkParagraph")
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QFont baseFont READ baseFont WRITE setBaseFont NOTIFY baseStyleChanged)
    Q_PROPERTY(QColor baseColor READ baseColor WRITE setBaseColor NOTIFY baseStyleChanged)
    Q_PROPERTY(QString richText READ richText NOTIFY richTextChanged)
    // The words alone, for assistive technologies, which would read the markup.
    Q_PROPERTY(QString plainText READ plainText NOTIFY richTextChanged)

public:
    using QObject::QObject;

    QFont baseFont() const { return m_baseFont; }
    void setBaseFont(const QFont &font);
    // An invalid colour stands for "none": the runs then start in black.
    QColor baseColor() const { return m_baseColor; }
    void setBaseColor(const QColor &color);

    QString richText() const { return m_rich.html; }
    QString plainText() const;
    const StyledRun &runs() const { return m_runs; }

    // The target behind a link's href; empty for anything else.
    Q_INVOKABLE QString targetFor(const QString &href) const;

    void classBegin() override;
    void componentComplete() override;

signals:
    void baseStyleChanged();
    void richTextChanged();

protected:
    virtual StyledRun build(const TextStyle &base) const = 0;
    // Builds anew, unless QML is still setting the initial values.
    void rebuild();

private:
    TextStyle baseStyle() const;

    QFont m_baseFont;
    QColor m_baseColor;
    StyledRun m_runs;
    RichText m_rich;
    bool m_completing = false;
};

// A markup text, parsed anew at every change.
class MarkupParagraph : public skyfold::RunParagraph // qualified for the QML type registrar
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markup READ markup WRITE setMarkup NOTIFY markupChanged)

public:
    explicit MarkupParagraph(QObject *parent = nullptr);
    ~MarkupParagraph() override;

    QString markup() const { return m_markup; }
    void setMarkup(const QString &markup);

signals:
    void markupChanged();

protected:
    StyledRun build(const TextStyle &base) const override;

private:
    QString m_markup;
};

// A label in black followed by a link: the rows of the about box, whose
// addresses cannot be written in markup.
class LinkParagraph : public skyfold::RunParagraph // qualified for the QML type registrar
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY contentChanged)
    Q_PROPERTY(QString linkText READ linkText WRITE setLinkText NOTIFY contentChanged)
    Q_PROPERTY(QString target READ linkTarget WRITE setLinkTarget NOTIFY contentChanged)

public:
    explicit LinkParagraph(QObject *parent = nullptr);
    ~LinkParagraph() override;

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString linkText() const { return m_linkText; }
    void setLinkText(const QString &text);
    QString linkTarget() const { return m_target; }
    void setLinkTarget(const QString &target);

signals:
    void contentChanged();

protected:
    StyledRun build(const TextStyle &base) const override;

private:
    QString m_label;
    QString m_linkText;
    QString m_target;
};

} // namespace skyfold

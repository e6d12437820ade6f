#pragma once

// Whether a label shows its whole text: the height its wrapped lines need at
// the width it was given, against the height it was given. And, for a whole
// window, every shown text that is cut: labels and text blocks that need more
// room than they have or than their parents leave them, words broken across
// lines, field hints wider than their box, and texts that painting shortened
// with an ellipsis (those come from a recorder that the test program itself
// provides, see textCuts()).

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QString>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>
#include <QTest>

#include <algorithm>
#include <climits>

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "widgets/common_widgets.h"

namespace hbtest {
// The rows of a fitting test: 1,280 and 800 px wide, each in English,
// French and Spanish, in the columns width and language.
inline void addWidthLanguageRows()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("language");
    for (const int width : {1280, 800})
        for (const char *language : {"en", "fr", "es"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(width).arg(QLatin1String(language))))
                << width << QString::fromLatin1(language);
}

// The size a label's text needs within the width of its box: rich text as
// the label lays it out (a document without margins), plain text by its
// font's metrics.
inline bool isRich(const QLabel *label)
{
    return label->textFormat() == Qt::RichText
           || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}
inline QSize labelNeeds(const QLabel *label)
{
    const QRect box = label->contentsRect();
    if (isRich(label)) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(label->text());
        if (label->wordWrap())
            doc.setTextWidth(box.width());
        return QSize(qCeil(label->wordWrap() ? std::min<qreal>(doc.idealWidth(), box.width()) : doc.idealWidth()),
                     qCeil(doc.size().height()));
    }
    const int flags = (label->wordWrap() ? int(Qt::TextWordWrap) : 0) | int(label->alignment() & Qt::AlignHorizontal_Mask);
    return label->fontMetrics().boundingRect(QRect(0, 0, box.width(), 100000), flags, label->text()).size();
}

// "" when the label's text stands whole; otherwise what it needs and has.
inline QString labelCut(const QLabel *label)
{
    const QRect box = label->contentsRect();
    const QSize needed = labelNeeds(label);
    if (needed.height() <= box.height() && needed.width() <= box.width())
        return {};
    return QStringLiteral("\"%1\" needs %2 x %3, given %4 x %5")
        .arg(label->text())
        .arg(needed.width())
        .arg(needed.height())
        .arg(box.width())
        .arg(box.height());
}

// ---- the whole-window check ----

// Texts shortened with an ellipsis while painting or laying out. A test
// program that checks windows with textCuts() defines the recorder's hook
// (it replaces QFontMetrics::elidedText and QFontMetricsF::elidedText for
// that program, see test_text_fit_everywhere.cpp); elsewhere nothing is
// recorded and only the widget checks run.
struct Elision {
    QPointer<QWidget> widget; // the widget painting, or null outside painting
    QString full;
    QString shown;
};
struct ElisionRecord {
    bool on = false;
    QWidget *painting = nullptr;
    QList<Elision> cuts;
    // A text laid out again whole after it had been cut (a layout pass at a
    // width that went) is no longer cut.
    void note(const QString &full, const QString &shown)
    {
        if (!on || full.isEmpty())
            return;
        const bool cut = shown != full;
        if (!painting) {
            for (qsizetype i = cuts.size() - 1; i >= 0; --i)
                if (!cuts[i].widget && cuts[i].full == full)
                    cuts.removeAt(i);
        }
        if (cut)
            cuts.append({painting, full, shown});
    }
};
inline ElisionRecord &elisionRecord()
{
    static ElisionRecord record;
    return record;
}

// Painting that goes nowhere: a widget painted on it runs its whole paint
// code (and so cuts its texts as it would on screen) at no drawing cost.
class NullPaintEngine : public QPaintEngine {
public:
    NullPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    Type type() const override { return QPaintEngine::User; }
};
class NullPaintDevice : public QPaintDevice {
public:
    explicit NullPaintDevice(QSize size) : m_size(size) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return qRound(m_size.width() * 25.4 / 96);
        case PdmHeightMM:
            return qRound(m_size.height() * 25.4 / 96);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    mutable NullPaintEngine m_engine;
};

// A widget's path for messages: class and object names up to the window.
inline QString widgetPath(const QWidget *w)
{
    QStringList parts;
    for (int depth = 0; w && depth < 4; w = w->parentWidget(), ++depth)
        parts.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                : QStringLiteral("%1#%2").arg(QString::fromLatin1(
                                                                                  w->metaObject()->className()),
                                                                              w->objectName()));
    return parts.join(QLatin1Char('/'));
}

// The part of `w` that its parents leave visible, in its own coordinates.
// The walk stops at `root`, at a window and at a scrolling viewport: what a
// viewport hides can be scrolled into view.
inline QRect visiblePart(const QWidget *w, const QWidget *root)
{
    QRect r = w->rect();
    QPoint offset(0, 0);
    const QWidget *child = w;
    for (const QWidget *p = w->parentWidget(); p && !child->isWindow(); p = p->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
        if (area && area->viewport() == p)
            break;
        offset += child->pos();
        r &= p->rect().translated(-offset);
        if (p == root)
            break;
        child = p;
    }
    return r;
}

inline bool showsOnScreen(const QWidget *w, const QWidget *root)
{
    if (!w->isVisible() || !w->isVisibleTo(root) || w->width() <= 0 || w->height() <= 0)
        return false;
    return !visiblePart(w, root).isEmpty();
}

// Whether the window shows `w` whole, scroll areas included: textCuts()
// measures a text against its box and its parents up to the content of a
// scroll area, so a text scrolled out of the area's view still counts as
// whole there; this asks what the member sees.
inline bool inView(const QWidget *w)
{
    if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0)
        return false;
    const QWidget *window = w->window();
    const QRect whole(w->mapTo(window, QPoint(0, 0)), w->size());
    QRect seen = whole;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        if (p == window)
            break;
    }
    return seen == whole;
}

// The longest word of `text` that does not fit `width` in `fm`, else "".
inline QString brokenWord(const QString &text, const QFontMetricsF &fm, qreal width)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    if (fm.horizontalAdvance(text) <= width + 0.5)
        return {};
    for (const QString &word : text.split(space, Qt::SkipEmptyParts))
        if (fm.horizontalAdvance(word) > width + 0.5)
            return word;
    return {};
}

// Whether `text` wrapped at `width` in `font` leaves a punctuation mark
// alone on a line (the "?" of a French title after a breakable space).
inline bool orphansMark(const QString &text, const QFont &font, qreal width)
{
    // Only a mark after a breakable space can be left alone.
    static const QRegularExpression loose(QStringLiteral("\\s[?!:;\u00BB]"));
    if (width <= 0 || !text.contains(loose))
        return false;
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    bool orphan = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const QString shown = laid.mid(line.textStart(), line.textLength()).trimmed();
        if (line.textStart() > 0 && !shown.isEmpty()
            && std::all_of(shown.begin(), shown.end(), [](QChar c) { return c.isPunct() || c.isSpace(); }))
            orphan = true;
    }
    layout.endLayout();
    return orphan;
}

// Where a text of `needed` size shows in `box` laid out with `align`: does
// what the parents leave visible (`shown`) hold it? 1 px of slack.
inline bool holds(const QRect &shown, const QRect &box, QSize needed, Qt::Alignment align)
{
    needed = needed.boundedTo(box.size().expandedTo(needed));
    const QRect text = QStyle::alignedRect(Qt::LeftToRight, align, needed, box);
    return shown.adjusted(-1, -1, 1, 1).contains(text);
}

// Every shown text of the window `root` that is cut, one line each: what it
// is, its text and what it needs. Widgets whose path contains one of
// `allowed` (a class or object name) may elide.
inline QStringList textCuts(QWidget *root, const QStringList &allowed = {})
{
    QStringList out;
    const auto isAllowed = [&](const QString &path) {
        for (const QString &a : allowed)
            if (path.contains(a))
                return true;
        return false;
    };
    const auto report = [&](const QWidget *w, const QString &what) {
        const QString path = widgetPath(w);
        if (!isAllowed(path))
            out.append(QStringLiteral("%1: %2").arg(path, what));
    };

    ElisionRecord &record = elisionRecord();
    const QList<Elision> laidOut = record.cuts; // cuts made outside painting so far
    record.cuts.clear();

    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    for (QWidget *w : std::as_const(all)) {
        if (!showsOnScreen(w, root))
            continue;
        const QRect shown = visiblePart(w, root);
        if (const auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty()) {
            const QString cut = labelCut(label);
            if (!cut.isEmpty()) {
                report(w, QStringLiteral("label cut: ") + cut);
            } else {
                if (!holds(shown, label->contentsRect(), labelNeeds(label), label->alignment()))
                    report(w, QStringLiteral("label clipped by its parents: \"%1\"").arg(label->text()));
            }
            if (label->wordWrap() && !isRich(label)
                && orphansMark(label->text(), label->font(), label->contentsRect().width()))
                report(w, QStringLiteral("a mark alone on a line: \"%1\"").arg(label->text()));
            if (label->wordWrap() && !isRich(label)) {
                const QString word = brokenWord(label->text(), QFontMetricsF(label->font()), label->contentsRect().width());
                if (!word.isEmpty())
                    report(w, QStringLiteral("word broken across lines: \"%1\" in \"%2\"").arg(word, label->text()));
            }
        } else if (const auto *text = qobject_cast<GuestText *>(w); text && !text->text().isEmpty()) {
            const int needH = text->heightForWidth(text->width());
            const int needW = std::min(text->width(), text->sizeHint().width() - 1);
            if (text->isElided())
                report(w, QStringLiteral("text cut after %1 lines: \"%2\"").arg(text->shownLines()).arg(text->text()));
            else if (needH > text->height() + 1)
                report(w, QStringLiteral("text cut: \"%1\" needs %2 px high, given %3")
                              .arg(text->text())
                              .arg(needH)
                              .arg(text->height()));
            else if (shown.width() + 1 < needW || shown.top() > 1 || shown.bottom() + 2 < std::min(needH, text->height()))
                report(w, QStringLiteral("text clipped by its parents: \"%1\"").arg(text->text()));
            if (orphansMark(text->text(), text->textFont(), text->width()))
                report(w, QStringLiteral("a mark alone on a line: \"%1\"").arg(text->text()));
            const QString word = brokenWord(text->text(), QFontMetricsF(text->textFont()), text->width());
            if (!word.isEmpty())
                report(w, QStringLiteral("word broken across lines: \"%1\" in \"%2\"").arg(word, text->text()));
        } else if (const auto *secondary = qobject_cast<GuestSecondaryButton *>(w);
                   secondary && !secondary->text().isEmpty()) {
            // Its label wraps within the button: side paddings of 18, and
            // the icon (20) and its gap (10) when it has one.
            const qreal room = secondary->width() - 2 * 18 - (secondary->icon().isNull() ? 0 : 30);
            const QString word = brokenWord(secondary->text(), QFontMetricsF(guestFont(15, 600)), room);
            if (!word.isEmpty())
                report(w, QStringLiteral("word broken across lines: \"%1\" in \"%2\"").arg(word, secondary->text()));
        } else if (const auto *block = qobject_cast<TextBlockWidget *>(w); block && !block->text().isEmpty()) {
            if (orphansMark(block->text(), block->textFont(), block->width()))
                report(w, QStringLiteral("a mark alone on a line: \"%1\"").arg(block->text()));
            if (block->heightForWidth(block->width()) > block->height() + 1)
                report(w, QStringLiteral("text cut: \"%1\"").arg(block->text()));
        } else if (const auto *line = qobject_cast<QLineEdit *>(w); line && line->text().isEmpty()
                                                                    && !line->placeholderText().isEmpty()) {
            const int room = line->contentsRect().width() - 4;
            if (QFontMetrics(line->font()).horizontalAdvance(line->placeholderText()) > room)
                report(w, QStringLiteral("hint cut: \"%1\"").arg(line->placeholderText()));
        } else if (const auto *edit = qobject_cast<QPlainTextEdit *>(w); edit && edit->toPlainText().isEmpty()
                                                                         && !edit->placeholderText().isEmpty()) {
            const QRect box = edit->viewport()->rect().adjusted(4, 4, -4, 0);
            const QRect needed = QFontMetrics(edit->font()).boundingRect(box, Qt::TextWordWrap, edit->placeholderText());
            if (needed.height() > box.height())
                report(w, QStringLiteral("hint cut: \"%1\"").arg(edit->placeholderText()));
        }

        // What painting this widget alone cuts with an ellipsis. Bare
        // containers, rules and scroll bars paint no text; labels and text
        // blocks were measured above.
        const QMetaObject *type = w->metaObject();
        if (type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject || qobject_cast<QLabel *>(w)
            || qobject_cast<GuestText *>(w) || qobject_cast<QScrollBar *>(w) || qobject_cast<QAbstractScrollArea *>(w))
            continue;
        record.painting = w;
        NullPaintDevice nowhere(w->size());
        w->render(&nowhere, QPoint(), QRegion(), QWidget::RenderFlags());
        record.painting = nullptr;
    }
    for (const Elision &e : std::as_const(record.cuts))
        if (e.widget)
            report(e.widget, QStringLiteral("painted with an ellipsis: \"%1\" as \"%2\"").arg(e.full, e.shown));
    for (const Elision &e : laidOut) {
        // Cut while laying out: reported when its shortened form is what a
        // shown label says.
        for (QWidget *w : std::as_const(all)) {
            const auto *label = qobject_cast<QLabel *>(w);
            if (label && label->text() == e.shown && showsOnScreen(w, root))
                report(w, QStringLiteral("laid out with an ellipsis: \"%1\" as \"%2\"").arg(e.full, e.shown));
        }
    }
    record.cuts.clear();
    out.removeDuplicates();
    return out;
}
} // namespace hbtest
